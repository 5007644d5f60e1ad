// Code page 437, the PC's character set, as Unicode: for the text font, the exit screen and the captures.
#pragma once

// The Unicode code point shown for each code-page-437 character: 0x01-0x1F and 0x7F are the
// PC's graphic symbols (the text screen shows them, it does not obey them); 0x00 shows blank,
// as a space.
extern const char32_t kCp437ToUnicode[256];
