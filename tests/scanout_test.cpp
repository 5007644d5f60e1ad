// Scan-out: what the display shows of video memory and the registers, and when.
#include <gtest/gtest.h>

#include "runtime/bios.h"
#include "runtime/console.h"
#include "machine/fonts.h"
#include "machine/ports.h"
#include "machine/scanout.h"
#include "runtime/vga_access.h"
#include "machine/vgamem.h"
#include "tests/testing.h"

namespace {

TEST(ScanOut, Mode13hShowsEachRowOnTwoLines) {
  TestPc t;
  BiosSetVideoMode(0x13);
  PokeVideo(0, 7);
  PokeVideo(1, 8);
  PokeVideo(319, 9);
  PokeVideo(320 * 199 + 5, 10);
  std::vector<uint8_t> raster;
  ASSERT_EQ(ScanOut(t.pc.vga, 0, 0, kTextFont8x16, raster), 320);
  ASSERT_EQ(raster.size(), 320u * 400u);
  EXPECT_EQ(raster[0], 7);
  EXPECT_EQ(raster[320], 7);  // the row's second line
  EXPECT_EQ(raster[1], 8);
  EXPECT_EQ(raster[319], 9);
  EXPECT_EQ(raster[398 * 320 + 5], 10);
  EXPECT_EQ(raster[399 * 320 + 5], 10);
  EXPECT_EQ(raster[2 * 320], 0);
}

TEST(ScanOut, UnchainedByteModeWithSevenLineRows) {
  TestPc t;
  BiosSetVideoMode(0x13);
  OutPortW(kSeqIndex, IndexedWord(kSeqMemoryMode, 0x06));
  OutPortW(kCrtcIndex, IndexedWord(kCrtcMaxScanLine, 0x46));
  OutPortW(kCrtcIndex, IndexedWord(kCrtcUnderlineLocation, 0x00));
  OutPortW(kCrtcIndex, IndexedWord(kCrtcModeControl, 0xE3));
  PokeVideo(16000 + 80 * 1 + 2, 33);  // page 2, row 1, cell 2
  std::vector<uint8_t> raster;
  ScanOut(t.pc.vga, 16000, 0, kTextFont8x16, raster);
  for (int line = 0; line < 400; ++line)
    for (int x = 0; x < 320; ++x) {
      const bool cell = line >= 7 && line < 14 && x >= 8 && x < 12;
      ASSERT_EQ(raster[line * 320 + x], cell ? 33 : 0) << line << "," << x;
    }
}

TEST(ScanOut, TextModeColoursGoThroughTheAttributePaletteAndTheDac) {
  TestPc t;
  BiosSetVideoMode(3);
  BiosSetCursorShape(0x20, 0);  // no cursor
  // A full block in white on blue at the top left, a space in colour 6 background at the next cell.
  t.pc.vga.planes[0][0] = 0xDB;
  t.pc.vga.planes[1][0] = 0x1F;
  t.pc.vga.planes[0][2] = ' ';
  t.pc.vga.planes[1][2] = 0x60;
  std::vector<uint8_t> raster;
  ASSERT_EQ(ScanOut(t.pc.vga, 0, 0, kTextFont8x16, raster), 720);
  EXPECT_EQ(raster[3 * 720 + 3], 0x3F);  // colour 15 -> palette register 3Fh
  EXPECT_EQ(raster[3 * 720 + 9 + 3], 0x14);  // colour 6 -> 14h (brown)
  // The ninth column: blank for 0xDB? It is in C0h..DFh, so it repeats the eighth.
  EXPECT_EQ(raster[3 * 720 + 8], 0x3F);
  t.pc.vga.planes[0][0] = 0xB0;  // outside C0h..DFh: the ninth column is background
  ScanOut(t.pc.vga, 0, 0, kTextFont8x16, raster);
  for (int line = 0; line < 16; ++line) EXPECT_EQ(raster[line * 720 + 8], 0x01);
}

TEST(ScanOut, TheStartAddressTakesEffectFromTheNextRetrace) {
  TestPc t;
  BiosSetVideoMode(0x13);
  OutPortW(kSeqIndex, IndexedWord(kSeqMemoryMode, 0x06));
  OutPortW(kCrtcIndex, IndexedWord(kCrtcUnderlineLocation, 0x00));
  OutPortW(kCrtcIndex, IndexedWord(kCrtcModeControl, 0xE3));
  PokeVideo(0, 1);        // page 0's first cell
  PokeVideo(16000, 2);    // page 1's first cell
  t.frames.clear();
  WaitForRetrace();       // just after a retrace
  OutPortW(kCrtcIndex, IndexedWord(kCrtcStartAddressHigh, 16000 >> 8));
  OutPortW(kCrtcIndex, IndexedWord(kCrtcStartAddressLow, 16000 & 0xFF));
  WaitForRetrace();       // this retrace latches 16000 for the picture after it
  WaitForRetrace();
  ASSERT_GE(t.frames.size(), 3u);
  const size_t n = t.frames.size();
  EXPECT_EQ(t.frames[n - 2].pixels[0], 1);  // the retrace that latches 16000 still shows page 0
  EXPECT_EQ(t.frames[n - 1].pixels[0], 2);
}

TEST(ScanOut, RetraceWaitsReturnJustAfterARetraceAtTheRefreshRate) {
  TestPc t;
  WaitForRetrace();
  const int64_t first = t.pc.Now();
  for (int i = 0; i < 70; ++i) WaitForRetrace();
  const double seconds = double(t.pc.Now() - first) / 1e9;
  EXPECT_NEAR(seconds, 70 / 70.086, 1e-5);
  EXPECT_FALSE(Pc::InRetrace(t.pc.Now()));
  EXPECT_TRUE(Pc::InRetrace(t.pc.Now() - 2000));
}

TEST(ScanOut, ConsoleTextAppearsInTheCells) {
  TestPc t;
  TextMode3();
  Window(10, 5, 20, 6);
  TextBackground(1);
  TextColor(14);
  GotoXY(2, 1);
  Write("HELLO WORLD!");  // wraps inside the window
  EXPECT_EQ(t.pc.vga.planes[0][(4 * 80 + 10) * 2], 'H');
  EXPECT_EQ(t.pc.vga.planes[1][(4 * 80 + 10) * 2], 0x1E);
  EXPECT_EQ(t.pc.vga.planes[0][(5 * 80 + 9) * 2], 'D');
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
}

}  // namespace
