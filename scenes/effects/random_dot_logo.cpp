// The random-dot logo: a speckle of grey dots, then the letters Z A Q growing out of random dots.
#include "scenes/effects/random_dot_logo.h"

#include "machine/screen.h"
#include "runtime/gfxkit.h"
#include "runtime/random.h"
#include "runtime/video_routines.h"
#include "scenes/scenes.h"

// The letters as unions of rectangles (exclusive bounds), inside columns 31..89, 121..189
// and 221..289 and rows 56..129 each.
const std::array<LogoLetter, 3> kLogoLetters{{
    {39,
     150,
     150,
     {
         {30, 90, 55, 68},  // Z: top bar, columns 31..89, rows 56..67
         {71, 90, 67, 78},  // the diagonal, from the top right...
         {60, 79, 77, 88},
         {49, 68, 87, 98},
         {38, 57, 97, 108},
         {30, 46, 107, 118},  // ...to the bottom left
         {30, 90, 117, 130},  // bottom bar, rows 118..129
     }},
    {31,
     kScreenWidth,
     150,
     {
         {132, 178, 55, 68},  // A: the top, columns 133..177
         {126, 141, 61, 68},  // its shoulders
         {169, 184, 61, 68},
         {120, 135, 67, 130},  // left leg, columns 121..134
         {175, 190, 67, 130},  // right leg, columns 176..189
         {134, 176, 91, 103},  // cross bar
     }},
    {32,
     kScreenWidth,
     150,
     {
         {230, 280, 55, 68},    // Q: the top, columns 231..279
         {220, 235, 65, 118},   // left side, columns 221..234
         {275, 290, 65, 110},   // right side, columns 276..289
         {230, 272, 111, 124},  // the bottom, rows 112..123
         {257, 269, 95, 106},   // the tail, from inside the ring...
         {265, 277, 103, 114},
         {273, 285, 111, 122},
         {279, 290, 119, 130},  // ...out past its lower right, rows 120..129
     }},
}};

bool InsideLetter(const LogoLetter& letter, int16_t x, int16_t y) {
  for (const LetterRect& r : letter.rects)
    if (r.left < x && x < r.right && r.top < y && y < r.bottom) return true;
  return false;
}

namespace {

// Iterations shown per display refresh in each phase.
constexpr int kSpeckleStepsPerFrame = 800;
constexpr int kLetterStepsPerFrame = 600;

// Draws one letter's candidate point if it lies in the letter; a rejected point still
// costs its two random numbers.
void GrowLetter(const LogoLetter& letter) {
  const int16_t x = int16_t(Random(letter.width));
  const int16_t y = int16_t(Random(letter.height));
  if (InsideLetter(letter, x, y)) {
    SetDrawColour(letter.colour);
    PutPixel(x, y);
  }
}

}  // namespace

void RandomDotLogoScene() {
  SetGraphicsMode();
  Randomize();

  // Speckle: dark grey dots, each followed by a black one somewhere else.
  for (int32_t i = 1; i <= 40000; ++i) {
    int16_t x = int16_t(Random(kScreenWidth));
    int16_t y = int16_t(Random(kScreenHeight));
    SetDrawColour(uint8_t(19 + Random(2)));
    PutPixel(x, y);
    x = int16_t(Random(kScreenWidth));
    y = int16_t(Random(kScreenHeight));
    SetDrawColour(0);
    PutPixel(x, y);
    if (i % kSpeckleStepsPerFrame == 0) PaceToDisplay();
  }

  // Letters: 511 x 512 / 2 steps, each an erasure and one candidate for every letter.
  int32_t steps = 0;
  for (int n = 1; n <= 511; ++n) {
    for (int k = 1; k <= n; ++k) {
      const int16_t x = int16_t(Random(kScreenWidth));
      const int16_t y = int16_t(Random(kScreenHeight));
      SetDrawColour(0);
      PutPixel(x, y);
      for (const LogoLetter& letter : kLogoLetters) GrowLetter(letter);
      if (++steps % kLetterStepsPerFrame == 0) PaceToDisplay();
    }
  }

  FadeToColour(63, 63, 63, 1);
}
