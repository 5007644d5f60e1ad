// The dot tunnels: their tables, dot placement, the rings of a frame, their courses and endings.
#include "scenes/effects/dot_tunnel.h"

#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "machine/palette.h"
#include "machine/program_exit.h"
#include "machine/screen.h"
#include "runtime/bios.h"
#include "runtime/console.h"
#include "scenes/scenes.h"
#include "tests/testing.h"

namespace {

using Buffer = std::vector<uint8_t>;

// What a frame of rings shows, as facts worked out from the tables' formulas by hand: the colours
// in the picture, the box that its dots fill, and a few dots of the last ring drawn (on top).
struct RingFrameFacts {
  std::set<uint8_t> colours;     // every colour in the picture, 0 (black) included
  int left, right, top, bottom;  // the lit dots' box, edges inclusive
  struct Dot {
    int x, y;
    uint8_t colour;
  };
  std::vector<Dot> dots;
};

void ExpectRings(const Buffer& b, const RingFrameFacts& facts) {
  std::set<uint8_t> colours;
  int left = kScreenWidth, right = -1, top = kScreenHeight, bottom = -1;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint8_t c = b[size_t(y * kScreenWidth + x)];
      colours.insert(c);
      if (c == 0) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  EXPECT_EQ(colours, facts.colours);
  EXPECT_EQ(left, facts.left);
  EXPECT_EQ(right, facts.right);
  EXPECT_EQ(top, facts.top);
  EXPECT_EQ(bottom, facts.bottom);
  for (const auto& dot : facts.dots)
    EXPECT_EQ(b[size_t(dot.y * kScreenWidth + dot.x)], dot.colour) << "(" << dot.x << ", " << dot.y << ")";
}

// Tunnel A's frame 8: rings 265 and 266 in colour 20, 267, 269 and 271 in 21, 273 in 22, 276 in
// 23. The table's extremes are +-5 (4.8 rounded), reached at angles that the dots step through,
// so the last ring spans 276 x 5 / 17 = 81 columns and 276 x 5 / 32 = 43 rows either side of
// (160, 100). Its dots at angle 0 (table entries 3 across, 0 down), 4 (3 and 1) and 60 (-3 and 5).
const RingFrameFacts kTunnelAFrame8 = {
    {0, 20, 21, 22, 23},
    160 - 81,
    160 + 81,
    100 - 43,
    100 + 43,
    {{160 + 276 * 3 / 17, 100, 23}, {160 + 276 * 3 / 17, 100 + 276 / 32, 23}, {160 - 276 * 3 / 17, 100 + 43, 23}}};

// Tunnel C's rings: their colours (1, then 32 to 39 outward), and the box that all its dots stay
// in: the path's +-60 and +-50, and the last ring's 91 x 8 / 12 = 60 and 91 x 8 / 8 = 91.
const std::set<uint8_t> kTunnelCColours = {0, 1, 32, 33, 34, 35, 36, 37, 38, 39};

// The dot of tunnel C's last ring (91, colour 39) at angle 0, at a phase whose path index at
// angle 0 is idx: the path's (x, y) there, the ring's entry 90 (round(8 sin(6 pi / 7)) = 3) across
// over -12, entry 0 down.
RingFrameFacts::Dot TunnelCLastRingDot(int pathX, int pathY) { return {140 + pathX + 91 * 3 / -12, 100 + pathY, 39}; }

void ExpectTunnelCRings(const Buffer& b, const RingFrameFacts::Dot& dot) {
  std::set<uint8_t> colours(b.begin(), b.end());
  EXPECT_EQ(colours, kTunnelCColours);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (b[size_t(y * kScreenWidth + x)] != 0) {
        ASSERT_LE(std::abs(x - 140), 60 + 60) << x << ", " << y;
        ASSERT_LE(std::abs(y - 100), 50 + 91) << x << ", " << y;
      }
  EXPECT_EQ(b[size_t(dot.y * kScreenWidth + dot.x)], dot.colour) << "(" << dot.x << ", " << dot.y << ")";
}

// Path indices of angle 0 at phases 30, 256 and 113 (PathIndex): 170, 200 and 87; the path
// there: (round(60 cos(i pi / 128)), round(50 sin(i pi / 128))).
const RingFrameFacts::Dot kTunnelCPhase30 = TunnelCLastRingDot(-31, -43);
const RingFrameFacts::Dot kTunnelCPhase256 = TunnelCLastRingDot(12, -49);
const RingFrameFacts::Dot kTunnelCPhase113 = TunnelCLastRingDot(-32, 42);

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
  ExpectRings(b, kTunnelAFrame8);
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
  // Tunnel A's rings, but the colour white (31) from the third ring on: 20, 20, 31, 31, 31, 32, 33.
  // The table now holds frame 8's curve, k = 1 + 7 x 0.87 = 7.09: at angle 60 the last ring's dot
  // takes entry 150, round(4.8 sin(7.09 x 150 pi / 360)) = round(0.69) = 1, across and entry 60,
  // round(4.8 sin(7.09 x 60 pi / 360)) = round(-2.59) = -3, down.
  std::set<uint8_t> colours(b.begin(), b.end());
  EXPECT_EQ(colours, (std::set<uint8_t>{0, 20, 31, 32, 33}));
  EXPECT_EQ(b[size_t((100 + 276 * -3 / 32) * kScreenWidth + 160 + 276 * 1 / 17)], 33);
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
      {30, 0, 170},  {30, 268, 183}, {200, 0, 0},
      {199, 0, 1},   {256, 0, 200},  // 65480 mod 255, one more than the true residue 199
      {254, 0, 202}, {256, 56, 0},   {256, 268, 212},
  };
  for (const Case& c : cases) EXPECT_EQ(tunnel_c::PathIndex(c.phase, c.a), c.idx) << c.phase << " " << c.a;
}

TEST(DotTunnelC, EveryFrameDrawsTheRingsAlongThePathAsThePhaseAdvances) {
  tunnel_c::BuildTables();
  tunnel_c::State state;
  Buffer b(kScreenBytes, 0);
  std::vector<uint16_t> phases;
  do {
    const uint16_t phase = state.phase;
    phases.push_back(phase);
    std::fill(b.begin(), b.end(), 0);
    tunnel_c::DrawFrame(state, b.data());
    if (state.frame == 1) ExpectTunnelCRings(b, kTunnelCPhase30);
    if (state.frame == 114) ExpectTunnelCRings(b, kTunnelCPhase256);
    if (state.frame == 170) ExpectTunnelCRings(b, kTunnelCPhase113);
    ++state.frame;
  } while (state.frame <= 170);
  ASSERT_EQ(phases.size(), 170u);
  for (int k = 1; k <= 114; ++k) EXPECT_EQ(phases[k - 1], 30 + 2 * (k - 1)) << k;
  for (int k = 115; k <= 170; ++k) EXPECT_EQ(phases[k - 1], 3 + 2 * (k - 115)) << k;
}

// Scene runs on a fresh headless PC.

class DotTunnelScene : public ::testing::Test {
 protected:
  void PressKeysEarly() { pc.host.SetKeys({{0, {'a', 0x1E, false}}, {5'000'000, {'b', 0x30, false}}}); }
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
  ExpectRings(ShownScreen(frames[7]), kTunnelAFrame8);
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
  ExpectTunnelCRings(ShownScreen(frames[0]), kTunnelCPhase30);
  ExpectTunnelCRings(ShownScreen(frames[169]), kTunnelCPhase113);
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
