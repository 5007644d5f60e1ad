// The BIOS video service (interrupt 10h) of the emulated PC.
#pragma once

#include <cstdint>

// Function 00h: sets video mode 13h (320x200, 256 colours) or 3 (80x25 colour text),
// loading the mode's registers and default palette and clearing the screen.
void BiosSetVideoMode(uint8_t mode);
// The current video mode, as the BIOS data area holds it.
uint8_t BiosVideoMode();
// Function 01h: the cursor's start and end scan lines; bit 5 of start hides the cursor.
void BiosSetCursorShape(uint8_t start, uint8_t end);
// Function 02h: cursor position on page 0, row and column from 0.
void BiosSetCursorPosition(uint8_t row, uint8_t column);
// Function 1130h: the address of a font. BH = 01h, 02h or 03h give the 8x8 graphics font
// (256 characters, 8 bytes each, top row first, most significant bit leftmost);
// BH = 06h gives the 8x16 text font.
const uint8_t* BiosGetFontAddress(uint8_t bh);
// The default palette that a mode 13h set loads, for tests and the scenes' checks.
#include "machine/palette.h"
const Palette& BiosDefaultPalette13();
