// The random-dot logo's letters, for the scene and its tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// An axis-aligned rectangle with exclusive bounds: (x, y) lies inside when
// left < x < right and top < y < bottom.
struct LetterRect {
  int16_t left, right, top, bottom;
};

// One letter of the logo: its colour, the area its candidate points come from
// (0..width-1, 0..height-1 from the top-left corner) and the rectangles that make its shape.
struct LogoLetter {
  uint8_t colour;
  uint16_t width;
  uint16_t height;
  std::vector<LetterRect> rects;
};

// Z in red, A in white, Q in blue.
extern const std::array<LogoLetter, 3> kLogoLetters;

// True when (x, y) lies inside any of the letter's rectangles.
bool InsideLetter(const LogoLetter& letter, int16_t x, int16_t y);
