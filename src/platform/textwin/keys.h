// PC keyboard codes as kb_getkey returns them: scan code * 256 + character.
#pragma once

constexpr int kb_code(int scan, int ch) { return scan * 256 + ch; }
constexpr int kb_scan(int key) { return (key >> 8) & 0xFF; }
constexpr int kb_char(int key) { return key & 0xFF; }

// Scan codes.
constexpr int kScanEsc = 1;
constexpr int kScanBackspace = 14;
constexpr int kScanTab = 15;
constexpr int kScanEnter = 28;
constexpr int kScanSpace = 57;
constexpr int kScanF1 = 59;  // F1..F10 are 59..68
constexpr int kScanF10 = 68;
constexpr int kScanHome = 71;
constexpr int kScanUp = 72;
constexpr int kScanPgUp = 73;
constexpr int kScanLeft = 75;
constexpr int kScanRight = 77;
constexpr int kScanEnd = 79;
constexpr int kScanDown = 80;
constexpr int kScanPgDn = 81;
constexpr int kScanIns = 82;
constexpr int kScanDel = 83;

// Whole key codes.
constexpr int kKeyEsc = kb_code(kScanEsc, 27);
constexpr int kKeyEnter = kb_code(kScanEnter, 13);
constexpr int kKeyBackspace = kb_code(kScanBackspace, 8);
constexpr int kKeyTab = kb_code(kScanTab, 9);
constexpr int kKeyShiftTab = kb_code(kScanTab, 0);
constexpr int kKeySpace = kb_code(kScanSpace, ' ');
constexpr int kKeyHome = kb_code(kScanHome, 0);
constexpr int kKeyUp = kb_code(kScanUp, 0);
constexpr int kKeyPgUp = kb_code(kScanPgUp, 0);
constexpr int kKeyLeft = kb_code(kScanLeft, 0);
constexpr int kKeyRight = kb_code(kScanRight, 0);
constexpr int kKeyEnd = kb_code(kScanEnd, 0);
constexpr int kKeyDown = kb_code(kScanDown, 0);
constexpr int kKeyPgDn = kb_code(kScanPgDn, 0);
constexpr int kKeyIns = kb_code(kScanIns, 0);
constexpr int kKeyDel = kb_code(kScanDel, 0);
constexpr int kb_fkey(int n) { return kb_code(kScanF1 + n - 1, 0); }  // F1..F10

// The key code of an ordinary character as the keyboard would deliver it
// (letters, digits and punctuation of the US layout carry their scan codes;
// code page 437 characters above 127, typed through Alt+keypad, carry 0).
int kb_code_of_char(unsigned char ch);
