#include "core/popup_menu.h"

#include "core/main_screen.h"
#include "core/services.h"
#include "platform/textwin/textwin.h"

namespace {

void draw_item(Window* w, const MenuItem& item, uint8_t attr) {
  wn_putsa(w, item.row, item.col, item.text, attr);
}

// The next selectable item after `h` in steps of `step` (+1 or -1), going
// round past either end; `h` itself when no other item is selectable.
int next_selectable(const MenuTable& menu, int h, int step) {
  const int count = static_cast<int>(menu.size());
  for (int i = 1; i <= count; ++i) {
    const int n = ((h + step * i) % count + count) % count;
    if (menu[static_cast<std::size_t>(n)].selectable) return n;
  }
  return h;
}

int first_selectable(const MenuTable& menu) {
  for (std::size_t i = 0; i < menu.size(); ++i)
    if (menu[i].selectable) return static_cast<int>(i);
  return -1;
}

// The menu; *window_failed tells whether its window could be opened.
int run_menu(int start, int page, int row, int col, int width, int height, uint8_t text_attr,
             uint8_t border_attr, const MenuTable& menu, bool* window_failed) {
  Window* w = wn_create(page, row, col, width, height, text_attr, border_attr);
  *window_failed = !w;
  if (!w) return kMenuEsc;
  wn_sync(w, 0);
  // The bar is a menu's only cursor: an entry field closed before it (the
  // data drive's, say) may have left the hardware cursor showing.
  vid_hidecursor();
  for (const MenuItem& item : menu) draw_item(w, item, text_attr);
  const bool start_selectable =
      start >= 0 && start < static_cast<int>(menu.size()) && menu[static_cast<std::size_t>(start)].selectable;
  int h = start_selectable ? start : first_selectable(menu);
  if (h < 0) {
    // Nothing to choose.
    wn_close(w);
    return kMenuEsc;
  }
  for (;;) {
    const MenuItem& current = menu[static_cast<std::size_t>(h)];
    draw_item(w, current, highlight_colour);
    switch (kb_scan(kb_getkey())) {
      case kScanEsc: wn_close(w); return kMenuEsc;
      case kScanEnter: wn_close(w); return current.code;
      case kScanDown:
      case kScanRight:
      case kScanSpace:
        draw_item(w, current, text_attr);
        h = next_selectable(menu, h, 1);
        break;
      case kScanUp:
      case kScanLeft:
      case kScanBackspace:
      case kScanDel:
        draw_item(w, current, text_attr);
        h = next_selectable(menu, h, -1);
        break;
      default: break;
    }
  }
}

}  // namespace

int popup_menu(int page, int row, int col, int width, int height, uint8_t text_attr, uint8_t border_attr,
               const MenuTable& menu) {
  return popup_menu_at(first_selectable(menu), page, row, col, width, height, text_attr, border_attr, menu);
}

int popup_menu_at(int start, int page, int row, int col, int width, int height, uint8_t text_attr,
                  uint8_t border_attr, const MenuTable& menu) {
  bool window_failed = false;
  return run_menu(start, page, row, col, width, height, text_attr, border_attr, menu, &window_failed);
}

int popup_menu_or_end(int row, int col, int width, int height, const MenuTable& menu) {
  bool window_failed = false;
  const int code = run_menu(first_selectable(menu), 0, row, col, width, height, window_colour, border_colour,
                            menu, &window_failed);
  if (window_failed) fatal_end(FatalMessage::kNoWindow, 0);
  return code;
}
