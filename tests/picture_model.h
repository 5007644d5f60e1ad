// Test support for the picture scenes: pictures as the kit decodes them, and a model screen.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "machine/palette.h"
#include "machine/screen.h"
#include "runtime/gfxkit.h"
#include "assets/pictures.h"

// A picture as the kit decodes it: its 64000 pixels and its palette.
struct Decoded {
  std::vector<uint8_t> pixels;
  Palette palette;
};

inline Decoded Decode(const EmbeddedPicture& picture) {
  Decoded d;
  EXPECT_EQ(LoadPcxImage(picture.data, picture.length, d.palette), 0) << picture.name;
  d.pixels.assign(HiddenPage(), HiddenPage() + kScreenBytes);
  return d;
}

// A model of the 320x200 screen, one byte per pixel.
using Screen = std::vector<uint8_t>;

// Copies the rectangle (x1, y1)-(x2, y2) of a picture onto a model screen at (x, y), keeping
// only what lands on the screen.
inline void Place(Screen& screen, const Decoded& from, int x1, int y1, int x2, int y2, int x, int y) {
  for (int r = y1; r <= y2; ++r)
    for (int c = x1; c <= x2; ++c) {
      const int sx = x + c - x1, sy = y + r - y1;
      if (sx >= 0 && sx < 320 && sy >= 0 && sy < 200) screen[sy * 320 + sx] = from.pixels[r * 320 + c];
    }
}
