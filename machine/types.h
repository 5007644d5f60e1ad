// Small types shared by the whole program: palettes, the screen geometry, the program's way out.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>

// One palette: 256 entries of red, green and blue, each 0..63.
using Palette = std::array<uint8_t, 768>;

// The 320x200 256-colour screen and its off-screen copies.
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kScreenBytes = kScreenWidth * kScreenHeight;

// The 80x25 text screen of text mode 3.
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kTextCells = kTextColumns * kTextRows;

// A 6-bit DAC component (0..63) as the 8-bit intensity it stands for: c << 2 with the top bits
// repeated below, so that 0 stays 0 and 63 becomes 255.
constexpr uint8_t Dac6To8(uint8_t c) { return uint8_t((c << 2) | (c >> 4)); }

// Thrown to end the program: every ending unwinds to main with its exit code.
struct ProgramExit {
  int code;
};
