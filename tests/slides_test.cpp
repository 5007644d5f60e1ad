// The five photograph slides: what ends up on the screen, and that nothing shows before the fade.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/gfxkit.h"
#include "assets/pictures.h"
#include "scenes/scenes.h"
#include "tests/picture_model.h"
#include "tests/testing.h"

namespace {

// What video memory holds at the end of a slide, and the palette it fades in.
struct Expected {
  Screen screen;
  Palette palette;
};

struct SlideCase {
  const char* name;
  void (*scene)();
  std::function<Expected()> expected;
};

Expected Simple(const EmbeddedPicture& picture, int x1, int y1, int x2, int y2, int x, int y) {
  const Decoded d = Decode(picture);
  Expected e{Screen(kScreenBytes, 0), d.palette};
  Place(e.screen, d, x1, y1, x2, y2, x, y);
  return e;
}

const SlideCase kSlides[] = {
    {"CloseUpSlide", CloseUpSlide, [] { return Simple(CloseUpPicture, 0, 50, 290, 189, 0, 50); }},
    {"PortraitSlide", PortraitSlide,
     [] {
       Expected e = Simple(PortraitPicture, 0, 0, 318, 198, 1, -5);
       const Decoded seated = Decode(SeatedPicture);
       Place(e.screen, seated, 0, 179, 319, 199, 50, 177);
       e.palette = seated.palette;
       return e;
     }},
    {"CostumeSlide", CostumeSlide,
     [] {
       Expected e = Simple(CostumePicture, 0, 0, 318, 198, 0, 0);
       for (int y = 120; y <= 140; ++y)
         for (int x = 0; x < 320; ++x) e.screen[y * 320 + x] = 0;
       return e;
     }},
    {"SeatedSlide", SeatedSlide, [] { return Simple(SeatedPicture, 0, 0, 318, 180, 0, 0); }},
    {"StageSlide", StageSlide, [] { return Simple(StagePicture, 0, 0, 318, 185, 0, 0); }},
};

bool ShowsAnything(const CapturedFrame& f) {
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (f.Rgb(x, 2 * y) != 0) return true;
  return false;
}

// True when the slide's rectangles hold nothing but black.
bool Blank(const Expected& e) {
  for (uint8_t p : e.screen)
    if (p != 0) return false;
  return true;
}

// The frame's screen as the raster shows it (one byte per screen pixel).
Screen RasterScreen(const CapturedFrame& f) {
  Screen s(kScreenBytes);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) s[y * 320 + x] = f.Pixel(x, y);
  return s;
}

}  // namespace

// Each slide leaves its rectangle (or rectangles) in place and black everywhere else, with
// entries 1..255 at the picture's palette and entry 0 black; it takes about 4 s.
TEST(Slides, EndWithTheirPictureFadedIn) {
  for (const SlideCase& slide : kSlides) {
    SCOPED_TRACE(slide.name);
    TestPc t;
    const Expected expected = slide.expected();
    const int64_t start = t.pc.Now();
    slide.scene();
    const double seconds = double(t.pc.Now() - start) / 1e9;
    EXPECT_GT(seconds, 3.8);
    EXPECT_LT(seconds, 4.0);

    int wrong = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (t.ScreenPixel(x, y) != expected.screen[y * 320 + x] && wrong++ < 5)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(t.Dac(0), 0u);
    for (int i = 1; i < 256; ++i)
      EXPECT_EQ(t.Dac(i), uint32_t(expected.palette[3 * i] << 16 | expected.palette[3 * i + 1] << 8 |
                                   expected.palette[3 * i + 2]))
          << "entry " << i;
    ASSERT_FALSE(t.frames.empty());
    if (Blank(expected)) continue;  // a picture not drawn yet has nothing to show
    EXPECT_TRUE(ShowsAnything(t.frames.back())) << "the picture never shows";
  }
}

// Nothing is visible until the picture is complete on the screen; from then on the colours only
// rise towards the palette, entry 0 stays black in every frame, and the rise takes the 67-tick
// fade (more than 3.5 s of frames).
TEST(Slides, StayBlackUntilTheirFade) {
  for (const SlideCase& slide : kSlides) {
    SCOPED_TRACE(slide.name);
    TestPc t;
    const Expected expected = slide.expected();
    slide.scene();
    ASSERT_FALSE(t.frames.empty());
    const Screen final = RasterScreen(t.frames.back());
    EXPECT_EQ(final, expected.screen);

    size_t firstVisible = t.frames.size();
    std::vector<uint8_t> previous(768, 0);
    for (size_t n = 0; n < t.frames.size(); ++n) {
      const CapturedFrame& f = t.frames[n];
      ASSERT_EQ(f.dac[0] | f.dac[1] | f.dac[2], 0) << "colour 0 changed in frame " << n;
      if (!ShowsAnything(f)) continue;
      if (firstVisible == t.frames.size()) firstVisible = n;
      ASSERT_EQ(RasterScreen(f), final) << "frame " << n << " shows an unfinished picture";
      for (int k = 3; k < 768; ++k) {
        ASSERT_LE(f.dac[k], expected.palette[k]) << "frame " << n << " component " << k;
        ASSERT_GE(f.dac[k], previous[k]) << "frame " << n << " component " << k;
      }
      previous = f.dac;
    }
    if (Blank(expected)) continue;
    ASSERT_LT(firstVisible, t.frames.size()) << "the picture never shows";
    const double visibleSeconds = double(t.frames.back().timeNs - t.frames[firstVisible].timeNs) / 1e9;
    EXPECT_GT(visibleSeconds, 3.5);
  }
}

// The portrait lies at (1, -5): its rows 0..4 land nowhere (not at the bottom of the screen,
// not in the video memory past the screen), and the band drawn at x = 50 keeps its first
// 270 columns without wrapping onto the next row's left.
TEST(Slides, PortraitClipsAtTheTopAndTheRightEdge) {
  TestPc t;
  const Decoded portrait = Decode(PortraitPicture);
  const Decoded seated = Decode(SeatedPicture);
  PortraitSlide();
  for (int y = 0; y < 200; ++y) {
    EXPECT_EQ(t.ScreenPixel(0, y), 0) << "column 0, row " << y;
    for (int x = 1; x < 320; ++x) {
      const bool inBand = y >= 177 && y <= 197 && x >= 50;
      uint8_t want = 0;
      if (inBand) want = seated.pixels[(y + 2) * 320 + (x - 50)];
      else if (y <= 193) want = portrait.pixels[(y + 5) * 320 + (x - 1)];
      ASSERT_EQ(t.ScreenPixel(x, y), want) << "(" << x << ", " << y << ")";
    }
  }
  for (int offset = kScreenBytes; offset < 65536; ++offset)
    ASSERT_EQ(t.pc.vga.ChainedByte(uint16_t(offset)), 0) << "past the screen at " << offset;
  // The portrait's pixels are shown on the seated picture's grey ramp.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(t.Dac(i), uint32_t((i >> 2) * 0x010101)) << "entry " << i;
}
