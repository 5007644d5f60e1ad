// The CPU's window onto video memory at segment A000h (graphics) and B800h (text).
#pragma once

#include <cstddef>
#include <cstdint>

// Writes a byte at A000:offset through the sequencer's memory mode and map mask:
// chained (mode 13h) the low two bits pick the plane, unchained every enabled plane
// takes the byte at that offset.
void PokeVideo(uint16_t offset, uint8_t value);
// Reads the byte at A000:offset (chained: from the plane the low bits pick; unchained:
// from the plane that the graphics controller's read map select names, plane 0 by default).
uint8_t PeekVideo(uint16_t offset);
// Copies count bytes to A000:offset onwards, as a REP MOVSB would.
void PokeVideoBlock(uint16_t offset, const uint8_t* source, size_t count);
// Writes count 16-bit words (low byte first) from A000:offset onwards, as a REP STOSW would.
void FillVideoWords(uint16_t offset, uint16_t value, size_t count);
