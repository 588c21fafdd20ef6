// Texts the terminal front end writes itself: the size notice and the
// console text repeated once the screen is gone.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/terminal/terminal_front_end.h"
#include "platform/textwin/cp437.h"
#include "platform/textwin/front_end.h"

namespace {

// Words of `text` in lines of at most `width`; a word longer than a line is
// cut over several.
std::vector<std::string> wrap(const std::string& text, int width) {
  std::vector<std::string> lines;
  const size_t w = static_cast<size_t>(width);
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t j = text.find(' ', i);
    if (j == std::string::npos) j = text.size();
    std::string word = text.substr(i, j - i);
    i = j;
    if (word.empty()) break;
    if (!line.empty() && line.size() + 1 + word.size() <= w) {
      line += ' ' + word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    while (word.size() > w) {
      lines.push_back(word.substr(0, w));
      word.erase(0, w);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> size_notice(int cols, int lines) {
  if (cols < 1 || lines < 1) return {};
  char needed[32], size[32];
  std::snprintf(needed, sizeof needed, "%dx%d", kScreenCols, kScreenRows);
  std::snprintf(size, sizeof size, "%dx%d", cols, lines);
  // Longest first; the first whose lines fit the terminal is shown. Each one
  // names the size needed; the last is nothing else.
  const std::vector<std::vector<std::string>> wordings = {
      {std::string("This program needs a terminal of at least ") + needed + "; this one is " + size + ".",
       "Please enlarge the window."},
      {std::string("Needs at least ") + needed + "; this is " + size + ".", "Please enlarge it."},
      {std::string("Needs at least ") + needed + "; this is " + size + "."},
      {std::string("Needs ") + needed},
      {needed},
  };
  std::vector<std::string> shown;
  for (const auto& paragraphs : wordings) {
    shown.clear();
    for (const std::string& p : paragraphs)
      for (std::string& l : wrap(p, cols)) shown.push_back(std::move(l));
    if (static_cast<int>(shown.size()) <= lines) return shown;
  }
  shown.resize(static_cast<size_t>(lines));
  return shown;
}

std::string console_text_for_terminal(const std::string& console, bool utf8) {
  std::string out;
  std::string line;  // code page 437 bytes of the line under way
  bool text_seen = false;
  auto end_line = [&] {
    if (!line.empty() || text_seen) {
      if (utf8) {
        out += cp437_to_utf8(line);
      } else {
        for (char c : line) out += static_cast<unsigned char>(c) < 128 ? c : '?';
      }
      out += '\n';
    }
    line.clear();
  };
  for (size_t i = 0; i < console.size(); ++i) {
    const char c = console[i];
    if (c == '\r' || c == '\n') {
      // CR LF and LF CR are one line end, as a lone CR or LF is.
      if (i + 1 < console.size() && (console[i + 1] == '\r' || console[i + 1] == '\n') && console[i + 1] != c)
        ++i;
      end_line();
      continue;
    }
    if (c == '\a' || c == '\b' || c == '\0') continue;
    line += c;
    text_seen = true;
  }
  if (!line.empty()) end_line();
  return out;
}
