#include "core/popup_menu.h"

#include "core/main_screen.h"
#include "platform/textwin/textwin.h"

namespace {

void draw_item(Window* w, const MenuItem& item, uint8_t attr) {
  wn_putsa(w, item.row, item.col, item.text, attr);
}

// How many items are drawn: up to the row-99 end mark or the end of the table.
int item_count(const MenuTable& menu) {
  int n = 0;
  for (const MenuItem& item : menu.items) {
    if (item.row == 99) break;
    ++n;
  }
  return n;
}

}  // namespace

int popup_menu(int page, int row, int col, int width, int height, uint8_t text_attr,
               uint8_t border_attr, const MenuTable& menu, bool* window_failed) {
  return popup_menu_at(menu.first, page, row, col, width, height, text_attr, border_attr, menu, window_failed);
}

int popup_menu_at(int start, int page, int row, int col, int width, int height, uint8_t text_attr,
                  uint8_t border_attr, const MenuTable& menu, bool* window_failed) {
  if (window_failed) *window_failed = false;
  Window* w = wn_create(page, row, col, width, height, text_attr, border_attr);
  if (!w) {
    if (window_failed) *window_failed = true;
    return kMenuEsc;
  }
  wn_sync(w, 0);
  // The bar is a menu's only cursor: an entry field closed before it (the
  // data drive's, say) may have left the hardware cursor showing.
  vid_hidecursor();
  int count = item_count(menu);
  for (int i = 0; i < count; ++i) draw_item(w, menu.items[static_cast<std::size_t>(i)], text_attr);
  int first = menu.first, last = menu.last < count ? menu.last : count - 1;
  int h = start >= first && start <= last ? start : first;
  for (;;) {
    const MenuItem& current = menu.items[static_cast<std::size_t>(h)];
    draw_item(w, current, highlight_colour);
    switch (kb_scan(kb_getkey())) {
      case kScanEsc:
        wn_close(w);
        return kMenuEsc;
      case kScanEnter:
        wn_close(w);
        return current.code;
      case kScanDown:
      case kScanRight:
      case kScanSpace:
        draw_item(w, current, text_attr);
        h = h >= last ? first : h + 1;
        break;
      case kScanUp:
      case kScanLeft:
      case kScanBackspace:
      case kScanDel:
        draw_item(w, current, text_attr);
        h = h <= first ? last : h - 1;
        break;
      default:
        break;
    }
  }
}
