// The logo build-up: the logo in the default blue and red, the gravestone in the sheet's
// colours, the white flash, and the stamped stone emerging with entries 65..255 left white.
#include <vector>

#include <gtest/gtest.h>

#include "runtime/bios.h"
#include "runtime/gfxkit.h"
#include "assets/pictures.h"
#include "scenes/scenes.h"
#include "tests/picture_model.h"
#include "tests/testing.h"

namespace {

// A black screen with the rectangle (x1, y1)-(x2, y2) of a picture at (x, y), clipped.
Screen Placed(const Decoded& from, int x1, int y1, int x2, int y2, int x, int y) {
  Screen screen(kScreenBytes, 0);
  Place(screen, from, x1, y1, x2, y2, x, y);
  return screen;
}

Screen RasterScreen(const CapturedFrame& f) {
  Screen s(kScreenBytes);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) s[y * 320 + x] = f.Pixel(x, y);
  return s;
}

uint32_t Entry(const std::vector<uint8_t>& dac, int i) {
  return uint32_t(dac[3 * i] << 16 | dac[3 * i + 1] << 8 | dac[3 * i + 2]);
}
uint32_t Entry(const Palette& p, int i) { return uint32_t(p[3 * i] << 16 | p[3 * i + 1] << 8 | p[3 * i + 2]); }

constexpr uint32_t kWhite = 0x3F3F3F;

// One run of the scene, with the pictures it is made of and the screens it goes through.
class LogoBuildUpRun : public ::testing::Test {
 protected:
  void SetUp() override {
    sheet = Decode(LogoSheet);
    stamp = Decode(StampPicture);
    logo = Placed(sheet, 5, 55, 150, 148, 100, 50);
    stone = Placed(sheet, 160, 0, 319, 125, 90, 50);
    stamped = Placed(stamp, 0, 0, 239, 199, 77, 42);
    const int64_t start = t.pc.Now();
    LogoBuildUp();
    seconds = double(t.pc.Now() - start) / 1e9;
    ASSERT_FALSE(t.frames.empty());
  }
  // The frames whose raster is the given screen.
  std::vector<const CapturedFrame*> Showing(const Screen& screen) const {
    std::vector<const CapturedFrame*> found;
    for (const CapturedFrame& f : t.frames)
      if (RasterScreen(f) == screen) found.push_back(&f);
    return found;
  }

  TestPc t;
  Decoded sheet, stamp;
  Screen logo, stone, stamped;
  double seconds = 0;
};

}  // namespace

// The logo pops up at once for about 600 ms in the default palette's blue and red: the scene
// never sets entries 1 and 4 before the white flash.
TEST_F(LogoBuildUpRun, LogoShowsInTheDefaultBlueAndRed) {
  const Palette& defaults = BiosDefaultPalette13();
  const auto shown = Showing(logo);
  EXPECT_GE(shown.size(), 35u);  // 600 ms at 70 Hz
  bool blue = false, red = false;
  for (const CapturedFrame* f : shown) {
    EXPECT_EQ(Entry(f->dac, 1), 0x00002Au);
    EXPECT_EQ(Entry(f->dac, 4), 0x2A0000u);
    for (int i = 10; i <= 100; ++i) EXPECT_EQ(Entry(f->dac, i), Entry(sheet.palette, i)) << "entry " << i;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        blue |= f->Pixel(x, y) == 1 && f->Rgb(x, 2 * y) == 0x00002A;
        red |= f->Pixel(x, y) == 4 && f->Rgb(x, 2 * y) == 0x2A0000;
      }
  }
  EXPECT_TRUE(blue && red) << "the logo shows no default blue and red";
  for (const CapturedFrame& f : t.frames) {
    if (Entry(f.dac, 0) == kWhite) break;  // the flash sets every entry
    ASSERT_EQ(Entry(f.dac, 1), Entry(defaults, 1)) << "frame " << f.number;
    ASSERT_EQ(Entry(f.dac, 4), Entry(defaults, 4)) << "frame " << f.number;
    ASSERT_EQ(Entry(f.dac, 8), Entry(defaults, 8)) << "frame " << f.number;
  }
}

// The gravestone is grabbed from the sheet before the stamp is decoded and is shown in the
// sheet's colours for about 600 ms.
TEST_F(LogoBuildUpRun, GravestoneComesFromTheSheetInItsColours) {
  size_t shown = 0;
  for (const CapturedFrame* f : Showing(stone)) {
    if (Entry(f->dac, 0) == kWhite) continue;  // the white flash comes over it
    ++shown;
    for (int i = 10; i <= 100; ++i) ASSERT_EQ(Entry(f->dac, i), Entry(sheet.palette, i)) << "entry " << i;
    EXPECT_EQ(Entry(f->dac, 8), 0x151515u);
  }
  EXPECT_GE(shown, 35u);  // 600 ms at 70 Hz
}

// After the white flash the cleared screen is white, stamped stone and all, until the last fade
// darkens entry 0; at the end entries 0..64 hold the stamp's colours and 65..255 are still white.
TEST_F(LogoBuildUpRun, WhiteFlashThenTheStampEmerges) {
  // From the gravestone on the screen is never empty: it is cleared only under white.
  bool stoneShown = false;
  for (const CapturedFrame& f : t.frames) {
    const Screen s = RasterScreen(f);
    stoneShown |= s == stone;
    if (stoneShown) {
      ASSERT_TRUE(s == stone || s == stamped) << "frame " << f.number;
    }
  }
  ASSERT_TRUE(stoneShown);
  const auto white = Showing(stamped);
  ASSERT_FALSE(white.empty());
  const CapturedFrame* first = white.front();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Entry(first->dac, i), kWhite) << "entry " << i;
  EXPECT_EQ(RasterScreen(t.frames.back()), stamped);
  for (int i = 0; i <= 64; ++i) EXPECT_EQ(t.Dac(i), Entry(stamp.palette, i)) << "entry " << i;
  for (int i = 65; i < 256; ++i) EXPECT_EQ(t.Dac(i), kWhite) << "entry " << i;
  EXPECT_EQ(t.frames.back().Rgb(0, 0), 0u) << "the background never turned black";
  // The emerging takes the 15-tick fade: a good 0.8 s from white to the last colours.
  size_t lastWhite = 0;
  for (size_t n = 0; n < t.frames.size(); ++n)
    if (Entry(t.frames[n].dac, 0) == kWhite) lastWhite = n;
  size_t settled = t.frames.size() - 1;
  while (settled > 0 && t.frames[settled - 1].dac == t.frames.back().dac) --settled;
  EXPECT_GT(double(t.frames[settled].timeNs - t.frames[lastWhite].timeNs) / 1e9, 0.75);
}

// The stamped stone is cut at the bottom edge after 158 of its 200 rows; nothing of the rest
// wraps anywhere in video memory. The whole scene takes about 5.4 s.
TEST_F(LogoBuildUpRun, StampedStoneIsCutAfter158Rows) {
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool inside = x >= 77 && x <= 316 && y >= 42;
      const uint8_t want = inside ? stamp.pixels[(y - 42) * 320 + (x - 77)] : 0;
      ASSERT_EQ(t.ScreenPixel(x, y), want) << "(" << x << ", " << y << ")";
    }
  for (int offset = kScreenBytes; offset < 65536; ++offset)
    ASSERT_EQ(t.pc.vga.ChainedByte(uint16_t(offset)), 0) << "past the screen at " << offset;
  EXPECT_GT(seconds, 5.3);
  EXPECT_LT(seconds, 5.6);
}
