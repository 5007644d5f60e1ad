// Scan-out: what the display shows of video memory and the registers, and when.
#include "machine/scanout.h"

#include <gtest/gtest.h>

#include "machine/cpu.h"
#include "machine/fonts.h"
#include "machine/ports.h"
#include "runtime/bios.h"
#include "runtime/console.h"
#include "runtime/video_routines.h"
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
  EXPECT_EQ(raster[3 * 720 + 3], 0x3F);      // colour 15 -> palette register 3Fh
  EXPECT_EQ(raster[3 * 720 + 9 + 3], 0x14);  // colour 6 -> 14h (brown)
  // The ninth column: blank for 0xDB? It is in C0h..DFh, so it repeats the eighth.
  EXPECT_EQ(raster[3 * 720 + 8], 0x3F);
  t.pc.vga.planes[0][0] = 0xB0;  // outside C0h..DFh: the ninth column is background
  ScanOut(t.pc.vga, 0, 0, kTextFont8x16, raster);
  for (int line = 0; line < 16; ++line) EXPECT_EQ(raster[line * 720 + 8], 0x01);
}

// The DAC index of pixel x of line y inside text cell (col, row) of a 720 x 400 raster.
uint8_t CellPixel(const std::vector<uint8_t>& raster, int col, int row, int x, int y) {
  return raster[size_t(row * 16 + y) * kTextRasterWidth + col * 9 + x];
}

TEST(ScanOut, TheCursorShowsItsShapeAtItsLocation) {
  const struct {
    const char* what;
    uint8_t start, end;     // cursor start and end registers
    uint16_t startAddress;  // where the picture starts
    uint16_t location;      // cursor location register
    int col, row;           // the cell it is seen in
    int first, last;        // its lines there; first > last: not seen
  } cases[] = {
      {"underline", 0x0D, 0x0E, 0, 2 * 80 + 5, 5, 2, 13, 14},
      {"block", 0x00, 0x0F, 0, 24 * 80 + 79, 79, 24, 0, 15},
      {"one line", 0x07, 0x07, 0, 0, 0, 0, 7, 7},
      {"picture scrolled by a row", 0x0D, 0x0E, 80, 3 * 80 + 5, 5, 2, 13, 14},
      {"switched off", 0x20 | 0x0D, 0x0E, 0, 2 * 80 + 5, 5, 2, 1, 0},
      {"start after end", 0x0A, 0x05, 0, 2 * 80 + 5, 5, 2, 1, 0},
  };
  for (const auto& c : cases) {
    TestPc t;
    BiosSetVideoMode(3);  // blank cells, light grey on black
    OutPortW(kCrtcIndex, IndexedWord(kCrtcCursorStart, c.start));
    OutPortW(kCrtcIndex, IndexedWord(kCrtcCursorEnd, c.end));
    OutPortW(kCrtcIndex, IndexedWord(kCrtcCursorLocationHigh, uint8_t(c.location >> 8)));
    OutPortW(kCrtcIndex, IndexedWord(kCrtcCursorLocationLow, uint8_t(c.location)));
    std::vector<uint8_t> raster;
    ScanOut(t.pc.vga, c.startAddress, 0, kTextFont8x16, raster);
    int lit = 0;
    for (int row = 0; row < kTextRows; ++row)
      for (int col = 0; col < kTextColumns; ++col)
        for (int y = 0; y < 16; ++y)
          for (int x = 0; x < 9; ++x) {
            const bool cursor = col == c.col && row == c.row && y >= c.first && y <= c.last;
            const uint8_t pixel = CellPixel(raster, col, row, x, y);
            lit += pixel != 0;
            // All nine columns of the cursor's lines, in the cell's foreground colour.
            if (cursor) {
              ASSERT_EQ(pixel, 0x07) << c.what << ": line " << y << ", column " << x;
            }
          }
    EXPECT_EQ(lit, c.first <= c.last ? 9 * (c.last - c.first + 1) : 0) << c.what;
  }
}

TEST(ScanOut, CursorAndBlinkingCharactersFollowTheirPhases) {
  TestPc t;
  BiosSetVideoMode(3);
  BiosSetCursorPosition(0, 0);   // on a blank cell
  t.pc.vga.planes[0][2] = 0xDB;  // a full block that blinks, light grey on black
  t.pc.vga.planes[1][2] = 0x87;
  t.pc.vga.planes[0][4] = ' ';  // a blank that blinks, on black
  t.pc.vga.planes[1][4] = 0x80;
  // The cursor is shown for 8 frames and hidden for 8; blinking characters 16 and 16.
  const struct {
    uint64_t frame;
    bool cursor, character;
  } phases[] = {{0, true, true},   {7, true, true},    {8, false, true},   {15, false, true}, {16, true, false},
                {23, true, false}, {24, false, false}, {31, false, false}, {32, true, true},  {1000, false, true}};
  std::vector<uint8_t> raster;
  for (const auto& p : phases) {
    ScanOut(t.pc.vga, 0, p.frame, kTextFont8x16, raster);
    EXPECT_EQ(CellPixel(raster, 0, 0, 4, 13), p.cursor ? 0x07 : 0x00) << "cursor, frame " << p.frame;
    EXPECT_EQ(CellPixel(raster, 1, 0, 4, 4), p.character ? 0x07 : 0x00) << "character, frame " << p.frame;
    EXPECT_EQ(CellPixel(raster, 2, 0, 4, 4), 0x00) << "background, frame " << p.frame;
  }
  // With blinking off in the attribute controller's mode control, attribute bit 7 brightens the
  // background instead: the character stays, on dark grey (colour 8, DAC index 38h).
  t.pc.vga.attr.modeControl &= uint8_t(~0x08);
  ScanOut(t.pc.vga, 0, 16, kTextFont8x16, raster);
  EXPECT_EQ(CellPixel(raster, 1, 0, 4, 4), 0x07);
  EXPECT_EQ(CellPixel(raster, 2, 0, 4, 4), 0x38);
}

TEST(ScanOut, TheDisplayShowsTheTextPhasesAndRedrawsOnlyWhenOneChanges) {
  TestPc t;
  BiosSetVideoMode(3);
  t.pc.vga.planes[0][2] = 0xDB;
  t.pc.vga.planes[1][2] = 0x87;
  t.pc.vga.rasterDirty = true;
  t.frames.clear();
  std::vector<bool> redrawn;
  t.host.onFrame = [&, keep = t.host.onFrame](const DisplayFrame& f) {
    redrawn.push_back(f.rasterChanged);
    keep(f);
  };
  t.Advance(700);  // 49 frames
  ASSERT_GE(t.frames.size(), 40u);
  for (size_t i = 0; i < t.frames.size(); ++i) {
    const CapturedFrame& f = t.frames[i];
    ASSERT_EQ(f.number, i);
    ASSERT_EQ(f.width, kTextRasterWidth);
    const bool cursor = (f.number / 8) % 2 == 0, character = (f.number / 16) % 2 == 0;
    EXPECT_EQ(f.pixels[13 * kTextRasterWidth + 4], cursor ? 0x07 : 0x00) << "cursor, frame " << f.number;
    EXPECT_EQ(f.pixels[4 * kTextRasterWidth + 9 + 4], character ? 0x07 : 0x00) << "frame " << f.number;
    // Nothing else changes: the raster is made anew only when a phase turns.
    EXPECT_EQ(redrawn[i], f.number % 8 == 0) << "frame " << f.number;
  }
}

TEST(ScanOut, TheDisplayTellsAPaletteChangeInTheFrameAfterItAndOnlyThere) {
  TestPc t;
  BiosSetVideoMode(0x13);
  struct Told {
    bool raster, palette;
  };
  std::vector<Told> told;
  t.host.onFrame = [&, keep = t.host.onFrame](const DisplayFrame& f) {
    told.push_back({f.rasterChanged, f.paletteChanged});
    keep(f);
  };
  t.Advance(50);
  ASSERT_GE(told.size(), 3u);
  EXPECT_TRUE(told[0].palette);  // the first frame: nothing shown before it
  for (size_t i = 1; i < told.size(); ++i) EXPECT_FALSE(told[i].palette) << "frame " << i;
  // A DAC entry changed through the ports: the next frame tells it, with the same raster.
  const Palette before = t.pc.vga.dac.entries;
  told.clear();
  SetDacEntry(5, 1, 2, 3);
  t.Advance(50);
  ASSERT_GE(told.size(), 3u);
  EXPECT_TRUE(told[0].palette);
  EXPECT_FALSE(told[0].raster);
  for (size_t i = 1; i < told.size(); ++i) EXPECT_FALSE(told[i].palette) << "frame " << i;
  // Writing back what an entry holds changes nothing; so does a change undone before the retrace.
  told.clear();
  SetDacEntry(5, 1, 2, 3);
  SetDacEntry(6, 9, 9, 9);
  SetDacEntry(6, before[18], before[19], before[20]);
  t.Advance(50);
  for (size_t i = 0; i < told.size(); ++i) EXPECT_FALSE(told[i].palette) << "frame " << i;
}

TEST(ScanOut, TheStartAddressTakesEffectFromTheNextRetrace) {
  TestPc t;
  BiosSetVideoMode(0x13);
  OutPortW(kSeqIndex, IndexedWord(kSeqMemoryMode, 0x06));
  OutPortW(kCrtcIndex, IndexedWord(kCrtcUnderlineLocation, 0x00));
  OutPortW(kCrtcIndex, IndexedWord(kCrtcModeControl, 0xE3));
  PokeVideo(0, 1);      // page 0's first cell
  PokeVideo(16000, 2);  // page 1's first cell
  t.frames.clear();
  WaitForRetrace();  // just after a retrace
  OutPortW(kCrtcIndex, IndexedWord(kCrtcStartAddressHigh, 16000 >> 8));
  OutPortW(kCrtcIndex, IndexedWord(kCrtcStartAddressLow, 16000 & 0xFF));
  WaitForRetrace();  // this retrace latches 16000 for the picture after it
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
