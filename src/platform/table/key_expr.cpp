// Compiles an index key expression into a small tree of typed nodes and
// evaluates it on raw records. Every node knows its result type and, for
// character results, its fixed length, so the key length is known before any
// record is read.
#include "platform/table/key_expr.h"

#include "platform/table/dbf_number.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Longest character key a compiled expression may produce; compile checks the final key length
// against it.
constexpr int kMaxKeyLength = 100;

// Date results evaluate as numbers and become numeric keys, but they stay a separate type so the
// parser can tell which sums and differences are allowed.
enum class ValueType { Character, Numeric, Date };

// A value during evaluation: text for character results, a number otherwise
// (a date is its Julian day number).
struct Value {
  std::string text;
  double number = 0;
};

// The parser sets type and length when it builds the node, before any evaluation. constant() is
// true unless the subtree reads a field, and a constant subtree can be evaluated with a null
// record.
struct Node {
  virtual ~Node() = default;
  ValueType type = ValueType::Character;
  int length = 0;  // character results only
  virtual Value eval(const uint8_t* record) const = 0;
  virtual bool constant() const { return true; }
};
using NodePtr = std::unique_ptr<Node>;

// Reads an N field's text as dBASE does: blanks (or anything unreadable, such
// as the asterisks of an overflowed field) count as 0.
double numeric_text_value(const char* p, int width) {
  // Blanks are trimmed from both ends first; an all-blank field leaves p equal to end, which
  // from_chars rejects, giving 0.
  const char* end = p + width;
  while (p < end && *p == ' ') ++p;
  while (end > p && end[-1] == ' ') --end;
  // from_chars does not accept a leading plus sign, so it is skipped here; a minus is left for
  // from_chars to read.
  if (p < end && *p == '+') ++p;
  double v = 0;
  auto res = std::from_chars(p, end, v, std::chars_format::fixed);
  // A text that from_chars reads as infinity or NaN also counts as 0.
  if (res.ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

int two_digits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

// YYYYMMDD to the Julian day number; a blank or malformed date gives 0 so that
// it sorts before every real date.
double date_text_value(const char* p, int width) {
  // A field narrower than eight bytes cannot hold YYYYMMDD and counts as blank.
  if (width < 8) return 0;
  for (int i = 0; i < 8; ++i)
    if (p[i] < '0' || p[i] > '9') return 0;
  long year = two_digits(p) * 100 + two_digits(p + 2);
  long month = two_digits(p + 4);
  long day = two_digits(p + 6);
  if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
  // Shifts the year to start in March so that the leap day falls at its end: month 1 gives a = 1,
  // y = year + 4799 and m = 10, while month 3 gives a = 0 and m = 0.
  long a = (14 - month) / 12;
  long y = year + 4800 - a;
  long m = month + 12 * a - 3;
  // The day number is whole: every division here truncates on purpose.
  const long julian_day = day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
  return static_cast<double>(julian_day);
}

// Reads one field directly from the raw record at its offset; a character field keeps all its
// width bytes, trailing blanks included.
struct FieldNode : Node {
  int offset = 0;
  int width = 0;
  bool constant() const override { return false; }
  Value eval(const uint8_t* record) const override {
    Value v;
    const char* p = reinterpret_cast<const char*>(record) + offset;
    if (type == ValueType::Character)
      v.text.assign(p, static_cast<size_t>(width));
    else if (type == ValueType::Numeric)
      v.number = numeric_text_value(p, width);
    else
      v.number = date_text_value(p, width);
    return v;
  }
};

struct LiteralNode : Node {
  Value value;
  Value eval(const uint8_t*) const override { return value; }
};

// Sums and differences of numbers and dates share the numeric path, since a date evaluates to its
// day number; a date minus a date is therefore the count of days between them. The parser pairs a
// character left side only with a character right side.
struct BinaryNode : Node {
  char op = '+';
  NodePtr left, right;
  bool constant() const override { return left->constant() && right->constant(); }
  Value eval(const uint8_t* record) const override {
    Value a = left->eval(record);
    Value b = right->eval(record);
    if (left->type != ValueType::Character) {
      a.number = op == '+' ? a.number + b.number : a.number - b.number;
      return a;
    }
    if (op == '+') {
      a.text += b.text;
      return a;
    }
    // Character minus: the left side's trailing blanks move to the end, so
    // fixed-length fields can be joined without gaps and the length stays put.
    size_t kept = a.text.find_last_not_of(' ');
    // An all-blank left side keeps nothing, so the right side moves to the front.
    kept = kept == std::string::npos ? 0 : kept + 1;
    std::string out = a.text.substr(0, kept) + b.text;
    out.resize(a.text.size() + b.text.size(), ' ');
    a.text = std::move(out);
    return a;
  }
};

// The parser builds this only over a numeric operand.
struct NegateNode : Node {
  NodePtr operand;
  bool constant() const override { return operand->constant(); }
  Value eval(const uint8_t* record) const override {
    Value v = operand->eval(record);
    v.number = -v.number;
    return v;
  }
};

// Formats its operand with dbase_str into length columns with dec decimals, both fixed by the
// parser.
struct StrNode : Node {
  NodePtr operand;
  int dec = 0;
  bool constant() const override { return operand->constant(); }
  Value eval(const uint8_t* record) const override {
    Value v;
    v.text = dbase_str(operand->eval(record).number, length, dec);
    return v;
  }
};

struct UpperNode : Node {
  NodePtr operand;
  bool constant() const override { return operand->constant(); }
  Value eval(const uint8_t* record) const override {
    Value v = operand->eval(record);
    // ASCII letters only: code page 437 letters keep their codes.
    for (char& c : v.text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return v;
  }
};

// The parser keeps start within the operand's fixed length, and length within what remains from
// start.
struct SubstrNode : Node {
  NodePtr operand;
  int start = 0;  // 0-based
  bool constant() const override { return operand->constant(); }
  Value eval(const uint8_t* record) const override {
    Value v = operand->eval(record);
    v.text = v.text.substr(static_cast<size_t>(start), static_cast<size_t>(length));
    return v;
  }
};

// ---- Parsing ----

struct Token {
  enum Kind { End, Number, String, Name, Punct } kind = End;
  std::string text;
  double number = 0;
};

// Recursive-descent parser with one token of lookahead in tok_: expression joins unary terms with
// + and -, unary takes leading signs, and primary reads literals, field names, function calls and
// parentheses. The first error is latched in error_, and each rule returns nullptr once it cannot
// build its node.
class Parser {
 public:
  Parser(std::string_view text, const FieldList& fields) : text_(text), fields_(fields) {}

  NodePtr parse(std::string* error) {
    advance();
    NodePtr n = expression();
    // Tokens left after a complete expression, such as a second name, are an error.
    if (n && tok_.kind != Token::End) fail("unexpected '" + tok_.text + "'");
    if (!error_.empty()) {
      if (error) *error = error_;
      return nullptr;
    }
    return n;
  }

 private:
  void fail(const std::string& why) {
    if (error_.empty()) error_ = why;
  }

  // Each call replaces tok_ with the next token, or with an End token at the end of the text.
  // Strings run to the first matching close with no escapes. Names are upper-cased, so field and
  // function names match in any case. Any other character becomes a one-character Punct token.
  void advance() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    tok_ = Token{};
    if (pos_ >= text_.size()) return;
    char c = text_[pos_];
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && pos_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
      size_t start = pos_;
      while (pos_ < text_.size() &&
             (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.'))
        ++pos_;
      tok_.kind = Token::Number;
      tok_.text = std::string(text_.substr(start, pos_ - start));
      auto res = std::from_chars(tok_.text.data(), tok_.text.data() + tok_.text.size(), tok_.number,
                                 std::chars_format::fixed);
      // A run such as 1.2.3 parses only up to the second dot, so the leftover characters make it a
      // bad number.
      if (res.ec != std::errc() || res.ptr != tok_.text.data() + tok_.text.size())
        fail("bad number " + tok_.text);
      return;
    }
    if (c == '\'' || c == '"' || c == '[') {
      char close = c == '[' ? ']' : c;
      size_t end = text_.find(close, pos_ + 1);
      if (end == std::string_view::npos) {
        fail("unterminated string");
        // Jumps to the end of the text so that parsing stops at an End token.
        pos_ = text_.size();
        tok_.kind = Token::End;
        return;
      }
      tok_.kind = Token::String;
      tok_.text = std::string(text_.substr(pos_ + 1, end - pos_ - 1));
      pos_ = end + 1;
      return;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t start = pos_;
      while (pos_ < text_.size() &&
             (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
        ++pos_;
      tok_.kind = Token::Name;
      tok_.text = std::string(text_.substr(start, pos_ - start));
      for (char& ch : tok_.text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return;
    }
    tok_.kind = Token::Punct;
    tok_.text = std::string(1, c);
    ++pos_;
  }

  bool accept(char punct) {
    if (tok_.kind == Token::Punct && tok_.text[0] == punct) {
      advance();
      return true;
    }
    return false;
  }

  bool expect(char punct) {
    if (accept(punct)) return true;
    fail(std::string("expected '") + punct + "'" +
         (tok_.kind == Token::End ? std::string(" at the end") : " before '" + tok_.text + "'"));
    return false;
  }

  // Joins terms from the left, so A+B-C is (A+B)-C; this matters for character minus, which moves
  // only its left side's trailing blanks.
  NodePtr expression() {
    NodePtr left = unary();
    while (left && tok_.kind == Token::Punct && (tok_.text[0] == '+' || tok_.text[0] == '-')) {
      char op = tok_.text[0];
      advance();
      NodePtr right = unary();
      if (!right) return nullptr;
      left = binary(op, std::move(left), std::move(right));
    }
    return left;
  }

  // Allowed pairs are character with character (joined, lengths added), number with number, date
  // plus or minus number (a date), date minus date (a number of days) and number plus date (a
  // date). Every other pair, such as number minus date, is a type mismatch.
  NodePtr binary(char op, NodePtr left, NodePtr right) {
    auto n = std::make_unique<BinaryNode>();
    ValueType a = left->type, b = right->type;
    if (a == ValueType::Character && b == ValueType::Character) {
      n->type = ValueType::Character;
      n->length = left->length + right->length;
      // A join may exceed the final limit here, up to four times that limit, because a SUBSTR
      // around it can shorten it again; compile checks the final result.
      if (n->length > 4 * kMaxKeyLength) {
        fail("key is longer than 100 bytes");
        return nullptr;
      }
    } else if (a == ValueType::Numeric && b == ValueType::Numeric) {
      n->type = ValueType::Numeric;
    } else if (a == ValueType::Date && b == ValueType::Numeric) {
      n->type = ValueType::Date;
    } else if (a == ValueType::Date && b == ValueType::Date && op == '-') {
      n->type = ValueType::Numeric;
    } else if (a == ValueType::Numeric && b == ValueType::Date && op == '+') {
      n->type = ValueType::Date;
    } else {
      fail(std::string("type mismatch in '") + op + "'");
      return nullptr;
    }
    n->op = op;
    n->left = std::move(left);
    n->right = std::move(right);
    return n;
  }

  NodePtr unary() {
    // Bounds on nesting and size keep evaluation and destruction off deep
    // recursion whatever text an index header holds.
    if (++depth_ > 64 || ++operands_ > 256) {
      fail("expression is too complex");
      return nullptr;
    }
    NodePtr n = unary_inner();
    --depth_;
    return n;
  }

  NodePtr unary_inner() {
    if (accept('-')) {
      NodePtr operand = unary();
      if (!operand) return nullptr;
      if (operand->type != ValueType::Numeric) {
        fail("type mismatch in '-'");
        return nullptr;
      }
      auto n = std::make_unique<NegateNode>();
      n->type = ValueType::Numeric;
      n->operand = std::move(operand);
      return n;
    }
    // A leading plus is dropped, whatever the type of its operand.
    if (accept('+')) return unary();
    return primary();
  }

  NodePtr primary() {
    if (tok_.kind == Token::Number) {
      auto n = std::make_unique<LiteralNode>();
      n->type = ValueType::Numeric;
      n->value.number = tok_.number;
      advance();
      return n;
    }
    if (tok_.kind == Token::String) {
      auto n = std::make_unique<LiteralNode>();
      n->type = ValueType::Character;
      n->value.text = tok_.text;
      n->length = static_cast<int>(tok_.text.size());
      advance();
      return n;
    }
    if (tok_.kind == Token::Name) {
      std::string name = tok_.text;
      advance();
      // A name followed by an opening parenthesis is a function call; any other name is a field.
      if (accept('(')) return function(name);
      return field(name);
    }
    if (accept('(')) {
      NodePtr n = expression();
      if (!n || !expect(')')) return nullptr;
      return n;
    }
    fail(tok_.kind == Token::End ? "expression ends too early" : "unexpected '" + tok_.text + "'");
    return nullptr;
  }

  // Matches field names without regard to case, and the first match wins. F fields read as
  // numbers, L and M fields are refused, and every other type becomes character text of the
  // field's width.
  NodePtr field(const std::string& name) {
    for (const FieldInfo& f : fields_) {
      std::string upper = f.name;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (upper != name) continue;
      auto n = std::make_unique<FieldNode>();
      n->offset = f.offset;
      n->width = f.width;
      switch (f.type) {
        case 'N':
        case 'F': n->type = ValueType::Numeric; break;
        case 'D': n->type = ValueType::Date; break;
        case 'L':
        case 'M': fail("field " + name + " cannot be part of a key"); return nullptr;
        default: n->type = ValueType::Character; n->length = f.width;
      }
      return n;
    }
    fail("unknown field " + name);
    return nullptr;
  }

  // Arguments that fix a key's length must be constants.
  bool constant_int(const NodePtr& n, int low, int high, const char* what, int* out) {
    if (!n) return false;
    if (n->type != ValueType::Numeric || !n->constant()) {
      fail(std::string(what) + " must be a constant number");
      return false;
    }
    double v = n->eval(nullptr).number;
    if (!(v >= low && v <= high)) {
      fail(std::string(what) + " is out of range");
      return false;
    }
    *out = static_cast<int>(v);
    return true;
  }

  NodePtr function(const std::string& name) {
    std::vector<NodePtr> args;
    // Empty parentheses give no arguments; each function then checks its own argument count.
    if (!accept(')')) {
      do {
        NodePtr a = expression();
        if (!a) return nullptr;
        args.push_back(std::move(a));
      } while (accept(','));
      if (!expect(')')) return nullptr;
    }
    if (name == "STR") return str_call(args);
    if (name == "UPPER") return upper_call(args);
    if (name == "SUBSTR") return substr_call(args);
    fail("unknown function " + name + "()");
    return nullptr;
  }

  // STR(QTY) gets length 10 and no decimals; STR(QTY, 6, 2) gets length 6 and 2 decimals.
  NodePtr str_call(std::vector<NodePtr>& args) {
    if (args.empty() || args.size() > 3) {
      fail("STR() takes one to three arguments");
      return nullptr;
    }
    if (args[0]->type != ValueType::Numeric) {
      fail("STR() needs a number");
      return nullptr;
    }
    auto n = std::make_unique<StrNode>();
    n->length = 10;
    if (args.size() > 1 && !constant_int(args[1], 1, 255, "STR() length", &n->length)) return nullptr;
    if (args.size() > 2 && !constant_int(args[2], 0, 255, "STR() decimals", &n->dec)) return nullptr;
    n->type = ValueType::Character;
    n->operand = std::move(args[0]);
    return n;
  }

  NodePtr upper_call(std::vector<NodePtr>& args) {
    if (args.size() != 1 || args[0]->type != ValueType::Character) {
      fail("UPPER() needs one character argument");
      return nullptr;
    }
    auto n = std::make_unique<UpperNode>();
    n->type = ValueType::Character;
    n->length = args[0]->length;
    n->operand = std::move(args[0]);
    return n;
  }

  NodePtr substr_call(std::vector<NodePtr>& args) {
    if (args.size() < 2 || args.size() > 3 || args[0]->type != ValueType::Character) {
      fail("SUBSTR() needs a character argument, a start and an optional count");
      return nullptr;
    }
    int whole = args[0]->length;
    int start = 0;
    // start runs from 1 to the operand's length, or to 1 when that length is 0.
    if (!constant_int(args[1], 1, std::max(whole, 1), "SUBSTR() start", &start)) return nullptr;
    // With a 10-character operand and start 3, count is 8; SUBSTR(X,3,5) then keeps min(8, 5) = 5
    // characters.
    int count = whole - start + 1;
    if (args.size() > 2) {
      int wanted = 0;
      // A count of 0 gives an empty result, which compile refuses when it is the whole key.
      if (!constant_int(args[2], 0, 1 << 20, "SUBSTR() count", &wanted)) return nullptr;
      count = std::min(count, wanted);
    }
    auto n = std::make_unique<SubstrNode>();
    n->type = ValueType::Character;
    n->start = start - 1;
    n->length = std::max(count, 0);
    n->operand = std::move(args[0]);
    return n;
  }

  std::string_view text_;
  const FieldList& fields_;
  size_t pos_ = 0;
  int depth_ = 0;
  int operands_ = 0;
  Token tok_;
  std::string error_;
};

// Wraps the compiled tree; a date result is reported as a numeric key, 8 bytes wide like any
// number.
class CompiledExpression : public KeyExpression {
 public:
  CompiledExpression(NodePtr root, std::string text) : root_(std::move(root)), text_(std::move(text)) {}

  KeyType type() const override {
    return root_->type == ValueType::Character ? KeyType::Character : KeyType::Numeric;
  }
  int key_length() const override { return root_->type == ValueType::Character ? root_->length : 8; }

  void evaluate(const uint8_t* record, uint8_t* key_out) const override {
    Value v = root_->eval(record);
    if (root_->type == ValueType::Character) {
      // Node lengths are fixed at compile time; the copy guards the buffer anyway.
      size_t n = std::min(v.text.size(), static_cast<size_t>(root_->length));
      std::memcpy(key_out, v.text.data(), n);
      // A shorter value is padded with blanks up to the key length.
      std::memset(key_out + n, ' ', static_cast<size_t>(root_->length) - n);
      return;
    }
    // The double's bits are written least significant byte first, whatever the host's byte order,
    // so 1.0 (bits 3FF0000000000000 hex) becomes 00 00 00 00 00 00 F0 3F.
    double d = v.number;
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    for (int i = 0; i < 8; ++i) key_out[i] = static_cast<uint8_t>(bits >> (8 * i));
  }

  const std::string& text() const override { return text_; }

 private:
  NodePtr root_;
  std::string text_;
};

}  // namespace

// The parser has already bounded each join; here the final character length must be 1 to 100,
// while numeric and date keys are 8 bytes.
std::unique_ptr<KeyExpression> KeyExpression::compile(std::string_view text, const FieldList& fields,
                                                      std::string* error) {
  std::string why;
  NodePtr root = Parser(text, fields).parse(&why);
  if (!root) {
    if (error) *error = why;
    return nullptr;
  }
  if (root->type == ValueType::Character && root->length > kMaxKeyLength) {
    if (error) *error = "key is longer than 100 bytes (" + std::to_string(root->length) + ")";
    return nullptr;
  }
  if (root->type == ValueType::Character && root->length == 0) {
    if (error) *error = "key is empty";
    return nullptr;
  }
  return std::make_unique<CompiledExpression>(std::move(root), std::string(text));
}

// STR() is the numeric field's text, with fewer decimals when the number
// would not fit with all of them, and asterisks when even its integer part does
// not fit (the field text rounds 8.995 to 9.00, as a user expects).
std::string dbase_str(double value, int len, int dec) {
  if (len < 1) len = 1;
  if (dec < 0) dec = 0;
  // Tries dec decimals first, then one fewer each time down to none, and returns the first text
  // that dbf_format_number does not report as overflowing len columns.
  for (int places = dec; places >= 0; --places) {
    bool overflow = false;
    std::string text = dbf_format_number(value, len, places, &overflow);
    if (!overflow) return text;
  }
  // When no count of decimals fits, the result is len asterisks, so the width stays len.
  return std::string(static_cast<size_t>(len), '*');
}
