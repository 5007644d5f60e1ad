// The plasma: its folded tables, its mode and ramps, the first frame's cells and the page flipping.
#include "scenes/effects/plasma.h"

#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "scenes/scenes.h"
#include "tests/testing.h"

namespace {

TEST(PlasmaTables, CheckValuesFoldedIntoBytes) {
  BuildPlasmaTables();
  struct Entry {
    int i, sine, cosine;
  } entries[] = {
      {0, 128, 72}, {32, 219, -1}, {35, -1, 2},     {36, -1, 254}, {60, 255, -1},
      {64, 0, 127}, {92, -1, 0},   {128, 126, 184}, {191, 0, -1},  {255, 128, 72},
  };
  for (const Entry& e : entries) {
    if (e.sine >= 0) {
      EXPECT_EQ(PlasmaSine[e.i], e.sine) << e.i;
    }
    if (e.cosine >= 0) {
      EXPECT_EQ(PlasmaCosine[e.i], e.cosine) << e.i;
    }
  }
  // Where the rounded sum is 256 the byte is 0, not 256 or 255.
  for (int i = 61; i <= 67; ++i) EXPECT_EQ(PlasmaSine[i], 0) << i;
}

TEST(PlasmaMode, UnchainedSevenLinesByteAddressedPagesBlank) {
  TestPc pc;
  Vga& vga = pc.pc.vga;
  for (auto& plane : vga.planes) plane.fill(0x5A);
  SetPlasmaMode();
  EXPECT_EQ(vga.seq.memoryMode, 0x06);
  EXPECT_EQ(vga.crtc.maxScanLine, 0x46);
  EXPECT_EQ(vga.crtc.underlineLocation, 0x00);
  EXPECT_EQ(vga.crtc.modeControl, 0xE3);
  for (int p = 0; p < 4; ++p)
    for (int offset = 0; offset < 32000; ++offset) ASSERT_EQ(vga.planes[p][offset], 0) << p << " " << offset;
}

TEST(PlasmaMode, FourRampsInEntries0To254) {
  TestPc pc;
  SetPlasmaMode();
  const uint32_t before255 = pc.Dac(255);
  SetPlasmaPalette();
  auto rgb = [](int r, int g, int b) { return uint32_t(r << 16 | g << 8 | b); };
  EXPECT_EQ(pc.Dac(0), rgb(0, 0, 0));
  EXPECT_EQ(pc.Dac(10), rgb(5, 1, 10));
  EXPECT_EQ(pc.Dac(63), rgb(31, 7, 63));
  EXPECT_EQ(pc.Dac(64), rgb(15, 3, 63));
  EXPECT_EQ(pc.Dac(127), rgb(0, 0, 0));  // written twice, black both times
  EXPECT_EQ(pc.Dac(190), rgb(63, 15, 3));
  EXPECT_EQ(pc.Dac(191), rgb(63, 15, 7));
  EXPECT_EQ(pc.Dac(254), rgb(0, 0, 0));
  EXPECT_EQ(pc.Dac(255), before255);
}

// The byte of cell (x, y) of a page, the same in all four planes.
uint8_t Cell(const Vga& vga, uint16_t page, int x, int y) {
  const uint16_t at = uint16_t(page + 80 * y + x);
  for (int p = 1; p < 4; ++p) EXPECT_EQ(vga.planes[p][at], vga.planes[0][at]);
  return vga.planes[0][at];
}

TEST(PlasmaFrame, FirstFrameDrawsIntoTheSecondPageThenThePagesAlternate) {
  TestPc pc;
  Vga& vga = pc.pc.vga;
  SetPlasmaMode();
  for (auto& plane : vga.planes) plane.fill(255);
  SetPlasmaPalette();
  BuildPlasmaTables();
  PlasmaState state;
  PlasmaFrame(state);
  EXPECT_EQ(state.p, 49);
  EXPECT_EQ(state.q, 92);
  EXPECT_EQ(vga.StartAddress(), 16000);
  const int row0[8] = {129, 132, 135, 138, 142, 145, 148, 151};
  const int column0[8] = {129, 135, 141, 147, 154, 157, 163, 168};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Cell(vga, 16000, i, 0), row0[i]) << i;
    EXPECT_EQ(Cell(vga, 16000, 0, i), column0[i]) << i;
  }
  // 59 rows are written, the rest of the page and the first page are untouched (255 is never drawn).
  for (int at = 16000; at < 16000 + 80 * 59; ++at) ASSERT_NE(vga.planes[0][at], 255) << at;
  for (int at = 16000 + 80 * 59; at < 32000; ++at) ASSERT_EQ(vga.planes[0][at], 255) << at;
  for (int at = 0; at < 16000; ++at) ASSERT_EQ(vga.planes[0][at], 255) << at;

  // Two refreshes later the display shows that page: 57 rows of 7 lines and the first line of row 57.
  pc.frames.clear();
  pc.Advance(30);
  ASSERT_GE(pc.frames.size(), 2u);
  const CapturedFrame& shown = pc.frames.back();
  int mismatches = 0;
  for (int line = 0; line < 400; ++line)
    for (int x = 0; x < 320; ++x)
      mismatches += shown.pixels[size_t(line) * 320 + x] != vga.planes[x % 4][16000 + 80 * (line / 7) + x / 4];
  EXPECT_EQ(mismatches, 0);

  PlasmaFrame(state);
  EXPECT_EQ(vga.StartAddress(), 0);
  EXPECT_NE(Cell(vga, 0, 0, 0), 255);
  PlasmaFrame(state);
  EXPECT_EQ(vga.StartAddress(), 16000);
}

TEST(PlasmaSceneRun, FourHundredOneFramesOfBlockyCellsNeverColour255) {
  TestPc pc;
  PlasmaScene();
  auto& frames = pc.frames;
  // Paced by the retrace: about one displayed frame per plasma frame.
  ASSERT_GE(frames.size(), 401u);
  ASSERT_LE(frames.size(), 403u);
  // A frame shows a whole page: 57 rows of 7 lines and the first line of row 57, 80 cells of 4 pixels.
  std::set<uint8_t> colours;
  int firstShown = -1;
  for (size_t n = 0; n < frames.size(); ++n) {
    const CapturedFrame& f = frames[n];
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.height, 400);
    int outsideItsCell = 0;
    for (int line = 0; line < 400; ++line)
      for (int x = 0; x < 320; ++x) {
        const uint8_t v = f.pixels[size_t(line) * 320 + x];
        outsideItsCell += v != f.pixels[size_t(line / 7 * 7) * 320 + x / 4 * 4];
        colours.insert(v);
      }
    ASSERT_EQ(outsideItsCell, 0) << "frame " << n;
    if (firstShown < 0 && f.pixels[0] != 0) firstShown = int(n);
  }
  EXPECT_EQ(colours.count(255), 0u);
  EXPECT_GT(colours.size(), 200u);
  // The first picture shown is the first frame's page.
  ASSERT_GE(firstShown, 0);
  const CapturedFrame& f = frames[firstShown];
  const int row0[8] = {129, 132, 135, 138, 142, 145, 148, 151};
  const int column0[8] = {129, 135, 141, 147, 154, 157, 163, 168};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(f.pixels[i * 4], row0[i]) << i;
    EXPECT_EQ(f.pixels[size_t(i * 7) * 320], column0[i]) << i;
  }
}

}  // namespace
