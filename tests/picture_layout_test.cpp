// The picture's place and factors in the window for each --scale and --aspect at a table of
// drawable sizes, the screenshot as seen, and the pixel aspect a screenshot records.
#include "hosts/common/picture_layout.h"

#include <array>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace picture_layout;

// The two rasters of the emulated screen: 320 x 200 scanned twice, and text mode.
const Source kGraphics = SourceOfRaster(320, 400);
const Source kText = SourceOfRaster(720, 400);
constexpr int kLargeSide = 8192;

TEST(PictureLayout, SourcesHoldTheScreensPixels) {
  EXPECT_EQ(kGraphics.contentWidth, 320);
  EXPECT_EQ(kGraphics.contentHeight, 200);
  EXPECT_EQ(kText.contentWidth, 720);
  EXPECT_EQ(kText.contentHeight, 400);
}

TEST(PictureLayout, EachModePlacesAndScalesThePictureAsItSays) {
  struct Case {
    const char* what;
    const Source& source;
    int width, height;  // the drawable's pixels
    ScaleMode mode;
    Aspect aspect;
    int maxSide;
    Layout expected;
  };
  const ScaleMode sharp = ScaleMode::kSharp, integer = ScaleMode::kInteger, stretch = ScaleMode::kStretch;
  const Aspect four = Aspect::k4By3, square = Aspect::kSquare;
  const Case cases[] = {
      // Sharp: the largest 4:3 picture, the raster blown up to at least its size first.
      {"sharp, 1080 lines", kGraphics, 1920, 1080, sharp, four, kLargeSide, {{240, 0, 1440, 1080}, 5, 3, true}},
      {"sharp, 1600x1200", kGraphics, 1600, 1200, sharp, four, kLargeSide, {{0, 0, 1600, 1200}, 5, 3, true}},
      {"sharp, a 960x720 window's high-DPI drawable",
       kGraphics,
       1920,
       1440,
       sharp,
       four,
       kLargeSide,
       {{0, 0, 1920, 1440}, 6, 4, true}},
      {"sharp, text", kText, 1920, 1080, sharp, four, kLargeSide, {{240, 0, 1440, 1080}, 2, 3, true}},
      {"sharp, held under the largest texture",
       kGraphics,
       3840,
       2160,
       sharp,
       four,
       2048,
       {{480, 0, 2880, 2160}, 6, 5, true}},
      // Integer: whole factors of the screen's pixels as near 4:3 as they come, as tall as fits.
      {"integer, 5x6 exactly 4:3", kGraphics, 1600, 1200, integer, four, kLargeSide, {{0, 0, 1600, 1200}, 5, 6, false}},
      {"integer, 1080 lines", kGraphics, 1920, 1080, integer, four, kLargeSide, {{320, 40, 1280, 1000}, 4, 5, false}},
      {"integer, 2160 lines", kGraphics, 3840, 2160, integer, four, kLargeSide, {{640, 80, 2560, 2000}, 8, 10, false}},
      {"integer, 1280x960", kGraphics, 1280, 960, integer, four, kLargeSide, {{160, 80, 960, 800}, 3, 4, false}},
      {"integer, 640x480", kGraphics, 640, 480, integer, four, kLargeSide, {{0, 40, 640, 400}, 2, 2, false}},
      {"integer, the smallest window",
       kGraphics,
       320,
       240,
       integer,
       four,
       kLargeSide,
       {{0, 20, 320, 200}, 1, 1, false}},
      // Too narrow for the tallest: the tallest whose factor across fits and still keeps the shape.
      {"integer, narrow and tall",
       kGraphics,
       1000,
       1200,
       integer,
       four,
       kLargeSide,
       {{20, 200, 960, 800}, 3, 4, false}},
      {"integer, text on 1080 lines",
       kText,
       1920,
       1080,
       integer,
       four,
       kLargeSide,
       {{240, 140, 1440, 800}, 2, 2, false}},
      // Text mode does not fit a small window whole: sharp instead, shrinking smoothly.
      {"integer, text in 640x480", kText, 640, 480, integer, four, kLargeSide, {{0, 0, 640, 480}, 1, 2, true}},
      // Stretch: the whole drawable.
      {"stretch", kGraphics, 1920, 1080, stretch, four, kLargeSide, {{0, 0, 1920, 1080}, 6, 3, true}},
      {"stretch, square asked", kGraphics, 1000, 1000, stretch, square, kLargeSide, {{0, 0, 1000, 1000}, 4, 3, true}},
      // Square pixels: 320x200 as 16:10, 720x400 as 9:5.
      {"square sharp", kGraphics, 1920, 1080, sharp, square, kLargeSide, {{96, 0, 1728, 1080}, 6, 3, true}},
      {"square sharp, text", kText, 1920, 1080, sharp, square, kLargeSide, {{0, 7, 1920, 1066}, 3, 3, true}},
      {"square integer", kGraphics, 1920, 1080, integer, square, kLargeSide, {{160, 40, 1600, 1000}, 5, 5, false}},
      {"square integer, text", kText, 1920, 1080, integer, square, kLargeSide, {{240, 140, 1440, 800}, 2, 2, false}},
      {"no drawable", kGraphics, 0, 0, sharp, four, kLargeSide, {{0, 0, 0, 0}, 1, 1, true}},
  };
  for (const Case& c : cases) {
    const Layout l = PictureLayout(c.source, c.width, c.height, c.mode, c.aspect, c.maxSide);
    EXPECT_EQ(l.picture.x, c.expected.picture.x) << c.what;
    EXPECT_EQ(l.picture.y, c.expected.picture.y) << c.what;
    EXPECT_EQ(l.picture.w, c.expected.picture.w) << c.what;
    EXPECT_EQ(l.picture.h, c.expected.picture.h) << c.what;
    EXPECT_EQ(l.factorX, c.expected.factorX) << c.what;
    EXPECT_EQ(l.factorY, c.expected.factorY) << c.what;
    EXPECT_EQ(l.smooth, c.expected.smooth) << c.what;
  }
}

TEST(PictureLayout, ThePictureIsCentredInsideTheDrawableAtEverySize) {
  for (const Source* source : {&kGraphics, &kText})
    for (ScaleMode mode : {ScaleMode::kSharp, ScaleMode::kInteger, ScaleMode::kStretch})
      for (Aspect aspect : {Aspect::k4By3, Aspect::kSquare})
        for (int width = 320; width <= 4000; width += 97)
          for (int height = 240; height <= 2400; height += 61) {
            const Layout l = PictureLayout(*source, width, height, mode, aspect, kLargeSide);
            const Rect& r = l.picture;
            ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= width && r.y + r.h <= height)
                << ScaleModeName(mode) << " " << width << "x" << height;
            // Centred: the bars on either side differ by the odd pixel at most.
            ASSERT_LE(std::abs(width - r.w - 2 * r.x), 1) << width << "x" << height;
            ASSERT_LE(std::abs(height - r.h - 2 * r.y), 1) << width << "x" << height;
            // Whole factors only: the picture is the screen's pixels times them.
            if (!l.smooth) {
              ASSERT_EQ(r.w, source->contentWidth * l.factorX) << width << "x" << height;
              ASSERT_EQ(r.h, source->contentHeight * l.factorY) << width << "x" << height;
            }
          }
}

TEST(ScreenshotAsSeen, EveryPixelIsOneSourcePixelAndEachSourcePixelIsShown) {
  // 320x400 to 1600x1200: each source pixel a block of 5 x 3.
  std::vector<uint8_t> graphics(320 * 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 320; ++x) graphics[y * 320 + x] = uint8_t(x * 7 + y * 13);
  const std::vector<uint8_t> big = ScaleRaster(graphics.data(), 320, 400, kAsSeenWidth, kAsSeenHeight);
  ASSERT_EQ(big.size(), size_t(kAsSeenWidth) * kAsSeenHeight);
  for (int y = 0; y < kAsSeenHeight; ++y)
    for (int x = 0; x < kAsSeenWidth; ++x)
      ASSERT_EQ(big[size_t(y) * kAsSeenWidth + x], graphics[(y / 3) * 320 + x / 5]) << x << "," << y;

  // 720 columns into 1600: no whole factor, so each column is 2 or 3 wide, all of them, in order.
  std::vector<uint8_t> text(720 * 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 720; ++x) text[y * 720 + x] = uint8_t(x);
  const std::vector<uint8_t> wide = ScaleRaster(text.data(), 720, 400, kAsSeenWidth, kAsSeenHeight);
  for (int y : {0, 1, 599, 1199}) {
    const uint8_t* row = wide.data() + size_t(y) * kAsSeenWidth;
    std::vector<int> runs(1, 1);
    for (int x = 1; x < kAsSeenWidth; ++x) {
      if (row[x] == row[x - 1]) {
        ++runs.back();
      } else {
        ASSERT_EQ(row[x], uint8_t(row[x - 1] + 1)) << "column " << x;
        runs.push_back(1);
      }
    }
    ASSERT_EQ(runs.size(), 720u) << "row " << y;
    for (int run : runs) ASSERT_TRUE(run == 2 || run == 3) << "row " << y;
  }
  EXPECT_TRUE(ScaleRaster(text.data(), 720, 400, 0, 1200).empty());
}

TEST(ScreenshotAspect, ThePixelsShapeAsTheWindowShowsThem) {
  struct Case {
    const Source& source;
    Aspect aspect;
    PixelAspect expected;
  };
  const Case cases[] = {
      {kGraphics, Aspect::k4By3, {3, 5}},    // a pixel 5/3 as wide as high
      {kText, Aspect::k4By3, {27, 20}},      // 20/27
      {kGraphics, Aspect::kSquare, {1, 2}},  // 400 lines for 200: twice as wide as high
      {kText, Aspect::kSquare, {1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RasterPixelAspect(c.source, c.aspect), c.expected) << c.source.rasterWidth << " " << AspectName(c.aspect);
  }
  const std::array<uint8_t, 9> data = PhysChunkData({27, 20});
  EXPECT_EQ(data, (std::array<uint8_t, 9>{0, 0, 0, 27, 0, 0, 0, 20, 0}));
  EXPECT_EQ(PhysChunkData({0x01020304, 0x0A0B0C0D}), (std::array<uint8_t, 9>{1, 2, 3, 4, 10, 11, 12, 13, 0}));
}

TEST(PictureLayout, NamesReadBackAndOthersAreRefused) {
  for (ScaleMode mode : {ScaleMode::kSharp, ScaleMode::kInteger, ScaleMode::kStretch}) {
    ScaleMode read = ScaleMode::kStretch;
    EXPECT_TRUE(ParseScaleMode(ScaleModeName(mode), read));
    EXPECT_EQ(read, mode);
  }
  for (Aspect aspect : {Aspect::k4By3, Aspect::kSquare}) {
    Aspect read = Aspect::kSquare;
    EXPECT_TRUE(ParseAspect(AspectName(aspect), read));
    EXPECT_EQ(read, aspect);
  }
  ScaleMode mode = ScaleMode::kSharp;
  Aspect aspect = Aspect::k4By3;
  EXPECT_FALSE(ParseScaleMode("nearest", mode));
  EXPECT_FALSE(ParseAspect("4/3", aspect));
  EXPECT_FALSE(ParseAspect("16:10", aspect));
}

}  // namespace
