// The video's sharp scaling: the shares of each output pixel, both rasters filling the frame, the
// YUV planes' colours.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "tools/recorder/video.h"
#include "tests/testing.h"
#include "tests/video_testing.h"

namespace {

TEST(SharpScaling, EveryOutputPixelTakesWholeSharesOfAtMostTwoNeighbours) {
  // Raster sides (320 and 720 across, 400 down) onto the sides of common frames.
  const std::pair<int, int> cases[] = {{320, 1440}, {720, 1440}, {400, 1080}, {320, 640}, {720, 640},
                                       {400, 480},  {320, 960},  {720, 960},  {400, 720}, {320, 320},
                                       {720, 320},  {400, 240},  {720, 4096}, {400, 3072}};
  for (const auto& [source, target] : cases) {
    const SharpScaler::Axis axis = SharpScaler::MakeAxis(source, target);
    std::vector<int> covered(size_t(source), 0);
    int lastFirst = 0;
    for (int i = 0; i < target; ++i) {
      int sum = 0, first = source, last = -1;
      for (int t = 0; t < axis.taps; ++t) {
        const uint16_t w = axis.weight[size_t(i) * axis.taps + t];
        const int j = axis.index[size_t(i) * axis.taps + t];
        if (w == 0) continue;
        sum += w;
        covered[size_t(j)] += w;
        first = std::min(first, j);
        last = std::max(last, j);
      }
      ASSERT_EQ(sum, 256) << source << "->" << target << " at " << i;
      // Neighbouring source pixels, in order: nothing is skipped or mirrored.
      EXPECT_GE(first, lastFirst) << source << "->" << target;
      lastFirst = first;
      // Magnified first, so a frame pixel spans at most two raster pixels when the frame is
      // at least as large as the raster (and a few more when it shrinks the 720 columns).
      if (target >= source) {
        EXPECT_LE(last - first, 1) << source << "->" << target << " at " << i;
      }
    }
    // Every raster pixel covers the same area, to rounding.
    const double share = 256.0 * target / source;
    for (int j = 0; j < source; ++j)
      EXPECT_NEAR(covered[size_t(j)], share, axis.taps + 1.0) << source << "->" << target << " pixel " << j;
  }
  // A whole factor is plain nearest-neighbour: 720 -> 1440 doubles, 400 -> 1200 triples.
  for (const auto& [source, target] : {std::pair{720, 1440}, std::pair{400, 1200}, std::pair{320, 320}}) {
    const SharpScaler::Axis axis = SharpScaler::MakeAxis(source, target);
    for (int i = 0; i < target; ++i) {
      EXPECT_EQ(axis.weight[size_t(i) * axis.taps], 256);
      EXPECT_EQ(axis.index[size_t(i) * axis.taps], i * source / target);
    }
  }
}

TEST(SharpScaling, BothRastersFillTheFrameWithTheirOwnColours) {
  // A raster of one colour with a white border one pixel wide, in both widths.
  for (const int rasterWidth : {320, 720}) {
    std::vector<uint8_t> raster(size_t(rasterWidth) * 400, 1);
    for (int x = 0; x < rasterWidth; ++x) raster[size_t(x)] = raster[size_t(399) * rasterWidth + x] = 15;
    for (int y = 0; y < 400; ++y)
      raster[size_t(y) * rasterWidth] = raster[size_t(y) * rasterWidth + rasterWidth - 1] = 15;
    std::vector<uint8_t> dac(768, 0);
    dac[3] = 10, dac[4] = 20, dac[5] = 63;  // entry 1: (40, 81, 255) in 8 bits
    dac[45] = dac[46] = dac[47] = 63;       // entry 15: white
    for (const auto& [width, height] : {std::pair{1440, 1080}, std::pair{640, 480}, std::pair{320, 240}}) {
      SharpScaler scaler(width, height);
      std::vector<uint8_t> out(size_t(width) * height * 4, 0xAA);
      scaler.Scale(raster.data(), rasterWidth, 400, dac.data(), out.data(), ptrdiff_t(width) * 4);
      auto at = [&](int x, int y) {
        const uint8_t* p = &out[(size_t(y) * width + x) * 4];
        return uint32_t(p[2] << 16 | p[1] << 8 | p[0]);
      };
      const std::string what = std::to_string(rasterWidth) + " on " + std::to_string(width);
      // The border reaches all four edges of the frame.
      for (int x = 0; x < width; x += 7) {
        EXPECT_GT(at(x, 0) & 0xFF0000, 0x280000u) << what;
        EXPECT_GT(at(x, height - 1) & 0xFF0000, 0x280000u) << what;
      }
      for (int y = 0; y < height; y += 7) {
        EXPECT_GT(at(0, y) & 0xFF0000, 0x280000u) << what;
        EXPECT_GT(at(width - 1, y) & 0xFF0000, 0x280000u) << what;
      }
      // Inside, the colour exactly; and the spare byte of every pixel is 0.
      EXPECT_EQ(at(width / 2, height / 2), 0x2851FFu) << what;
      EXPECT_EQ(at(width / 3, height / 4), 0x2851FFu) << what;
      for (size_t i = 3; i < out.size(); i += 4) ASSERT_EQ(out[i], 0) << what;
    }
  }
}

TEST(SharpScaling, YuvPlanesHoldTheSameColoursInBt709) {
  // Colour bars: eight vertical stripes of pure colours, 40 pixels each.
  std::vector<uint8_t> raster(size_t(320) * 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 320; ++x) raster[size_t(y) * 320 + x] = uint8_t(x / 40);
  std::vector<uint8_t> dac(768, 0);
  for (int i = 0; i < 8; ++i) {
    dac[size_t(i) * 3] = (i & 4) ? 63 : 0;
    dac[size_t(i) * 3 + 1] = (i & 2) ? 63 : 0;
    dac[size_t(i) * 3 + 2] = (i & 1) ? 63 : 0;
  }
  // BT.709 limited range of black, blue, green, cyan, red, magenta, yellow, white.
  const int expected[8][3] = {{16, 128, 128}, {32, 240, 118}, {173, 42, 26},  {188, 154, 16},
                              {63, 102, 240}, {78, 214, 230}, {219, 16, 138}, {235, 128, 128}};
  const int width = 640, height = 480;
  SharpScaler scaler(width, height);
  std::vector<uint8_t> y(size_t(width) * height), u(y.size()), v(y.size());
  uint8_t* planes[3] = {y.data(), u.data(), v.data()};
  const int strides[3] = {width, width, width};
  scaler.ScaleYuv(raster.data(), 320, 400, dac.data(), planes, strides);
  for (int i = 0; i < 8; ++i) {
    const size_t at = size_t(240) * width + size_t(i) * 80 + 40;  // the middle of stripe i on the frame
    EXPECT_EQ(y[at], expected[i][0]) << i;
    EXPECT_EQ(u[at], expected[i][1]) << i;
    EXPECT_EQ(v[at], expected[i][2]) << i;
  }
}

}  // namespace
