// The dot tunnels: their tables, dot placement, the rings of a frame, their courses and endings.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "runtime/bios.h"
#include "runtime/console.h"
#include "machine/palette.h"
#include "machine/screen.h"
#include "machine/program_exit.h"
#include "scenes/effects/dot_tunnel.h"
#include "scenes/scenes.h"
#include "tests/testing.h"

namespace {

using Buffer = std::vector<uint8_t>;

struct Ring {
  uint16_t radius;
  uint8_t colour;
};

// The picture of tunnel A's or B's rings: 90 dots each, no path displacement.
Buffer CentredRings(const TunnelShape& shape, const std::vector<Ring>& rings) {
  Buffer b(kScreenBytes, 0);
  for (const Ring& ring : rings)
    for (uint16_t a = 0; a <= 356; a += 4) PlotTunnelDot(shape, 0, 0, ring.radius, a, ring.colour, b.data());
  return b;
}

// The picture of tunnel C's rings at phase P.
Buffer PathRings(uint16_t phase, const std::vector<Ring>& rings) {
  using namespace tunnel_c;
  Buffer b(kScreenBytes, 0);
  for (const Ring& ring : rings)
    for (uint16_t a = 0; a <= 268; a += 2) {
      const uint16_t idx = PathIndex(phase, a);
      PlotTunnelDot(kShape, PathTableX[idx], PathTableY[idx], ring.radius, a, ring.colour, b.data());
    }
  return b;
}

bool Black(const Buffer& b) {
  return std::all_of(b.begin(), b.end(), [](uint8_t v) { return v == 0; });
}

// The 320x200 screen a displayed frame shows; each row must fill both of its raster lines.
Buffer ShownScreen(const CapturedFrame& f) {
  Buffer b(kScreenBytes);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      b[y * 320 + x] = f.Pixel(x, y);
      EXPECT_EQ(f.pixels[size_t(2 * y + 1) * f.width + x], b[y * 320 + x]);
    }
  return b;
}

const std::vector<Ring> kTunnelCRings = {
    {1, 1},   {2, 1},   {3, 1},   {4, 32},  {6, 32},  {8, 32},  {10, 33}, {13, 34}, {17, 34}, {21, 34}, {25, 35},
    {30, 35}, {35, 35}, {40, 36}, {46, 37}, {53, 37}, {60, 37}, {67, 38}, {75, 38}, {83, 38}, {91, 39},
};

TEST(DotTunnelTables, CheckValues) {
  tunnel_a::BuildRingTable();
  const int16_t first[14] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(tunnel_a::RingTable[i], first[i]) << i;
  EXPECT_EQ(*std::min_element(tunnel_a::RingTable.begin(), tunnel_a::RingTable.end()), -5);
  EXPECT_EQ(*std::max_element(tunnel_a::RingTable.begin(), tunnel_a::RingTable.end()), 5);

  tunnel_c::BuildTables();
  EXPECT_EQ(tunnel_c::PathTableX[0], 60);
  EXPECT_EQ(tunnel_c::PathTableX[64], 0);
  EXPECT_EQ(tunnel_c::PathTableX[128], -60);
  EXPECT_EQ(tunnel_c::PathTableY[64], 50);
  EXPECT_EQ(tunnel_c::PathTableY[192], -50);
  EXPECT_EQ(tunnel_c::PathTableX[21], 52);  // 60 cos(21 pi / 128) = 52.2
  EXPECT_EQ(*std::min_element(tunnel_c::RingTable.begin(), tunnel_c::RingTable.end()), -8);
  EXPECT_EQ(*std::max_element(tunnel_c::RingTable.begin(), tunnel_c::RingTable.end()), 8);
  EXPECT_EQ(tunnel_c::RingTable[90], 3);  // 8 sin(6 pi / 7) = 3.47
}

TEST(DotTunnelTables, TunnelBRebuildsAtItsFrequency) {
  tunnel_b::BuildRingTable(1);
  EXPECT_EQ(tunnel_b::RingTable[90], 3);    // 4.8 sin(pi / 4) = 3.39
  EXPECT_EQ(tunnel_b::RingTable[180], 5);   // 4.8 sin(pi / 2)
  EXPECT_EQ(tunnel_b::RingTable[446], -3);  // 4.8 sin(446 pi / 360) = -3.27
  tunnel_b::BuildRingTable(2);
  EXPECT_EQ(tunnel_b::RingTable[90], 5);
}

// Where one dot lands: (x, y), or off the screen.
struct DotCase {
  const char* what;
  const TunnelShape* shape;
  int16_t xoff, yoff;
  uint16_t r, a;
  int x, y;  // -1: not drawn
};

TEST(PlotTunnelDot, PlacesAndClipsEachDotOnItsOwn) {
  tunnel_a::BuildRingTable();
  tunnel_c::BuildTables();
  const DotCase cases[] = {
      {"centre", &tunnel_a::kShape, 0, 0, 0, 0, 160, 100},
      {"A: 300 x 3 / 17 truncates to 52", &tunnel_a::kShape, 0, 0, 300, 0, 212, 100},
      {"A: 300 x 2 / 17 across, 300 x 2 / 32 down", &tunnel_a::kShape, 0, 0, 300, 13, 195, 118},
      {"C: 10 x 3 / -12 = -2.5 truncates to -2", &tunnel_c::kShape, 0, 0, 10, 0, 138, 100},
      {"C: left edge", &tunnel_c::kShape, -140, 0, 0, 0, 0, 100},
      {"C: one left of the edge is negative, skipped", &tunnel_c::kShape, -141, 0, 0, 0, -1, -1},
      {"C: right edge", &tunnel_c::kShape, 179, 0, 0, 0, 319, 100},
      {"C: column 320 is skipped", &tunnel_c::kShape, 180, 0, 0, 0, -1, -1},
      {"C: bottom row", &tunnel_c::kShape, 0, 99, 0, 0, 140, 199},
      {"C: row 200 is skipped", &tunnel_c::kShape, 0, 100, 0, 0, -1, -1},
      {"C: row -1 is skipped", &tunnel_c::kShape, 0, -101, 0, 0, -1, -1},
      {"A: a large ring's dot far off the screen", &tunnel_a::kShape, 0, 0, 1765, 0, -1, -1},
  };
  for (const DotCase& c : cases) {
    Buffer b(kScreenBytes, 0);
    PlotTunnelDot(*c.shape, c.xoff, c.yoff, c.r, c.a, 7, b.data());
    Buffer expected(kScreenBytes, 0);
    if (c.x >= 0) expected[c.y * 320 + c.x] = 7;
    EXPECT_EQ(b, expected) << c.what;
  }
}

TEST(DotTunnelA, FirstSevenFramesBlackThenFrameEightsRings) {
  tunnel_a::BuildRingTable();
  RushingTunnelState state;
  Buffer b(kScreenBytes, 0);
  for (int frame = 1; frame <= 7; ++frame) {
    tunnel_a::DrawFrame(state, b.data());
    EXPECT_TRUE(Black(b)) << frame;
  }
  EXPECT_EQ(state.innerRadius, 265);
  EXPECT_EQ(state.outerLimit, 280);
  tunnel_a::DrawFrame(state, b.data());
  EXPECT_EQ(b, CentredRings(tunnel_a::kShape, {{265, 20}, {266, 20}, {267, 21}, {269, 21}, {271, 21}, {273, 22}, {276, 23}}));
}

TEST(DotTunnelA, ClosesInToNinetyFiveThenRacesOutForSixtySixFrames) {
  tunnel_a::BuildRingTable();
  RushingTunnelState state;
  Buffer b(kScreenBytes, 0);
  int frames = 0;
  uint8_t brightest = 0;
  do {
    std::fill(b.begin(), b.end(), 0);
    tunnel_a::DrawFrame(state, b.data());
    ++frames;
    brightest = std::max(brightest, *std::max_element(b.begin(), b.end()));
    if (frames == 40) {
      EXPECT_EQ(state.innerSpeed, 5);
    }
    if (frames == 41) {
      EXPECT_EQ(state.innerRadius, 95);
      EXPECT_EQ(state.innerSpeed, -65);
    }
  } while (state.innerRadius <= 1700);
  EXPECT_EQ(frames, 66);
  EXPECT_EQ(brightest, 31);  // the grey ramp's white, never beyond
}

TEST(DotTunnelB, ColourJumpsToWhiteAtTheFirstRiseAndCountsOnUncapped) {
  RushingTunnelState state;
  Buffer b(kScreenBytes, 0);
  for (int frame = 1; frame <= 7; ++frame) {
    tunnel_b::DrawFrame(state, b.data());
    EXPECT_TRUE(Black(b)) << frame;
  }
  tunnel_b::DrawFrame(state, b.data());
  // The table now holds frame 8's curve, k = 1 + 7 x 0.87.
  EXPECT_EQ(b, CentredRings(tunnel_b::kShape, {{265, 20}, {266, 20}, {267, 31}, {269, 31}, {271, 31}, {273, 32}, {276, 33}}));
}

TEST(DotTunnelB, InnerRadiusCourseOverEightyFrames) {
  RushingTunnelState state;
  Buffer b(kScreenBytes, 0);
  std::vector<int> radii;
  uint8_t brightest = 0;
  do {
    std::fill(b.begin(), b.end(), 0);
    tunnel_b::DrawFrame(state, b.data());
    tunnel_b::AfterShow(state);
    radii.push_back(state.innerRadius);
    brightest = std::max(brightest, *std::max_element(b.begin(), b.end()));
  } while (state.frame <= 80);
  std::vector<int> expected;
  for (int k = 1; k <= 60; ++k) expected.push_back(300 - 5 * k);
  for (int k = 61; k <= 77; ++k) expected.push_back(25 * (k - 60));
  for (int r : {400, 375, 350}) expected.push_back(r);
  EXPECT_EQ(radii, expected);
  EXPECT_LE(brightest, 78);
  EXPECT_GT(brightest, 31);
}

TEST(DotTunnelC, PathIndexWrapsAtSixteenBitsBeforeModulo255) {
  struct Case {
    uint16_t phase, a, idx;
  } cases[] = {
      {30, 0, 170}, {30, 268, 183}, {200, 0, 0}, {199, 0, 1},
      {256, 0, 200},  // 65480 mod 255, one more than the true residue 199
      {254, 0, 202}, {256, 56, 0}, {256, 268, 212},
  };
  for (const Case& c : cases) EXPECT_EQ(tunnel_c::PathIndex(c.phase, c.a), c.idx) << c.phase << " " << c.a;
}

TEST(DotTunnelC, EveryFrameDrawsTheSameTwentyOneRingsAsThePhaseAdvances) {
  tunnel_c::BuildTables();
  tunnel_c::State state;
  Buffer b(kScreenBytes, 0);
  std::vector<uint16_t> phases;
  do {
    const uint16_t phase = state.phase;
    phases.push_back(phase);
    std::fill(b.begin(), b.end(), 0);
    tunnel_c::DrawFrame(state, b.data());
    if (state.frame == 1 || state.frame == 114 || state.frame == 170) {
      EXPECT_EQ(b, PathRings(phase, kTunnelCRings)) << "frame " << state.frame;
    }
    ++state.frame;
  } while (state.frame <= 170);
  ASSERT_EQ(phases.size(), 170u);
  for (int k = 1; k <= 114; ++k) EXPECT_EQ(phases[k - 1], 30 + 2 * (k - 1)) << k;
  for (int k = 115; k <= 170; ++k) EXPECT_EQ(phases[k - 1], 3 + 2 * (k - 115)) << k;
}

// Scene runs on a fresh headless PC.

class DotTunnelScene : public ::testing::Test {
 protected:
  void PressKeysEarly() {
    pc.host.SetKeys({{0, {'a', 0x1E, false}}, {5'000'000, {'b', 0x30, false}}});
  }
  TestPc pc;
};

bool DefaultPalette(const CapturedFrame& f) {
  const Palette& p = BiosDefaultPalette13();
  return std::equal(p.begin(), p.end(), f.dac.begin());
}

// Index of the last displayed frame, under the default palette, whose picture differs from the one before.
size_t LastChange(const std::vector<CapturedFrame>& frames) {
  size_t last = 0;
  for (size_t i = 1; i < frames.size() && DefaultPalette(frames[i]); ++i)
    if (frames[i].pixels != frames[i - 1].pixels) last = i;
  return last;
}

TEST_F(DotTunnelScene, TunnelAShowsSixtySixFramesThenFlashesWhite) {
  PressKeysEarly();
  const size_t heapBefore = pc.pc.heap.used;
  DotTunnelA();
  auto& frames = pc.frames;
  ASSERT_GT(frames.size(), 66u);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(Black(ShownScreen(frames[i]))) << i;
  tunnel_a::BuildRingTable();
  EXPECT_EQ(ShownScreen(frames[7]),
            CentredRings(tunnel_a::kShape, {{265, 20}, {266, 20}, {267, 21}, {269, 21}, {271, 21}, {273, 22}, {276, 23}}));
  EXPECT_EQ(LastChange(frames), 65u);  // one displayed frame per tunnel frame
  for (int i = 0; i < 768; ++i) EXPECT_EQ(pc.pc.vga.dac.entries[i], 63) << i;
  EXPECT_EQ(pc.pc.heap.used, heapBefore);
  EXPECT_EQ(pc.pc.keyboard.Count(), 2);  // left alone
}

TEST_F(DotTunnelScene, TunnelBShowsEightyFramesThenFlashesWhite) {
  PressKeysEarly();
  const size_t heapBefore = pc.pc.heap.used;
  DotTunnelB();
  auto& frames = pc.frames;
  ASSERT_GT(frames.size(), 80u);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(Black(ShownScreen(frames[i]))) << i;
  EXPECT_FALSE(Black(ShownScreen(frames[7])));
  EXPECT_EQ(LastChange(frames), 79u);
  for (int i = 0; i < 768; ++i) EXPECT_EQ(pc.pc.vga.dac.entries[i], 63) << i;
  EXPECT_EQ(pc.pc.heap.used, heapBefore);
  EXPECT_EQ(pc.pc.keyboard.Count(), 2);
}

TEST_F(DotTunnelScene, TunnelCShowsOneHundredSeventyFramesAndLeavesNoKeyPending) {
  PressKeysEarly();
  const size_t heapBefore = pc.pc.heap.used;
  DotTunnelC();
  auto& frames = pc.frames;
  ASSERT_EQ(frames.size(), 170u);
  tunnel_c::BuildTables();
  EXPECT_EQ(ShownScreen(frames[0]), PathRings(30, kTunnelCRings));
  EXPECT_EQ(ShownScreen(frames[169]), PathRings(113, kTunnelCRings));
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_NE(frames[i].pixels, frames[i - 1].pixels) << i;
  EXPECT_TRUE(DefaultPalette(frames.back()));
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(pc.pc.heap.used, heapBefore);
  // The last frame stays on the screen.
  EXPECT_EQ(pc.ScreenPixel(140 + 60, 100), ShownScreen(frames[169])[100 * 320 + 200]);
}

TEST(DotTunnelScenes, WithoutRoomForTheFrameBufferEndWithError203) {
  for (void (*scene)() : {DotTunnelA, DotTunnelB, DotTunnelC}) {
    TestPc pc(100 * 1024);  // the graphics kit's page leaves 38400 bytes
    try {
      scene();
      ADD_FAILURE() << "returned";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, 203);
      EXPECT_EQ(pc.pc.runtimeErrorText, "Runtime error 203");
    }
  }
}

}  // namespace
