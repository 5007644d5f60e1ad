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

// Thrown to end the program: every ending unwinds to main with its exit code.
struct ProgramExit {
  int code;
};
