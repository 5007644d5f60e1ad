// The graphics kit: mode 13h drawing, PCX pictures, palette fades and the hidden page.
#pragma once

#include <cstdint>

#include "machine/palette.h"
#include "machine/screen.h"

// Remembers the current mode unless it already is 13h, then sets mode 13h.
void SetGraphicsMode();
// Sets the mode remembered by SetGraphicsMode (text mode 3 unless another was current).
void RestoreVideoMode();
// Decodes a 320x200 256-colour PCX picture of size bytes into the hidden page and its
// palette (6-bit components) into palette. Returns 0 or a kit error code for CheckError.
uint16_t LoadPcxImage(const uint8_t* data, uint32_t size, Palette& palette);
// Returns when code is 0; otherwise prints the kit's message and ends the program (255).
void CheckError(uint16_t code);
// The kit's message for an error code.
const char* KitErrorText(uint16_t code);
// Bytes that GetImage needs for the rectangle, corners inclusive.
uint32_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Copies a rectangle of the hidden page into buffer: width, height (16-bit LE), 2 bytes unwritten, rows.
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* buffer);
// Copies an image buffer opaquely onto the screen with its top-left corner at (x, y), clipped
// at the screen's edges (rows above the top edge are not shown). mode is kept as the original
// call passes it: the demo passes only 0, the opaque copy, and no other mode is drawn.
void PutImage(int16_t x, int16_t y, const uint8_t* buffer, int mode);
// Sets every pixel of the screen (kScreenBytes) to colour 0.
void ClearScreen();
// Fills the rectangle, corners inclusive, with the drawing colour.
void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Sets pixel (x, y) to the drawing colour. No clipping.
void PutPixel(int16_t x, int16_t y);
// Sets the kit's drawing colour (15 at program start), which FillBox and PutPixel draw with.
void SetDrawColour(uint8_t colour);
// Fades DAC entries first..last to palette in ticks + 1 steps (0 ticks count as 1).
void FadeToPalette(const Palette& palette, int first, int last, int ticks);
// Fades all 256 entries to (r, g, b).
void FadeToColour(uint8_t r, uint8_t g, uint8_t b, int ticks);
// The kit's hidden page (kScreenBytes, the screen's layout), for tests.
const uint8_t* HiddenPage();
// Start-up: allocates and zeroes the hidden page, sets the drawing colour to 15 and forgets any
// remembered mode. The kit needs no timer hook of its own: the PC's clock keeps TickCount, and
// the adapter is always a VGA.
void GraphicsKitInit();
