// The credits star field's state, tables and steps, for the scene and its tests.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "machine/palette.h"

// One star of the field: its place relative to the centre and its magnification.
struct CreditStar {
  int16_t x;  // -50..49
  int16_t y;  // -50..49
  int16_t z;  // 200..20000: the screen offset from the centre is x*z/200, y*z/200
};

constexpr int kCreditStarCount = 201;
// The text colour of every line.
constexpr uint8_t kCreditTextColour = 33;

// The stars, and their speeds (how much z grows this frame) beside them.
extern std::array<CreditStar, kCreditStarCount> creditStars;
extern std::array<uint16_t, kCreditStarCount> creditSpeeds;
// The 8x8 font the lines are drawn with, as the BIOS gives it.
extern const uint8_t* creditFont;

// The palette loaded into all 256 DAC entries: a grey ramp in 0..31 for the stars, 32 pale
// red, 33 pale yellow for the text.
extern const Palette CreditsPalette;

// What happens at a frame of the scene: a line of text, or (text empty) a cleared screen.
struct CreditEvent {
  int frame;
  int16_t x;
  int16_t y;
  std::string_view text;
};
extern const std::span<const CreditEvent> kCreditEvents;

// Erases star i's pixel if it lies strictly inside the screen, then gives it new random
// coordinates; its speed stays.
void ResetStar(int i);
// One frame of the star field: stars 0 to 200 erased, moved and drawn in order.
void StepStars();
// One star frame after a retrace, then the text in colour, its first character 8 pixels
// right of x.
void DrawCreditLine(int16_t x, int16_t y, std::string_view text, uint8_t colour);
