// The NDX index: opening and checking the header, bulk (re)building, the
// cursor, incremental insert and remove, and the structural check.
//
// Pages are read through a cache that lives as long as the open index (the
// program is the only writer of its files); every change is written to the
// file at once.
#include "platform/table/ndx_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/dos/file_io.h"
#include "platform/table/dbf_replace_file.h"
#include "platform/table/ndx_build.h"
#include "platform/table/ndx_page.h"

using ndx::Geometry;
using ndx::KeyOrder;
using ndx::kPageSize;
using ndx::Node;

namespace {

// Reads errno when called, so it has to run straight after the failing file call, before anything
// else can change errno; a zero errno gives the generic text.
std::string system_reason() {
  return errno != 0 ? std::string(std::strerror(errno)) : std::string("I/O error");
}

}  // namespace

// Holds the open descriptor, the header fields kept in memory (root, next_free, geometry, key
// order, unique flag), the page cache and the cursor; every NdxFile method forwards to it.
struct NdxFile::Impl {
  std::string dos_name;
  std::string host;
  int fd = -1;
  std::unique_ptr<KeyExpression> expr;
  bool unique = false;
  Geometry geo;
  KeyOrder order;
  uint32_t root = 1;
  uint32_t next_free = 2;
  // Set from the file size at open, raised by write_node and set to next_free after a build; load
  // refuses any page at or past it.
  uint32_t file_pages = 0;  // whole or partial pages present in the file

  // Page cache, indexed by page number; an empty entry is not loaded yet.
  mutable std::vector<ndx::Page> cache;

  // The cursor: the path from the root to the current leaf entry.
  struct Frame {
    // Copies of the node are kept in each frame, so they go stale after any change and the path
    // must be rebuilt then.
    uint32_t page;
    Node node;
    // In a leaf the entry index; in an interior page the child taken, 0 to count() inclusive,
    // since an interior page has count() + 1 children.
    int slot;
  };
  // Unpositioned makes next and prev start from first or last; BeforeFirst and AfterLast mark a
  // walk that ran off an end, after which moving on in that direction returns 0.
  enum class State { Unpositioned, On, BeforeFirst, AfterLast };
  std::vector<Frame> path;
  State state = State::Unpositioned;

  // After a rebuild fd is the new file's descriptor, so this closes whichever file is current.
  ~Impl() { file_close(fd); }

  std::string fail(const std::string& why) const { return dos_name + ": " + why; }

  // ---- pages ----

  bool load(uint32_t page, const uint8_t** out, std::string* why) const {
    // Page 0 is the header, never a node; pages from next_free on are unallocated, and pages from
    // file_pages on have no bytes to read.
    if (page == 0 || page >= next_free || page >= file_pages) {
      *why = "page " + std::to_string(page) + " is outside the file";
      return false;
    }
    // An empty Page marks a slot not loaded yet; the cache only grows.
    if (cache.size() <= page) cache.resize(page + 1);
    ndx::Page& p = cache[page];
    if (p.empty()) {
      p.assign(kPageSize, 0);
      size_t got = 0;
      if (!file_pread(fd, p.data(), kPageSize, static_cast<off_t>(page) * kPageSize, &got)) {
        // The entry is emptied again so a later call retries the read instead of using the
        // zero-filled buffer.
        p.clear();
        *why = "cannot read page " + std::to_string(page) + " (" + system_reason() + ")";
        return false;
      }
    }
    *out = p.data();
    return true;
  }

  bool read_node(uint32_t page, Node* node, std::string* why) const {
    const uint8_t* bytes = nullptr;
    if (!load(page, &bytes, why)) return false;
    // decode_page gets next_free so it can judge the page numbers the node holds; its message is
    // prefixed with the page number.
    if (!ndx::decode_page(bytes, geo, next_free, node, why)) {
      *why = "page " + std::to_string(page) + ": " + *why;
      return false;
    }
    return true;
  }

  // The page is written to disk before the cache entry is replaced, so the cache holds only what
  // the file holds.
  bool write_node(uint32_t page, const Node& node, std::string* error) {
    ndx::Page bytes(kPageSize);
    ndx::encode_page(node, geo, bytes.data());
    if (!file_pwrite(fd, bytes.data(), kPageSize, static_cast<off_t>(page) * kPageSize)) {
      // After a failed write the page's contents on disk are unknown, so the cached copy is
      // dropped and the next load rereads it.
      if (cache.size() > page) cache[page].clear();
      *error = fail("cannot write (" + system_reason() + ")");
      return false;
    }
    if (cache.size() <= page) cache.resize(page + 1);
    cache[page] = std::move(bytes);
    file_pages = std::max(file_pages, page + 1);
    return true;
  }

  // Rewrites only the first 8 bytes of page 0, root and next_free at the offsets encode_header
  // uses; the rest of the header stays as it is.
  bool write_header_pointers(std::string* error) {
    uint8_t head[8];
    ndx::put32(head, root);
    ndx::put32(head + 4, next_free);
    if (!file_pwrite(fd, head, sizeof head, 0)) {
      *error = fail("cannot write (" + system_reason() + ")");
      return false;
    }
    return true;
  }

  // Pages are handed out only from the end; nothing in this class lowers next_free.
  uint32_t allocate() { return next_free++; }

  // ---- searching ----

  // The record number of the last entry under `page`; the largest possible
  // number when the subtree cannot be read, so a search still goes into it.
  uint32_t max_recno(uint32_t page) const {
    Node node;
    std::string why;
    // The depth cap stops the walk if damaged pages point back up the tree.
    for (int depth = 0; depth < ndx::kMaxDepth; ++depth) {
      if (!read_node(page, &node, &why)) return UINT32_MAX;
      if (node.leaf) return node.count() == 0 ? UINT32_MAX : node.recnos.back();
      page = node.children.back();
    }
    return UINT32_MAX;
  }

  // The child of an interior node under which (key, recno) belongs: keys are
  // subtree maxima, and among equal keys the record numbers decide.
  size_t choose_child(const Node& node, const uint8_t* key, uint32_t recno) const {
    // Example: keys "B", "D" over children c0, c1, c2 and a search for "C": "B" < "C", then "D" >
    // "C" gives child 1. Anything above "D" falls through to the last child, count().
    for (size_t i = 0; i < node.count(); ++i) {
      int c = order.compare(node.key(i), key);
      if (c > 0) return i;
      // Equal keys can run across siblings because a separator is its left subtree's maximum; the
      // child goes on only when its last record number is below the one sought.
      if (c == 0 && max_recno(node.children[i]) >= recno) return i;
    }
    return node.count();
  }

  size_t leaf_position(const Node& node, const uint8_t* key, uint32_t recno) const {
    size_t i = 0;
    while (i < node.count() && order.compare(node.key(i), node.recnos[i], key, recno) < 0) ++i;
    return i;
  }

  // ---- the cursor ----

  bool on_path(uint32_t page) const {
    // A page met twice on one path means the tree loops; refusing it keeps descent from running
    // for ever.
    for (const Frame& f : path)
      if (f.page == page) return true;
    return false;
  }

  bool push(uint32_t page) {
    std::string why;
    // False on too deep a path, a loop or an unreadable page; callers treat it as the end of the
    // walk.
    if (path.size() >= static_cast<size_t>(ndx::kMaxDepth) || on_path(page)) return false;
    Frame f{page, Node{}, 0};
    if (!read_node(page, &f.node, &why)) return false;
    path.push_back(std::move(f));
    return true;
  }

  // Goes down from `page` to its first (or last) entry.
  bool descend(uint32_t page, bool leftmost) {
    for (;;) {
      if (!push(page)) return false;
      Frame& f = path.back();
      int n = static_cast<int>(f.node.count());
      if (f.node.leaf) {
        // In an empty leaf this gives slot -1 (or 0 == count()), which settle_backward or
        // settle_forward then moves past.
        f.slot = leftmost ? 0 : n - 1;
        return true;
      }
      // Slot n picks children[n], the last child, because an interior page has n + 1 children.
      f.slot = leftmost ? 0 : n;
      page = f.node.children[static_cast<size_t>(f.slot)];
    }
  }

  // From a leaf slot that may lie past its last entry, on to the next entry.
  bool settle_forward() {
    // While the leaf slot is past its end, frames are popped and the parent's slot advanced;
    // parent slots may reach count() because of the extra child. False when the path empties (no
    // later entry) or a descent fails.
    while (!path.empty() && path.back().slot >= static_cast<int>(path.back().node.count())) {
      path.pop_back();
      while (!path.empty()) {
        Frame& parent = path.back();
        if (++parent.slot <= static_cast<int>(parent.node.count())) {
          if (!descend(parent.node.children[static_cast<size_t>(parent.slot)], true)) return false;
          break;
        }
        path.pop_back();
      }
    }
    return !path.empty();
  }

  bool settle_backward() {
    // The mirror of settle_forward: a slot below 0 climbs up and takes the previous child's last
    // entry.
    while (!path.empty() && path.back().slot < 0) {
      path.pop_back();
      while (!path.empty()) {
        Frame& parent = path.back();
        if (--parent.slot >= 0) {
          if (!descend(parent.node.children[static_cast<size_t>(parent.slot)], false)) return false;
          break;
        }
        path.pop_back();
      }
    }
    return !path.empty();
  }

  // Precondition: the path is not empty and the leaf slot is valid, as after a successful settle.
  int32_t current() const {
    const Frame& f = path.back();
    return static_cast<int32_t>(f.node.recnos[static_cast<size_t>(f.slot)]);
  }
  const uint8_t* current_key() const { return path.back().node.key(static_cast<size_t>(path.back().slot)); }

  // Returns 0, the value next and prev give at an end, since record numbers start at 1.
  int32_t end(State s) {
    path.clear();
    state = s;
    return 0;
  }

  int32_t first() {
    path.clear();
    // An empty index has a root leaf with no entries: slot 0 equals count(), settle_forward
    // empties the path and the result is AfterLast with 0.
    if (!descend(root, true) || !settle_forward()) return end(State::AfterLast);
    state = State::On;
    return current();
  }

  int32_t last() {
    path.clear();
    if (!descend(root, false) || !settle_backward()) return end(State::BeforeFirst);
    state = State::On;
    return current();
  }

  // A step that does not move strictly forward (or back) in key order means
  // the tree is damaged (pages shared or out of order): the walk ends there.
  int32_t step(bool forward) {
    // The key is copied first because settling pops frames and the bytes it points into go with
    // them.
    std::string key(reinterpret_cast<const char*>(current_key()), static_cast<size_t>(geo.key_length));
    uint32_t recno = static_cast<uint32_t>(current());
    path.back().slot += forward ? 1 : -1;
    bool ok = forward ? settle_forward() : settle_backward();
    State stop = forward ? State::AfterLast : State::BeforeFirst;
    if (!ok) return end(stop);
    int c = order.compare(current_key(), static_cast<uint32_t>(current()),
                          reinterpret_cast<const uint8_t*>(key.data()), recno);
    // The new entry must be strictly after (or before) the old one in (key, record) order;
    // anything else means shared or misordered pages and ends the walk.
    if (forward ? c <= 0 : c >= 0) return end(stop);
    return current();
  }

  // Positions on the first entry at or after (key, recno).
  bool seek(const uint8_t* key, uint32_t recno) {
    path.clear();
    uint32_t page = root;
    for (;;) {
      if (!push(page)) {
        end(State::AfterLast);
        return false;
      }
      Frame& f = path.back();
      if (f.node.leaf) {
        // The slot may equal count() when every entry here is smaller; settle_forward below then
        // moves to the next leaf.
        f.slot = static_cast<int>(leaf_position(f.node, key, recno));
        break;
      }
      f.slot = static_cast<int>(choose_child(f.node, key, recno));
      page = f.node.children[static_cast<size_t>(f.slot)];
    }
    if (!settle_forward()) {
      end(State::AfterLast);
      return false;
    }
    state = State::On;
    // True only for an exact (key, recno) match; otherwise the cursor stands on the next entry in
    // order.
    return order.compare(current_key(), static_cast<uint32_t>(current()), key, recno) == 0;
  }

  // A page met on the way down from the root for a change; a tree deeper than
  // an index can be, or a page that does not decode, stops the change with
  // the advice to rebuild.
  bool read_node_on_path(uint32_t page, int depth, Node* node, std::string* error) const {
    std::string why;
    // The depth test comes before reading, so a looping tree fails here instead of recursing
    // without end.
    if (depth > ndx::kMaxDepth) why = "the tree is deeper than any index can be";
    if (!why.empty() || !read_node(page, node, &why)) {
      *error = fail("damaged index, rebuild it (" + why + ")");
      return false;
    }
    return true;
  }

  // ---- insert ----

  struct Split {
    bool happened = false;
    // Page number of the new right half, which the parent must add just after the page that split.
    uint32_t right = 0;
    // Largest key left on the split page; it becomes the parent's separator for that page.
    std::string left_max;
  };

  // Recursive: children are changed and written before their parent, and a child's split is
  // absorbed here or passed up through `split`.
  bool insert_into(uint32_t page, int depth, const uint8_t* key, uint32_t recno, Split* split,
                   std::string* error) {
    Node node;
    if (!read_node_on_path(page, depth, &node, error)) return false;
    const size_t m = static_cast<size_t>(geo.max_keys);
    std::string k(reinterpret_cast<const char*>(key), static_cast<size_t>(geo.key_length));
    size_t at;
    if (node.leaf) {
      at = leaf_position(node, key, recno);
      // The entry is there already: a record has exactly one entry.
      if (at < node.count() && order.compare(node.key(at), node.recnos[at], key, recno) == 0) return true;
      node.keys.insert(node.keys.begin() + static_cast<long>(at), k);
      node.recnos.insert(node.recnos.begin() + static_cast<long>(at), recno);
    } else {
      at = choose_child(node, key, recno);
      Split below;
      if (!insert_into(node.children[at], depth + 1, key, recno, &below, error)) return false;
      if (!below.happened) return true;
      // Example: keys [B, D] over [c0, c1, c2] and c1 splitting with left_max L give keys [B, L,
      // D] over [c0, c1, r, c2]; the right half keeps D as its maximum.
      node.keys.insert(node.keys.begin() + static_cast<long>(at), below.left_max);
      node.children.insert(node.children.begin() + static_cast<long>(at) + 1, below.right);
    }
    // Up to M keys fit; otherwise the node holds M + 1 and must split.
    if (node.count() <= m) return write_node(page, node, error);
    return split_node(page, node, at, split, error);
  }

  // Cuts a page holding M + 1 keys in two. Entries added at the very end (the
  // usual case: records appended in key order) leave the left page full.
  bool split_node(uint32_t page, Node& node, size_t at, Split* split, std::string* error) {
    const size_t m = static_cast<size_t>(geo.max_keys);
    Node right;
    right.leaf = node.leaf;
    if (node.leaf) {
      // at == m means the new entry is last of the m + 1, so the left keeps m and the right gets
      // one; otherwise, for M = 4, five keys split 2 left and 3 right.
      size_t keep = at == m ? m : (m + 1) / 2;
      right.keys.assign(node.keys.begin() + static_cast<long>(keep), node.keys.end());
      right.recnos.assign(node.recnos.begin() + static_cast<long>(keep), node.recnos.end());
      node.keys.resize(keep);
      node.recnos.resize(keep);
      split->left_max = node.keys.back();
    } else {
      // `at` is where the new child went; at the end, keep all but one key left.
      size_t keep = at + 1 == node.children.size() - 1 ? m - 1 : (m + 1) / 2;
      split->left_max = node.keys[keep];
      right.keys.assign(node.keys.begin() + static_cast<long>(keep) + 1, node.keys.end());
      right.children.assign(node.children.begin() + static_cast<long>(keep) + 1, node.children.end());
      node.keys.resize(keep);
      node.children.resize(keep + 1);
    }
    split->happened = true;
    split->right = allocate();
    // The right half is written first, so the old page holds every entry until its cut-down form
    // is on disk.
    return write_node(split->right, right, error) && write_node(page, node, error);
  }

  bool insert(const uint8_t* key, uint32_t recno, std::string* error) {
    Split split;
    uint32_t old_root = root, old_free = next_free;
    if (!insert_into(root, 0, key, recno, &split, error)) return false;
    // A root split adds a level: the new root has one key and the two halves as children.
    if (split.happened) {
      Node top;
      top.leaf = false;
      top.keys.push_back(split.left_max);
      top.children = {root, split.right};
      uint32_t page = allocate();
      if (!write_node(page, top, error)) return false;
      root = page;
    }
    // Only a split moves root or next_free, so a plain insert never touches the header.
    if (root != old_root || next_free != old_free) return write_header_pointers(error);
    return true;
  }

  // ---- remove ----

  struct Removal {
    // Stays false when no entry (key, recno) exists; then nothing up the path is rewritten.
    bool found = false;
    bool empty = false;        // the subtree lost its last entry
    bool max_changed = false;  // its largest key is now new_max
    std::string new_max;
    bool underflow = false;  // an interior page was left with no keys
  };

  bool remove_from(uint32_t page, int depth, const uint8_t* key, uint32_t recno, Removal* r,
                   std::string* error) {
    Node node;
    if (!read_node_on_path(page, depth, &node, error)) return false;
    if (node.leaf) {
      size_t at = leaf_position(node, key, recno);
      // Removing an entry that is not there is not an error.
      if (at == node.count() || order.compare(node.key(at), node.recnos[at], key, recno) != 0) return true;
      r->found = true;
      node.keys.erase(node.keys.begin() + static_cast<long>(at));
      node.recnos.erase(node.recnos.begin() + static_cast<long>(at));
      if (node.count() == 0) {
        r->empty = true;
      } else if (at == node.count()) {
        r->max_changed = true;
        r->new_max = node.keys.back();
      }
      return write_node(page, node, error);
    }
    size_t i = choose_child(node, key, recno);
    Removal below;
    if (!remove_from(node.children[i], depth + 1, key, recno, &below, error)) return false;
    if (!below.found) return true;
    r->found = true;
    const size_t n = node.count();
    if (below.empty) {
      // A page with no keys had only this child, so the whole subtree is now empty and its parent
      // drops it.
      if (n == 0) {
        r->empty = true;
        return true;
      }
      // Key i was the empty child's maximum; it goes with the child, and the next child's own
      // separator still bounds it.
      if (i < n) {
        node.keys.erase(node.keys.begin() + static_cast<long>(i));
        node.children.erase(node.children.begin() + static_cast<long>(i));
      } else {
        // The last child went, so the previous child becomes last; its separator is this subtree's
        // new maximum and is popped, as the last child carries none.
        r->max_changed = true;
        r->new_max = node.keys.back();
        node.keys.pop_back();
        node.children.pop_back();
      }
    } else {
      if (below.max_changed) {
        // Only the last child's maximum is this page's maximum; any other child's new maximum
        // simply replaces its separator here.
        if (i < n) {
          node.keys[i] = below.new_max;
        } else {
          r->max_changed = true;
          r->new_max = below.new_max;
        }
      }
      if (below.underflow && !fix_underflow(node, i, error)) return false;
    }
    // Dropping a child can leave a single child and no key; the parent mends that through
    // fix_underflow.
    r->underflow = node.count() == 0;
    return write_node(page, node, error);
  }

  // Child i of `parent` is an interior page left with one child and no key.
  // It is merged into a sibling with room, or takes one child from a full one.
  bool fix_underflow(Node& parent, size_t i, std::string* error) {
    // With no sibling to use, the parent itself is left keyless and reports underflow upwards.
    if (parent.count() == 0) return true;  // no sibling: the parent underflows in turn
    std::string why;
    uint32_t page = parent.children[i];
    Node child;
    // An unreadable child, or one that is not a keyless interior page, is left as it is rather
    // than failing the removal.
    if (!read_node(page, &child, &why) || child.leaf || child.count() != 0) return true;
    const uint32_t only = child.children[0];
    const size_t m = static_cast<size_t>(geo.max_keys);
    // The left sibling is used when there is one, otherwise child 1 to the right.
    size_t s = i > 0 ? i - 1 : 1;
    uint32_t sibling_page = parent.children[s];
    Node sib;
    if (!read_node(sibling_page, &sib, &why) || sib.leaf) return true;
    if (i > 0) {
      if (sib.count() < m) {
        // The separator was the sibling's maximum; it becomes a key inside it and the lone child
        // is added last. The emptied page leaves the parent.
        sib.keys.push_back(parent.keys[i - 1]);
        sib.children.push_back(only);
        parent.keys.erase(parent.keys.begin() + static_cast<long>(i) - 1);
        parent.children.erase(parent.children.begin() + static_cast<long>(i));
        return write_node(sibling_page, sib, error);
      }
      // Example: sibling keys [A, C, E] over s0..s3, separator G, lone child x: the child becomes
      // [G] over s3, x; the sibling [A, C] over s0..s2; the separator becomes E.
      std::string sib_new_max = sib.keys.back();
      child.children = {sib.children.back(), only};
      child.keys = {parent.keys[i - 1]};
      sib.keys.pop_back();
      sib.children.pop_back();
      parent.keys[i - 1] = sib_new_max;
    } else {
      if (sib.count() < m) {
        sib.children.insert(sib.children.begin(), only);
        // parent.keys[0] is the lone subtree's maximum, so it becomes the sibling's new first
        // separator.
        sib.keys.insert(sib.keys.begin(), parent.keys[0]);
        parent.keys.erase(parent.keys.begin());
        parent.children.erase(parent.children.begin());
        return write_node(sibling_page, sib, error);
      }
      child.children = {only, sib.children.front()};
      child.keys = {parent.keys[0]};
      // The sibling's first key was its first child's maximum, which is now the child's last
      // subtree, so it becomes the parent's separator.
      parent.keys[0] = sib.keys.front();
      sib.keys.erase(sib.keys.begin());
      sib.children.erase(sib.children.begin());
    }
    // The parent is changed in memory only; remove_from writes it afterwards.
    return write_node(sibling_page, sib, error) && write_node(page, child, error);
  }

  bool remove(const uint8_t* key, uint32_t recno, std::string* error) {
    Removal r;
    uint32_t old_root = root;
    if (!remove_from(root, 0, key, recno, &r, error)) return false;
    if (r.empty) {
      // The root held nothing any more and is rewritten as a default Node in place.
      if (!write_node(root, Node{}, error)) return false;
    }
    // A root left with a single child gives way to it.
    for (int depth = 0; depth < ndx::kMaxDepth; ++depth) {
      Node top;
      std::string why;
      if (!read_node(root, &top, &why) || top.leaf || top.count() != 0) break;
      root = top.children[0];
    }
    if (root != old_root) return write_header_pointers(error);
    return true;
  }

  // After a change the cursor goes back to the entry it stood on (or the one
  // after it when that entry is gone).
  template <typename Change>
  bool keep_cursor(Change change) {
    // The cursor's node copies go stale with any change, so the position is saved as (key, record)
    // and found again by seek; if that entry is gone seek lands on the next or ends AfterLast.
    bool was_on = state == State::On && !path.empty();
    std::string key;
    uint32_t recno = 0;
    if (was_on) {
      key.assign(reinterpret_cast<const char*>(current_key()), static_cast<size_t>(geo.key_length));
      recno = static_cast<uint32_t>(current());
    }
    // The change may move the cursor itself (a unique insert seeks), which is why the position is
    // saved before it.
    bool ok = change();
    path.clear();
    state = State::Unpositioned;
    if (was_on) seek(reinterpret_cast<const uint8_t*>(key.data()), recno);
    return ok;
  }

  // ---- building ----

  // Computes every record's key, writes the whole file beside `host` and
  // renames it over it. On success fd, root, next_free and the cache describe
  // the new file.
  bool build(int32_t count, const RecordSource& records, std::string* error) {
    const size_t k = static_cast<size_t>(geo.key_length);
    std::vector<uint8_t> keys(k * static_cast<size_t>(std::max(count, 0)));
    // Record r's key goes at offset (r - 1) * K; a count of 0 or below gives no keys and an empty
    // index.
    for (int32_t r = 1; r <= count; ++r) {
      const uint8_t* rec = records(r);
      if (!rec) {
        *error = fail("cannot read record " + std::to_string(r) + " to index it");
        return false;
      }
      expr->evaluate(rec, keys.data() + static_cast<size_t>(r - 1) * k);
    }
    ndx::HeaderFields h;
    h.geometry = geo;
    h.numeric = order.numeric;
    h.unique = unique;
    h.expression = expr->text();
    std::vector<uint8_t> bytes = ndx::build_index(keys, count, &h);

    // Written beside the index as tables are (an index that is a link stays one).
    BesideFile f;
    std::string why;
    if (!beside_create(host, 0644, &f, &why)) {
      *error = fail(why);
      return false;
    }
    // On failure the new file is abandoned and the old index stays open and unchanged.
    if (!file_pwrite(f.fd, bytes.data(), bytes.size(), 0)) {
      *error = fail("cannot write (" + system_reason() + ")");
      beside_abandon(f);
      return false;
    }
    bool renamed = false;
    // Once renamed, a failed folder sync only weakens crash safety.
    if (!beside_commit(f, &renamed, &why) && !renamed) {
      *error = fail(why);
      beside_abandon(f);
      return false;
    }
    // Only after the rename is the old descriptor closed and the in-memory state switched over.
    file_close(fd);
    fd = f.fd;
    root = h.root;
    next_free = h.next_free;
    // build_index returns exactly next_free pages, header included.
    file_pages = next_free;
    // Every node page is preloaded from the built bytes; slot 0 stays empty because load never
    // serves page 0.
    cache.assign(next_free, ndx::Page{});
    for (uint32_t p = 1; p < next_free; ++p)
      cache[p].assign(bytes.begin() + static_cast<long>(p) * kPageSize,
                      bytes.begin() + static_cast<long>(p + 1) * kPageSize);
    // The old pages are gone, so any cursor position is dropped.
    path.clear();
    state = State::Unpositioned;
    return true;
  }

  // ---- check ----

  struct CheckState {
    // UINT32_MAX turns the record-number bound off.
    uint32_t last_record = UINT32_MAX;
    // Sized to next_free; marks pages already visited so a shared page is reported.
    std::vector<bool> seen;
    int leaf_depth = -1;
    bool has_prev = false;
    // The previous leaf entry, carried across leaves so order is checked over the whole index.
    std::string prev_key;
    uint32_t prev_recno = 0;
  };

  // Walks depth first, left to right, so leaf entries come in index order; returns the first fault
  // or an empty string, and sets max_key to the subtree's largest key.
  std::string check_page(uint32_t page, int depth, CheckState& st, std::string* max_key) const {
    if (depth > ndx::kMaxDepth)
      return "the tree is deeper than " + std::to_string(ndx::kMaxDepth) + " levels";
    // This bound is tested before `seen` is indexed.
    if (page == 0 || page >= next_free) return "page " + std::to_string(page) + " is outside the file";
    if (st.seen[page]) return "page " + std::to_string(page) + " is reached twice";
    st.seen[page] = true;
    Node node;
    std::string why;
    if (!read_node(page, &node, &why)) return why;
    const std::string where = "page " + std::to_string(page) + ": ";
    if (node.leaf) {
      if (st.leaf_depth < 0) st.leaf_depth = depth;
      if (st.leaf_depth != depth) return where + "leaves at different depths";
      if (node.count() == 0 && page != root) return where + "empty leaf";
      for (size_t i = 0; i < node.count(); ++i) {
        if (node.recnos[i] == 0) return where + "record number 0";
        if (node.recnos[i] > st.last_record)
          return where + "an entry names record " + std::to_string(node.recnos[i]) + ", past the table's " +
                 std::to_string(st.last_record) + " records";
        if (st.has_prev) {
          int c = order.compare(reinterpret_cast<const uint8_t*>(st.prev_key.data()), st.prev_recno,
                                node.key(i), node.recnos[i]);
          // Entries must rise strictly in (key, record) order.
          if (c >= 0) return where + "entries out of order";
          // A unique index may not hold one key under two record numbers.
          if (unique && order.compare(reinterpret_cast<const uint8_t*>(st.prev_key.data()), node.key(i)) == 0)
            return where + "a key twice in a unique index";
        }
        st.has_prev = true;
        st.prev_key = node.keys[i];
        st.prev_recno = node.recnos[i];
      }
      if (node.count() > 0) *max_key = node.keys.back();
      return "";
    }
    if (node.count() == 0) return where + "interior page without keys";
    // Each key i must equal child i's maximum; the last child's maximum, set by the final
    // assignment, becomes this page's.
    for (size_t i = 0; i <= node.count(); ++i) {
      std::string child_max;
      std::string fault = check_page(node.children[i], depth + 1, st, &child_max);
      if (!fault.empty()) return fault;
      if (i < node.count() &&
          order.compare(node.key(i), reinterpret_cast<const uint8_t*>(child_max.data())) != 0)
        return where + "key " + std::to_string(i) + " is not the largest key of its subtree";
      *max_key = child_max;
    }
    return "";
  }

  std::string check(uint32_t last_record) const {
    // Entry size and keys per page must be the values derived from the key length, as create
    // computes them.
    if (geo.entry != ndx::entry_size(geo.key_length) || geo.max_keys != ndx::keys_per_page(geo.entry))
      return "header geometry does not follow from the key length";
    if (next_free > file_pages) return "next free page " + std::to_string(next_free) + " is beyond the file";
    CheckState st;
    st.last_record = last_record;
    st.seen.assign(next_free, false);
    std::string max_key;
    return check_page(root, 0, st, &max_key);
  }
};

// ---- opening ----

namespace {

std::string header_fault(const uint8_t* h, off_t size, uint32_t* pages) {
  uint32_t root = ndx::get32(h), next_free = ndx::get32(h + 4);
  int k = ndx::get16(h + 12), m = ndx::get16(h + 14), type = ndx::get16(h + 16), e = ndx::get16(h + 18);
  *pages = static_cast<uint32_t>((size + kPageSize - 1) / kPageSize);
  if (k < 1 || k > ndx::kMaxKeyLength) return "key length " + std::to_string(k) + " is not 1 to 100";
  if (type != 0 && type != 1) return "key type " + std::to_string(type) + " is unknown";
  if (type == 1 && k != 8) return "a numeric key must be 8 bytes, not " + std::to_string(k);
  if (e != ndx::entry_size(k))
    return "entry size " + std::to_string(e) + " does not match key length " + std::to_string(k);
  if (m != ndx::keys_per_page(e))
    return "keys per page " + std::to_string(m) + " does not match entry size " + std::to_string(e);
  // At least the header and one node page, and no more pages than the file holds.
  if (next_free < 2 || next_free > *pages)
    return "page count " + std::to_string(next_free) + " does not match the file size";
  if (root < 1 || root >= next_free) return "root page " + std::to_string(root) + " is outside the file";
  return "";
}

std::string header_expression(const uint8_t* h) {
  const char* text = reinterpret_cast<const char*>(h + ndx::kExpressionOffset);
  // Reads up to the first zero byte or the end of the page.
  size_t n = strnlen(text, kPageSize - ndx::kExpressionOffset);
  std::string s(text, n);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

NdxFile::NdxFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NdxFile::~NdxFile() = default;

std::unique_ptr<NdxFile> NdxFile::open(const std::string& dos_name, const FieldList& fields,
                                       std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->dos_name = dos_name;
  std::string dummy;
  // A null error pointer is allowed; messages then go to a local string.
  if (!error) error = &dummy;
  DosPath where = dos_resolve(dos_name);
  impl->host = dos_find_case(where.host);
  impl->fd = file_open(dos_name, O_RDWR);
  // Without write permission or on a read-only file system the index is still opened for reading;
  // a later change then fails when it writes.
  if (impl->fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
    impl->fd = file_open(dos_name, O_RDONLY);
  if (impl->fd < 0) {
    *error = impl->fail("cannot open (" + system_reason() + ")");
    return nullptr;
  }
  off_t size = 0;
  uint8_t h[kPageSize] = {};
  size_t got = 0;
  if (!file_size(impl->fd, &size) || !file_pread(impl->fd, h, kPageSize, 0, &got)) {
    *error = impl->fail("cannot read (" + system_reason() + ")");
    return nullptr;
  }
  // Both a short read and a short file are rejected before any header field is used.
  if (got < kPageSize || size < kPageSize) {
    *error = impl->fail("file is shorter than an index header");
    return nullptr;
  }
  std::string fault = header_fault(h, size, &impl->file_pages);
  if (!fault.empty()) {
    *error = impl->fail(fault);
    return nullptr;
  }
  std::string text = header_expression(h);
  std::string why;
  impl->expr = KeyExpression::compile(text, fields, &why);
  if (!impl->expr) {
    *error = impl->fail("key expression \"" + text + "\": " + why);
    return nullptr;
  }
  int k = ndx::get16(h + 12);
  bool numeric = ndx::get16(h + 16) == 1;
  // Keys for insert, remove and seek come from this expression, so its type and length must match
  // the stored keys.
  if ((impl->expr->type() == KeyType::Numeric) != numeric || impl->expr->key_length() != k) {
    *error = impl->fail("key expression \"" + text + "\" does not give the stored key (length " +
                        std::to_string(k) + (numeric ? ", numeric)" : ", character)"));
    return nullptr;
  }
  impl->root = ndx::get32(h);
  impl->next_free = ndx::get32(h + 4);
  // Same order as in create: key length, entry size, keys per page.
  impl->geo = {k, ndx::get16(h + 18), ndx::get16(h + 14)};
  impl->order = {numeric, k};
  impl->unique = h[23] != 0;
  return std::unique_ptr<NdxFile>(new NdxFile(std::move(impl)));
}

std::unique_ptr<NdxFile> NdxFile::create(const std::string& dos_name, std::string_view expression,
                                         bool unique, const FieldList& fields, int32_t count,
                                         const RecordSource& records, std::string* error) {
  std::string dummy;
  if (!error) error = &dummy;
  auto impl = std::make_unique<Impl>();
  impl->dos_name = dos_name;
  std::string why;
  impl->expr = KeyExpression::compile(expression, fields, &why);
  if (!impl->expr) {
    *error = impl->fail("key expression \"" + std::string(expression) + "\": " + why);
    return nullptr;
  }
  // encode_header stores at most kPageSize - kExpressionOffset - 1 bytes; this test keeps the text
  // whole with room for a terminating zero.
  if (expression.size() >= static_cast<size_t>(kPageSize - ndx::kExpressionOffset)) {
    *error = impl->fail("key expression is too long to store");
    return nullptr;
  }
  DosPath where = dos_resolve(dos_name);
  if (!where.ready) {
    // Opening through the file layer raises the drive's critical error.
    file_close(file_open(dos_name, O_RDONLY));
    *error = impl->fail("drive is not ready");
    return nullptr;
  }
  impl->host = dos_find_case(where.host);
  int k = impl->expr->key_length();
  int e = ndx::entry_size(k);
  impl->geo = {k, e, ndx::keys_per_page(e)};
  impl->order = {impl->expr->type() == KeyType::Numeric, k};
  impl->unique = unique;
  // The file exists only after build succeeds; on failure no NdxFile is returned.
  if (!impl->build(count, records, error)) return nullptr;
  return std::unique_ptr<NdxFile>(new NdxFile(std::move(impl)));
}

// On failure the previous file and its state are kept, since build switches over only after its
// rename.
bool NdxFile::rebuild(int32_t count, const RecordSource& records, std::string* error) {
  std::string dummy;
  return impl_->build(count, records, error ? error : &dummy);
}

const KeyExpression& NdxFile::expression() const { return *impl_->expr; }
bool NdxFile::unique() const { return impl_->unique; }
const std::string& NdxFile::dos_name() const { return impl_->dos_name; }

bool NdxFile::insert(const uint8_t* record, int32_t recno, std::string* error) {
  std::string dummy;
  if (!error) error = &dummy;
  // The key comes from the record's bytes as passed, so the entry is filed under the record's
  // current contents.
  std::vector<uint8_t> key(static_cast<size_t>(impl_->geo.key_length));
  impl_->expr->evaluate(record, key.data());
  return impl_->keep_cursor([&] {
    // A unique index keeps the first record with a key and quietly leaves out the rest.
    if (impl_->unique) {
      // Record 0 sorts before every entry with this key, since record numbers start at 1, so this
      // lands on the first of them if any exists.
      impl_->seek(key.data(), 0);
      if (impl_->state == Impl::State::On && impl_->order.compare(impl_->current_key(), key.data()) == 0)
        return true;
    }
    return impl_->insert(key.data(), static_cast<uint32_t>(recno), error);
  });
}

bool NdxFile::remove(const uint8_t* record, int32_t recno, std::string* error) {
  std::string dummy;
  if (!error) error = &dummy;
  std::vector<uint8_t> key(static_cast<size_t>(impl_->geo.key_length));
  // The entry is found by (key, record), so the record must be passed as it was indexed; otherwise
  // no entry matches and nothing changes.
  impl_->expr->evaluate(record, key.data());
  return impl_->keep_cursor([&] { return impl_->remove(key.data(), static_cast<uint32_t>(recno), error); });
}

int32_t NdxFile::first() { return impl_->first(); }
int32_t NdxFile::last() { return impl_->last(); }

int32_t NdxFile::next() {
  switch (impl_->state) {
    case Impl::State::On: return impl_->step(true);
    case Impl::State::AfterLast: return 0;
    // Unpositioned and BeforeFirst both start the walk from the first entry.
    default: return impl_->first();
  }
}

int32_t NdxFile::prev() {
  switch (impl_->state) {
    case Impl::State::On: return impl_->step(false);
    case Impl::State::BeforeFirst: return 0;
    // Unpositioned and AfterLast both start the walk from the last entry.
    default: return impl_->last();
  }
}

bool NdxFile::seek_entry(const uint8_t* record, int32_t recno) {
  std::vector<uint8_t> key(static_cast<size_t>(impl_->geo.key_length));
  impl_->expr->evaluate(record, key.data());
  // True only on an exact match; otherwise the cursor is on the following entry, or AfterLast with
  // the path empty.
  return impl_->seek(key.data(), static_cast<uint32_t>(recno));
}

std::string NdxFile::check() const { return impl_->check(UINT32_MAX); }
std::string NdxFile::check(int32_t last_record) const {
  // A negative count is treated as 0, so any entry then fails the record-number bound.
  return impl_->check(static_cast<uint32_t>(std::max(last_record, 0)));
}
