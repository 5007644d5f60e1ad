// Code page 437, the PC's character set, as Unicode: for the text font, the exit screen and the captures.
#pragma once

#include <cstdint>
#include <string>

// The Unicode code point shown for each code-page-437 character: 0x01-0x1F and 0x7F are the
// PC's graphic symbols (the text screen shows them, it does not obey them); 0x00 shows blank,
// as a space.
extern const char32_t kCp437ToUnicode[256];

// Appends code-page-437 character ch to out as UTF-8 (its Unicode equivalent).
void AppendCp437AsUtf8(std::string& out, uint8_t ch);

// The code-page-437 character that shows code point c (printable ASCII as itself, else the
// character from 0x80 up that shows it); false when there is none, as for a control character.
bool Cp437FromUnicode(char32_t c, uint8_t& out);
