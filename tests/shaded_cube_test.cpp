// The shaded cube: its sine table, the first frame, the erasing, the bouncing centre, the scene.
#include "scenes/effects/shaded_cube.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "machine/palette.h"
#include "machine/program_exit.h"
#include "machine/screen.h"
#include "runtime/bios.h"
#include "scenes/scenes.h"
#include "tests/testing.h"

namespace {

using Buffer = std::vector<uint8_t>;

TEST(CubeSineTable, CheckValuesAndTheCosineModulus255) {
  BuildSineTable();
  EXPECT_EQ(SineTable[0], 0);
  EXPECT_EQ(SineTable[1], 3);    // 128 sin(pi / 128) = 3.14
  EXPECT_EQ(SineTable[32], 91);  // 128 sin(pi / 4) = 90.5097
  EXPECT_EQ(SineTable[128], 0);
  EXPECT_EQ(SineTable[160], -91);
  for (int i = 61; i <= 67; ++i) EXPECT_EQ(SineTable[i], 128) << i;
  for (int i = 189; i <= 195; ++i) EXPECT_EQ(SineTable[i], -128) << i;
  EXPECT_EQ(SineTable[60], 127);
  EXPECT_EQ(SineTable[68], 127);

  EXPECT_EQ(TableSin(64), 128);
  EXPECT_EQ(TableCos(0), SineTable[192]);
  EXPECT_EQ(TableCos(0), -128);
  EXPECT_EQ(TableCos(62), SineTable[254]);
  EXPECT_EQ(TableCos(63), SineTable[0]);
  EXPECT_EQ(TableCos(64), SineTable[1]);  // one step past minus the cosine
  EXPECT_EQ(TableCos(255), SineTable[192]);
}

TEST(CubeFrame, FirstFrameShowsFaceFiveOnlyInColour31) {
  BuildSineTable();
  CubeState state;
  Buffer b(kScreenBytes, 0);
  DrawCubeFrame(state, b.data());

  // Face 5 (Z = 30): corners 1, 2, 6, 5.
  const int corners[4] = {1, 2, 6, 5};
  const int sx[4] = {83, 157, 157, 83}, sy[4] = {43, 43, 117, 117};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(state.sx[corners[k]], sx[k]) << corners[k];
    EXPECT_EQ(state.sy[corners[k]], sy[k]) << corners[k];
  }
  // The corners at Z = -30 lie nearer the centre: 4500 / -180 = -25.
  EXPECT_EQ(state.sx[0], 95);
  EXPECT_EQ(state.sy[0], 55);

  EXPECT_EQ(state.FaceDepth, (FaceDepthArray{-30, 0, 0, 0, 0, 30}));
  EXPECT_EQ(state.FaceOrder, (FaceOrderArray{1, 3, 4, 0, 2, 5}));

  // Faces 0 and 2 go first in colour 1, all hidden behind face 5.
  Buffer expected(kScreenBytes, 0);
  for (int y = 43; y <= 117; ++y)
    for (int x = 82; x <= 157; ++x) expected[y * 320 + x] = 31;
  EXPECT_EQ(b, expected);

  EXPECT_EQ(state.cx, 121);
  EXPECT_EQ(state.cy, 81);
  EXPECT_EQ(state.a1, 2);
  EXPECT_EQ(state.a2, 254);
  EXPECT_EQ(state.a3, 2);
}

TEST(CubeFrame, ErasingLeavesOnlyEachFramesOwnFacesAndTheCentreBouncesInItsBounds) {
  BuildSineTable();
  CubeState state;
  Buffer b(kScreenBytes, 0);
  int16_t cxMin = 120, cxMax = 120, cyMin = 80, cyMax = 80;
  int16_t sxMin = 320, sxMax = 0, syMin = 200, syMax = 0;
  uint8_t colourMin = 255, colourMax = 0;
  for (; state.frame <= 400; ++state.frame) {
    // The same frame drawn on a black buffer, with nothing to erase.
    CubeState fresh = state;
    fresh.frame = 1;
    Buffer alone(kScreenBytes, 0);
    DrawCubeFrame(fresh, alone.data());

    DrawCubeFrame(state, b.data());
    ASSERT_EQ(b, alone) << "frame " << state.frame;

    cxMin = std::min(cxMin, state.cx), cxMax = std::max(cxMax, state.cx);
    cyMin = std::min(cyMin, state.cy), cyMax = std::max(cyMax, state.cy);
    for (int i = 0; i < 8; ++i) {
      sxMin = std::min(sxMin, state.sx[i]), sxMax = std::max(sxMax, state.sx[i]);
      syMin = std::min(syMin, state.sy[i]), syMax = std::max(syMax, state.sy[i]);
    }
    for (int p = 3; p <= 5; ++p) {
      colourMin = std::min(colourMin, uint8_t(state.FaceDepth[p] + 1));
      colourMax = std::max(colourMax, uint8_t(state.FaceDepth[p] + 1));
    }
  }
  EXPECT_EQ(cxMin, 79);
  EXPECT_EQ(cxMax, 251);
  EXPECT_EQ(cyMin, 59);
  EXPECT_EQ(cyMax, 126);
  // The corners stay inside the filler's limits.
  EXPECT_GE(sxMin, 28);
  EXPECT_LE(sxMax, 296);
  EXPECT_GE(syMin, 10);
  EXPECT_LE(syMax, 179);
  // The drawn faces use the darker half of the ramp.
  EXPECT_GE(colourMin, 1);
  EXPECT_LE(colourMax, 31);
}

TEST(ShadedCubeScene, FourHundredFramesOfTheBlueRamp) {
  TestPc pc;
  const size_t heapBefore = pc.pc.heap.used;
  ShadedCube();
  ASSERT_EQ(pc.frames.size(), 400u);  // one displayed frame per cube frame
  for (int i = 1; i <= 63; ++i) EXPECT_EQ(pc.Dac(i), uint32_t((i / 4) << 16 | (i / 2) << 8 | i)) << i;
  EXPECT_EQ(pc.Dac(0), 0u);
  const Palette& bios = BiosDefaultPalette13();
  for (int i = 64 * 3; i < 768; ++i) EXPECT_EQ(pc.pc.vga.dac.entries[i], bios[i]) << i / 3;
  EXPECT_EQ(pc.pc.heap.used, heapBefore);

  // The first displayed frame is the first cube frame.
  const CapturedFrame& first = pc.frames[0];
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool inFace = y >= 43 && y <= 117 && x >= 82 && x <= 157;
      ASSERT_EQ(first.Pixel(x, y), inFace ? 31 : 0) << x << "," << y;
    }
  // Consecutive frames differ: it turns every frame.
  for (size_t i = 1; i < pc.frames.size(); ++i) EXPECT_NE(pc.frames[i].pixels, pc.frames[i - 1].pixels) << i;
}

TEST(ShadedCubeScene, WithoutRoomForTheFrameBufferEndsWithError203) {
  TestPc pc(100 * 1024);
  try {
    ShadedCube();
    ADD_FAILURE() << "returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 203);
  }
}

}  // namespace
