// The plasma's tables, mode and frame, for the scene and its tests.
#pragma once

#include <array>
#include <cstdint>

// Low bytes of round(128 sin(2 pi i / 255)) + 128 and round(200 cos(2 pi i / 255)) + 128.
extern std::array<uint8_t, 256> PlasmaSine;
extern std::array<uint8_t, 256> PlasmaCosine;
void BuildPlasmaTables();

// Mode 13h through the BIOS, unchained with 7 lines per row and byte addressing; both pages blank.
void SetPlasmaMode();
// The DAC's four ramps in entries 0..254.
void SetPlasmaPalette();
// Moves the CRT controller's display start to offset (taken at the next retrace).
void SetDisplayStart(uint16_t offset);

struct PlasmaState {
  uint16_t page = 0;  // offset of the page being drawn: 0 or 16000
  uint8_t p = 50;     // P and Q: the phases, wrapping at 256
  uint8_t q = 90;
  int16_t frame = 0;  // frames drawn so far
};
// One frame: waits for a retrace, flips the page, moves the phases on and draws the 59 x 80 cells.
void PlasmaFrame(PlasmaState& state);
