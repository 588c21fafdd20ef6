// The DOS console as the list screens use it: keys without echo and the bell.
// Keys come from the same front end as kb_getkey.
#pragma once

#include <string_view>

// Waits for one key. An ordinary key comes back as its character with the top
// bit cleared (1..127; code page 437 character 130 gives 2); an extended key
// as 128 + its scan code with the top bit cleared (F2 188, Up 200, PgDn 209).
// Enter is 13, Esc 27. Line feeds are skipped.
int dos_getkey();
// True when a key is waiting, without taking it.
bool dos_keywaiting();
// Writes the text to the console. The bell character rings the front end's
// bell; other characters are written at the hardware cursor, which moves on.
void dos_print(std::string_view text);

// Extended-key codes of dos_getkey.
constexpr int kDosEnter = 13;
constexpr int kDosEsc = 27;
constexpr int kDosF1 = 187;
constexpr int kDosF2 = 188;
constexpr int kDosF3 = 189;
constexpr int kDosF4 = 190;
constexpr int kDosF5 = 191;
constexpr int kDosF6 = 192;
constexpr int kDosHome = 199;
constexpr int kDosUp = 200;
constexpr int kDosPgUp = 201;
constexpr int kDosLeft = 203;
constexpr int kDosRight = 205;
constexpr int kDosEnd = 207;
constexpr int kDosDown = 208;
constexpr int kDosPgDn = 209;
constexpr int kDosIns = 210;
constexpr int kDosDel = 211;
