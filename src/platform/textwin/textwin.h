// Text windows over the 80x25 cell buffer, entry fields, cursor and keys.
//
// Rows and columns count from 0. Attributes are PC colour bytes
// (background * 16 + foreground). Text is code page 437 bytes. Windows save
// what they cover and the newest lies on top; closing any of them, in any
// order, puts back exactly what shows once it is gone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/textwin/front_end.h"
#include "platform/textwin/keys.h"

struct Window;

// At most this many windows are open at once; wn_create refuses more.
constexpr int kMaxWindows = 32;
// The page of a window without border (its text area starts at row, col).
constexpr int kPageNoBorder = 1000;

// A blank screen, no windows, single-line box characters. Call once the front
// end is set; calling it again starts afresh (tests do).
void wn_startup();
// Closes every window, clears the screen as found at start and hands the
// terminal back through the front end.
void wn_shutdown();

// Border characters of windows created from now on.
void wn_boxchars(uint8_t ul, uint8_t ur, uint8_t h, uint8_t v, uint8_t ll, uint8_t lr);

// A cleared text area of width x height at row+1, col+1 with its border one
// cell outside (rows row..row+height+1), or, on page 1000, no border and the
// text area at row, col. nullptr when any part would be off the screen, the
// size is not positive or kMaxWindows are open.
Window* wn_create(int page, int row, int col, int width, int height, uint8_t text_attr, uint8_t border_attr);
// Puts back what the window covered. nullptr and unknown windows are ignored.
void wn_close(Window* w);
// A mark of the windows open now, and the closing, newest first, of every
// window created after it: a screen left half way leaves none of its windows.
uint64_t wn_mark();
void wn_close_since(uint64_t mark);

// Centred on the top border in the border attribute; nothing when the text
// does not fit between the corners or the window has no border.
void wn_title(Window* w, std::string_view text);
// The same in `attr` (a bright title in the window colour, say).
void wn_titlea(Window* w, std::string_view text, uint8_t attr);

// Text in the text area from row, col, cut at the area's right edge; in the
// window's text attribute, or in `attr`. The window cursor does not move.
void wn_puts(Window* w, int row, int col, std::string_view text);
void wn_putsa(Window* w, int row, int col, std::string_view text, uint8_t attr);
void wn_putc(Window* w, int row, int col, uint8_t ch);
void wn_putca(Window* w, int row, int col, uint8_t ch, uint8_t attr);

// The window cursor, used by wn_printf. While the window is synchronised (the
// default) the hardware cursor follows it.
void wn_locate(Window* w, int row, int col);
// Writes at the window cursor in the text attribute: '\n' starts the next
// row, a full row wraps, and past the last row the text area scrolls up.
void wn_printf(Window* w, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Blanks the text area in the text attribute; the window cursor goes to 0, 0.
void wn_clr(Window* w);
// 0: the hardware cursor no longer follows the window cursor; non-zero: it does.
void wn_sync(Window* w, int flag);

// Entry fields. Each edits one field at once and returns the key that ended
// it: kFieldEnter (13), kFieldEsc (27), or the kb_getkey code of Tab,
// Shift+Tab, Up or Down (kFieldTab ... kFieldDown).
//
// The prompt stands at row, col in the window's text attribute; the field of
// `width` cells follows it in `field_attr`. The buffer's text (trailing blanks
// dropped, cut to the width) is the starting value; empty places show `fill`.
// Keys: characters of the field's kind, Left, Right, Backspace, Home, End,
// Del, Ins (insert / overwrite, overwrite at start). Right stops just after
// the text. Typing over a full field goes on replacing its last place. In a
// number field the first key, when it is a character, replaces the starting
// value, as a typed number replaces the shown one. A refused key rings the
// bell.
//
// When the field ends, the buffer receives the edited text blank-padded to the
// width. A number field whose text is not a number, or whose number lies
// outside lowest..highest, rings the bell and stays open, whatever key ended
// it; otherwise the number is stored in the target, Esc included. An empty
// number field holds 0.
//
// `mode` is the immediate mode, 2, the only one there is; `help` and `error`
// texts are accepted and unused (the program passes them empty).
constexpr int kFieldEnter = 13;
constexpr int kFieldEsc = 27;
constexpr int kFieldTab = kKeyTab;
constexpr int kFieldShiftTab = kKeyShiftTab;
constexpr int kFieldUp = kKeyUp;
constexpr int kFieldDown = kKeyDown;

// Text: any printable code page 437 character (32..126, 128..255).
int wn_gtext(int mode, Window* w, int row, int col, std::string_view prompt, uint8_t field_attr, char fill,
             int width, std::string& buffer, std::string_view help = {}, std::string_view error = {});
// Whole number: digits and a leading sign; width at most 6; the number must
// also fit 16 bits.
int wn_gint(int mode, Window* w, int row, int col, std::string_view prompt, uint8_t field_attr, char fill,
            int16_t* target, int width, int lowest, int highest, std::string& buffer,
            std::string_view help = {}, std::string_view error = {});
// Decimal: digits, a leading sign and one point with at most `decimals` digits after it.
int wn_gfloat(int mode, Window* w, int row, int col, std::string_view prompt, uint8_t field_attr, char fill,
              float* target, int width, int decimals, double lowest, double highest, std::string& buffer,
              std::string_view help = {}, std::string_view error = {});

// The same with a character buffer that holds at least width + 1 bytes; it
// receives the blank-padded text and a terminating zero.
int wn_gtext(int mode, Window* w, int row, int col, std::string_view prompt, uint8_t field_attr, char fill,
             int width, char* buffer, std::string_view help = {}, std::string_view error = {});
int wn_gint(int mode, Window* w, int row, int col, std::string_view prompt, uint8_t field_attr, char fill,
            int16_t* target, int width, int lowest, int highest, char* buffer, std::string_view help = {},
            std::string_view error = {});
int wn_gfloat(int mode, Window* w, int row, int col, std::string_view prompt, uint8_t field_attr, char fill,
              float* target, int width, int decimals, double lowest, double highest, char* buffer,
              std::string_view help = {}, std::string_view error = {});

// Keys: scan code * 256 + character (0 for extended keys). kb_getkey shows
// the screen and waits; kb_keywaiting tells without waiting. Without a front
// end kb_getkey returns Esc, so that no loop can hang. When the front end
// reports the terminal lost, kb_getkey does not return: it runs the hang-up
// (hang_up.h).
int kb_getkey();
bool kb_keywaiting();
// Rings the front end's bell.
void kb_bell();

// The hardware cursor. vid_hidecursor puts it at row 25, column 80, off the
// screen. The page argument is accepted for the one page there is.
void vid_setcursor(int page, int row, int col);
void vid_hidecursor();
// `count` copies of a cell from the hardware cursor onward, wrapping to the
// next row and stopping at the end of the screen. The cursor does not move.
void vid_putcells(int page, uint8_t ch, uint8_t attr, int count);

// One character as the console writes it: at the hardware cursor in the
// attribute already there, which then moves on; carriage return, line feed
// and backspace move it, and past the last row the screen scrolls up.
void vid_teletype(uint8_t ch);
// Everything written through vid_teletype (its last 4000 bytes), so that a
// front end can repeat it once the terminal is back, where it stays readable.
const std::string& vid_console_text();

// The screen as it now stands (the "video memory").
const Screen& vid_screen();
// Hands the screen to the front end now (drawing calls do this themselves).
void vid_present();

// `text` centred in `width` blanks, the odd blank on the right; a text not
// shorter than `width` comes back unchanged. Returns `buffer`.
std::string& center_text(std::string_view text, std::string& buffer, int width);
// Into a character buffer of at least max(width, strlen(text)) + 1 bytes.
char* center_text(const char* text, char* buffer, int width);
