// The program's icon as the window shows it (title bar, task switcher, dock): the icon the
// package installs, drawn by the picture generator at one size and embedded in the program.
#pragma once

#include <cstdint>

// Its side in pixels.
constexpr int kWindowIconSize = 64;
// Its pixels: 8-bit red, green, blue and alpha (not premultiplied), row by row.
extern const uint8_t kWindowIconRgba[kWindowIconSize * kWindowIconSize * 4];
