// The credits star field: the stars' 16-bit erase rule and bounds, the lines and their frames.
#include "scenes/effects/credits.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "machine/cpu.h"
#include "runtime/bios.h"
#include "scenes/scenes.h"
#include "tests/testing.h"

namespace {

// Every line the table describes by its role keeps its character count, and only characters
// the font is known for.
TEST(CreditsTable, InventedLinesKeepTheirLengths) {
  const std::array<std::pair<int, size_t>, 5> kRoles = {{{5, 20}, {7, 21}, {8, 33}, {13, 37}, {15, 29}}};
  for (auto [index, length] : kRoles) {
    EXPECT_EQ(kCreditEvents[index].text.size(), length) << kCreditEvents[index].text;
  }
  for (const CreditEvent& event : kCreditEvents)
    for (char ch : event.text)
      EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                  std::string_view(" ,:!-.").find(ch) != std::string_view::npos)
          << event.text;
  EXPECT_EQ(kCreditEvents[15].text.back(), '!');
}

// The palette's grey ramp for the stars and the two pale text colours.
TEST(CreditsTable, PaletteRampAndTextColours) {
  struct Case {
    int entry;
    uint8_t r, g, b;
  };
  const Case kCases[] = {{0, 0, 0, 0},     {1, 2, 2, 2},     {15, 30, 30, 30}, {16, 33, 33, 33},
                         {31, 63, 63, 63}, {32, 63, 51, 51}, {33, 63, 63, 51}};
  for (const Case& c : kCases) {
    EXPECT_EQ(CreditsPalette[3 * c.entry], c.r) << c.entry;
    EXPECT_EQ(CreditsPalette[3 * c.entry + 1], c.g) << c.entry;
    EXPECT_EQ(CreditsPalette[3 * c.entry + 2], c.b) << c.entry;
  }
}

uint8_t Pixel(int x, int y) { return PeekVideo(uint16_t(y * 320 + x)); }
void SetPixel(int x, int y, uint8_t v) { PokeVideo(uint16_t(y * 320 + x), v); }

// Mode 13h with every star parked at the centre at rest, star 0 as given.
void OneStar(int16_t x, int16_t y, int16_t z) {
  BiosSetVideoMode(0x13);
  for (int i = 0; i < kCreditStarCount; ++i) {
    creditStars[i] = {0, 0, 200};
    creditSpeeds[i] = 0;
  }
  creditStars[0] = {x, y, z};
}

// A star is drawn only strictly inside the screen: a new position on column 0 or 320, row 0
// or 200 resets it (its z starts again at 200..299) and draws nothing.
TEST(CreditStars, ResetOnColumnZeroOrRowZero) {
  struct Case {
    int16_t x, y, z;
    int column, row;
    bool reset;
  };
  const Case kCases[] = {
      {-50, 0, 640, 0, 100, true},   {-50, 0, 636, 1, 100, false},  {40, 0, 800, 320, 100, true},
      {40, 0, 795, 319, 100, false}, {0, -50, 400, 160, 0, true},   {0, -50, 396, 160, 1, false},
      {0, 40, 500, 160, 200, true},  {0, 33, 600, 160, 199, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "star (" << c.x << ", " << c.y << ", " << c.z << ")");
    TestPc t;
    OneStar(c.x, c.y, c.z);
    StepStars();
    const CreditStar& star = creditStars[0];
    if (c.reset) {
      EXPECT_GE(star.z, 200);
      EXPECT_LT(star.z, 300);
      if (c.column < 320 && c.row < 200) {
        EXPECT_EQ(Pixel(c.column, c.row), 0);
      }
    } else {
      EXPECT_EQ(star.z, c.z);
      EXPECT_EQ(Pixel(c.column, c.row), uint8_t(c.z / 150 + 6));
    }
  }
}

// The erase computes x*z and y*z in 16 bits that wrap: a far-out star erases where the wrapped
// product points. Text (above 31) is spared by the erase but not by a reset, and the erase
// takes its offset in the 64 KB window, so a position left of the screen lands on the row above.
TEST(CreditStars, EraseFollowsTheSixteenBitRule) {
  struct Case {
    const char* what;
    int16_t x, y, z;
    int column, row;  // the pixel set beforehand
    uint8_t before, after;
  };
  const Case kCases[] = {
      {"star pixel under a star at rest is erased and redrawn", 10, 0, 400, 180, 100, 20, 8},
      {"text under a star at rest is kept and not drawn over", 10, 0, 400, 180, 100, 33, 33},
      {"wrapped product: 49 * 20000 erases at column 145", 49, 0, 20000, 145, 100, 20, 0},
      {"the reset of a wrapped star clears text there", 49, 0, 20000, 145, 100, 33, 0},
      {"column -3 of row 2 is offset 637: column 317 of row 1", -50, -30, 652, 317, 1, 20, 0},
      {"but text there stays", -50, -30, 652, 317, 1, 33, 33},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TestPc t;
    OneStar(c.x, c.y, c.z);
    SetPixel(c.column, c.row, c.before);
    StepStars();
    EXPECT_EQ(Pixel(c.column, c.row), c.after);
  }
}

// A star speeds up with its z, fastest near the axes, not at all in the far corners.
TEST(CreditStars, SpeedFromPlaceAndDepth) {
  struct Case {
    int16_t x, y, z;
    uint16_t speed;
  };
  const Case kCases[] = {{0, 10, 1500, 50}, {20, 30, 600, 16}, {-50, -50, 300, 0}, {49, 49, 300, 2}};
  for (const Case& c : kCases) {
    TestPc t;
    OneStar(c.x, c.y, c.z);
    StepStars();
    EXPECT_EQ(creditSpeeds[0], c.speed) << c.x << ", " << c.y << ", " << c.z;
  }
}

// A line waits one retrace and steps the stars, then draws only the set bits of each glyph,
// its first character 8 pixels right of x.
TEST(CreditLine, StartsEightPixelsRightOfXAfterOneStarFrame) {
  TestPc t;
  OneStar(0, 0, 200);
  creditFont = BiosGetFontAddress(0x01);
  SetPixel(18, 50, 20);  // under the first glyph's top-left corner
  const uint64_t frames = t.pc.framesDisplayed;
  DrawCreditLine(10, 50, "A1:", 33);
  EXPECT_EQ(t.pc.framesDisplayed, frames + 1);
  EXPECT_EQ(Pixel(160, 100), 7) << "the stars were not stepped";
  int lit = 0;
  for (int y = 50; y < 58; ++y)
    for (int x = 0; x < 320; ++x) {
      const int j = (x - 10) / 8;  // character j starts at column 10 + 8j
      const bool inText = x >= 18 && x < 18 + 3 * 8;
      bool bit = false;
      if (inText) {
        const uint8_t code = uint8_t("A1:"[j - 1]);
        bit = (creditFont[8 * code + (y - 50)] >> (7 - (x - 10 - 8 * j))) & 1;
      }
      const uint8_t want = bit ? 33 : (x == 18 && y == 50 ? 20 : 0);
      EXPECT_EQ(Pixel(x, y), want) << "(" << x << ", " << y << ")";
      lit += bit;
    }
  EXPECT_GT(lit, 20) << "the font draws nothing";
}

// The lines of the table with the frames on which they are first shown and last shown.
struct ShownLine {
  const CreditEvent* event;
  size_t first, last;  // frame indices within the scene
};

// Frame k of the scene shows what was drawn after its k-th retrace wait: the events of frame t
// follow wait t - 1 plus one wait for each line of the frames before t.
std::vector<ShownLine> LineFrames() {
  std::vector<ShownLine> lines;
  auto waitsBefore = [](int t) {
    size_t w = size_t(t - 1);
    for (const CreditEvent& e : kCreditEvents)
      if (e.frame < t && !e.text.empty()) ++w;
    return w;
  };
  for (size_t i = 0; i < kCreditEvents.size(); ++i) {
    const CreditEvent& e = kCreditEvents[i];
    if (e.text.empty()) continue;
    size_t j = 0;
    for (size_t k = 0; k <= i; ++k)
      if (kCreditEvents[k].frame == e.frame && !kCreditEvents[k].text.empty()) ++j;
    size_t last = 511;
    for (const CreditEvent& c : kCreditEvents)
      if (c.text.empty() && c.frame > e.frame) {
        last = waitsBefore(c.frame) - 1;
        break;
      }
    lines.push_back({&e, waitsBefore(e.frame) + j, last});
  }
  return lines;
}

// The screen pixels a line lights with the BIOS font.
std::vector<int> Glyphs(const CreditEvent& e, const uint8_t* font) {
  std::vector<int> at;
  for (size_t j = 1; j <= e.text.size(); ++j)
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if ((font[8 * uint8_t(e.text[j - 1]) + r] >> (7 - c)) & 1) at.push_back((e.y + r) * 320 + e.x + 8 * int(j) + c);
  return at;
}

// The whole scene, frame by frame: 499 frames and one more for each of the 13 lines; each line
// appears on its frame and stays whole (in colour 33) until the next clear, nothing else is in
// colour 33, stars are grey (7..31) and a text pixel only ever turns black, never into a star.
TEST(CreditsScene, LinesAtTheirFramesOverTheStars) {
  TestPc t;
  const size_t base = t.frames.size();
  CreditsScene();
  ASSERT_EQ(t.frames.size() - base, 512u);
  const uint8_t* font = BiosGetFontAddress(0x01);
  const std::vector<ShownLine> lines = LineFrames();
  std::vector<std::vector<int>> glyphs;
  for (const ShownLine& l : lines) glyphs.push_back(Glyphs(*l.event, font));

  for (size_t k = 0; k < 512; ++k) {
    SCOPED_TRACE(testing::Message() << "scene frame " << k);
    const CapturedFrame& f = t.frames[base + k];
    int text = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const uint8_t p = f.Pixel(x, y);
        ASSERT_TRUE(p == 0 || p == 33 || (p >= 7 && p <= 31)) << int(p) << " at " << x << ", " << y;
        text += p == 33;
        if (k > 0 && t.frames[base + k - 1].Pixel(x, y) == 33 && p != 33) {
          ASSERT_EQ(p, 0) << "a star covers text at " << x << ", " << y;
        }
      }
    // Lines share places (the third pair is drawn where the first group was), so the lines on
    // screen are checked as one mask.
    std::vector<bool> mask(kScreenBytes, false);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (k < lines[i].first || k > lines[i].last) continue;
      int lit = 0;
      for (int at : glyphs[i]) {
        lit += f.Pixel(at % 320, at / 320) == 33;
        mask[at] = true;
      }
      EXPECT_GE(lit * 100, int(glyphs[i].size()) * 97) << lines[i].event->text;
    }
    int inMask = 0;
    for (int at = 0; at < kScreenBytes; ++at) inMask += mask[at] && f.Pixel(at % 320, at / 320) == 33;
    EXPECT_EQ(text, inMask) << "colour 33 outside the lines on screen";
    // The frames of a clear show nothing at all: stars and text blanked alike.
    if (k == 103 || k == 279 || k == 331) {
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(f.Pixel(x, y), 0);
    }
  }
  for (int i = 0; i < 768; ++i) EXPECT_EQ(t.frames.back().dac[i], CreditsPalette[i]) << i;
  // Paced by the retrace: 512 frames at 70 Hz.
  EXPECT_NEAR(double(t.pc.Now()) / 1e9, 512 / 70.086, 0.02);
}

// The text groups as the viewer sees them: the frames of each group's first line and of the
// clears, from the table.
TEST(CreditsScene, GroupsFollowTheEventTable) {
  const std::vector<ShownLine> lines = LineFrames();
  struct Case {
    std::string_view text;
    size_t first, last;
  };
  const Case kCases[] = {
      {"WE IN ZAQ WANT TO THANK THE FOLLOWING", 1, 102},
      {"SPECIFIC ORDER: ", 4, 102},
      {"FOR SOME HELP ON THE SOUND SYSTEM", 155, 278},
      {"FOR RELEASING THEIR SOURCE CODE", 219, 278},
      {"GREETINGS GOES TO:", 300, 330},
      {"SEE YOU ALL AT SKUMRING 1996!", 352, 511},
  };
  for (const Case& c : kCases) {
    bool found = false;
    for (const ShownLine& l : lines)
      if (l.event->text == c.text) {
        found = true;
        EXPECT_EQ(l.first, c.first) << c.text;
        EXPECT_EQ(l.last, c.last) << c.text;
      }
    EXPECT_TRUE(found) << c.text;
  }
}

}  // namespace
