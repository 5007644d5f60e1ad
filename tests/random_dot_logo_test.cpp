// The random-dot logo: the letters' exclusive bounds and areas, the order of the random numbers,
// the pacing of its two phases and the white end.
#include "scenes/effects/random_dot_logo.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/bios.h"
#include "runtime/random.h"
#include "scenes/scenes.h"
#include "tests/testing.h"

namespace {

TEST(LogoLetter, BoundsAreExclusiveOnAllFourSides) {
  const LogoLetter letter{1, 20, 20, {{2, 6, 3, 8}}};
  struct Case {
    int16_t x, y;
    bool inside;
  } cases[] = {
      {3, 4, true},  {5, 7, true},  {2, 4, false}, {6, 4, false},
      {4, 3, false}, {4, 8, false}, {1, 4, false}, {4, 9, false},
  };
  for (const Case& c : cases) EXPECT_EQ(InsideLetter(letter, c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(LogoLetter, EachLetterSpansItsAreaInsideItsCandidateRange) {
  struct Area {
    uint8_t colour;
    uint16_t width, height;
    int left, right, top, bottom;  // inclusive
  } areas[] = {
      {39, 150, 150, 31, 89, 56, 129},
      {31, 320, 150, 121, 189, 56, 129},
      {32, 320, 150, 221, 289, 56, 129},
  };
  for (int k = 0; k < 3; ++k) {
    const LogoLetter& letter = kLogoLetters[k];
    const Area& area = areas[k];
    EXPECT_EQ(letter.colour, area.colour);
    EXPECT_EQ(letter.width, area.width);
    EXPECT_EQ(letter.height, area.height);
    // The smallest box around the points the letter accepts, over the whole screen.
    int left = 320, right = -1, top = 200, bottom = -1, points = 0;
    for (int16_t y = 0; y < 200; ++y)
      for (int16_t x = 0; x < 320; ++x)
        if (InsideLetter(letter, x, y)) {
          left = std::min<int>(left, x), right = std::max<int>(right, x);
          top = std::min<int>(top, y), bottom = std::max<int>(bottom, y);
          ++points;
        }
    EXPECT_EQ(left, area.left) << k;
    EXPECT_EQ(right, area.right) << k;
    EXPECT_EQ(top, area.top) << k;
    EXPECT_EQ(bottom, area.bottom) << k;
    EXPECT_LT(right, letter.width);
    EXPECT_LT(bottom, letter.height);
    EXPECT_GT(points, 1500) << k;  // a letter, not a hairline
  }
}

TEST(RandomDotLogoScene, SpeckleThenLettersFromRandomDotsThenWhite) {
  // The seed the scene takes from the clock at the start of a run.
  uint32_t seed;
  {
    TestPc fresh;
    Randomize();
    seed = fresh.pc.randSeed;
  }

  TestPc pc;
  const size_t heapBefore = pc.pc.heap.used;
  RandomDotLogoScene();
  EXPECT_EQ(pc.pc.heap.used, heapBefore);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(pc.pc.vga.dac.entries[i], 63) << i;

  // The screen is what the random numbers give in their stated order.
  std::vector<uint8_t> expected(kScreenBytes, 0);
  pc.pc.randSeed = seed;
  auto put = [&](int x, int y, uint8_t colour) {
    ASSERT_TRUE(x >= 0 && x < 320 && y >= 0 && y < 200);
    expected[y * 320 + x] = colour;
  };
  for (int i = 0; i < 40000; ++i) {
    int x = Random(320), y = Random(200);
    put(x, y, uint8_t(19 + Random(2)));
    x = Random(320), y = Random(200);
    put(x, y, 0);
  }
  for (int n = 1; n <= 511; ++n)
    for (int k = 1; k <= n; ++k) {
      int x = Random(320), y = Random(200);
      put(x, y, 0);
      for (const LogoLetter& letter : kLogoLetters) {
        x = Random(letter.width), y = Random(letter.height);
        if (InsideLetter(letter, int16_t(x), int16_t(y))) put(x, y, letter.colour);
      }
    }
  int mismatches = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) mismatches += pc.ScreenPixel(x, y) != expected[y * 320 + x];
  EXPECT_EQ(mismatches, 0);

  // Letter colours only inside their letters, the first letter denser; the speckle thinned out.
  int lit[3] = {0, 0, 0}, area[3] = {0, 0, 0}, speckle = 0;
  for (int16_t y = 0; y < 200; ++y)
    for (int16_t x = 0; x < 320; ++x) {
      const uint8_t v = pc.ScreenPixel(x, y);
      for (int k = 0; k < 3; ++k) {
        const bool inside = InsideLetter(kLogoLetters[k], x, y);
        area[k] += inside;
        if (v == kLogoLetters[k].colour) {
          EXPECT_TRUE(inside) << k << ": " << x << "," << y;
          ++lit[k];
        }
      }
      speckle += v == 19 || v == 20;
    }
  for (int k = 0; k < 3; ++k) EXPECT_GT(lit[k], area[k] / 3) << k;
  EXPECT_GT(double(lit[0]) / area[0], double(lit[1]) / area[1]);
  EXPECT_GT(speckle, 0);
  EXPECT_LT(speckle, kScreenBytes / 10);

  // 800 speckle steps per displayed frame: 50 frames without letters, then 600 letter steps each.
  const Palette& bios = BiosDefaultPalette13();
  size_t paced = 0;
  while (paced < pc.frames.size() && std::equal(bios.begin(), bios.end(), pc.frames[paced].dac.begin())) ++paced;
  EXPECT_GE(paced, 50u + 218u);
  EXPECT_LE(paced, 50u + 218u + 8u);  // and the fade's first tick
  auto hasLetters = [](const CapturedFrame& f) {
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (f.Pixel(x, y) == 39 || f.Pixel(x, y) == 31 || f.Pixel(x, y) == 32) return true;
    return false;
  };
  EXPECT_FALSE(hasLetters(pc.frames[49]));
  EXPECT_TRUE(hasLetters(pc.frames[50]));
}

}  // namespace
