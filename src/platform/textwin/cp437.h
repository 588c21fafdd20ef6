// Code page 437, the character set of the tables and of the screen.
#pragma once

#include <cstdint>
#include <string>

// The Unicode character a code shows on screen. Codes 1..31 and 127 show as
// the PC glyphs (smiley, card suits, arrows, house); 0 shows as a blank.
char32_t cp437_to_unicode(uint8_t code);
// The code of a Unicode character, or -1 when code page 437 has none. The PC
// glyphs of the control range map back to 1..31 and 127; plain ASCII maps to itself.
int cp437_from_unicode(char32_t ch);
// UTF-8 of a whole code page 437 string, and back ('?' for what has no code).
std::string cp437_to_utf8(const std::string& text);
std::string utf8_to_cp437(const std::string& text);
