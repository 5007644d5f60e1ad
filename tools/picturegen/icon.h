// The program's icon: the group's logo, the letters Z A Q in red, white and blue as the
// random-dot logo draws them, set side by side on a black rounded tile, at any size.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The sizes the icon is drawn in, as the desktop's icon theme looks for them.
constexpr std::array<int, 6> kIconSizes = {16, 32, 48, 64, 128, 256};

// One rectangle of a logo letter in the random-dot logo's screen coordinates, with
// exclusive bounds: pixel (x, y) belongs to it when left < x < right and top < y < bottom.
struct IconLetterRect {
  int left, right, top, bottom;
};

// One letter of the logo: its colour (8-bit red, green, blue) and its rectangles.
struct IconLetter {
  std::array<uint8_t, 3> rgb;
  std::vector<IconLetterRect> rects;
};

// Z, A and Q: the random-dot logo's rectangles, in the colours the mode's default palette
// gives its entries 39, 31 and 32.
const std::array<IconLetter, 3>& IconLetters();

// A square picture of size x size pixels, 8-bit red, green, blue and alpha (not
// premultiplied) per pixel, row by row.
struct Icon {
  int size = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size + x) * 4]; }
};

// Draws the icon at the size, which is a multiple of 16 so that the letters' slots fall on
// whole pixels at every size.
Icon DrawIcon(int size);

// Writes the icon as a true-colour PNG with alpha; false when the file cannot be written.
bool WriteIconPng(const Icon& icon, const std::string& path);
