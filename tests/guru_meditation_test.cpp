// The failure screen: its cells, the blinking frame, column 80 left alone, the cursor hidden.
#include "scenes/effects/guru_meditation.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/console.h"
#include "scenes/scenes.h"
#include "tests/testing.h"

namespace {

// The character the frame leaves in each cell of rows 1..6 (1-based column and row), or 0
// where the frame writes nothing.
uint8_t FrameChar(int column, int row) {
  if (column == 80) return 0;
  if (row == 6) return kGuruEdge;
  if (column == 1 || column == 79) return kGuruSide;
  if (row == 1) return kGuruEdge;
  return 0;
}

// The text lines' character at a cell, or 0.
uint8_t TextChar(int column, int row) {
  const std::string_view line = row == kGuruFailureRow  ? kGuruFailureLine
                                : row == kGuruNumberRow ? kGuruNumberLine
                                                        : std::string_view();
  const int i = column - kGuruTextColumn;
  return i >= 0 && i < int(line.size()) ? uint8_t(line[i]) : 0;
}

struct Cell {
  uint8_t ch, attr;
};
Cell At(const std::vector<uint8_t>& cells, int column, int row) {
  const size_t i = size_t((row - 1) * 80 + (column - 1)) * 2;
  return {cells[i], cells[i + 1]};
}

// One run of the scene in text mode 3, as the ending gives it.
class GuruRun : public ::testing::Test {
 protected:
  void SetUp() override {
    TextMode3();
    Window(1, 1, 80, 25);
    const int64_t start = t.pc.Now();
    GuruMeditationScene();
    seconds = double(t.pc.Now() - start) / 1e9;
    ASSERT_FALSE(t.frames.empty());
  }
  TestPc t;
  double seconds = 0;
};

}  // namespace

// At the end the two lines are red on black at their columns and the frame is all there but
// drawn black on black, with full blocks at the top corners and half blocks at the bottom ones.
TEST_F(GuruRun, EndsWithRedLinesAndABlackFrame) {
  const std::vector<uint8_t>& cells = t.frames.back().cells;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      SCOPED_TRACE(testing::Message() << "column " << column << ", row " << row);
      const Cell c = At(cells, column, row);
      const uint8_t frame = row <= 6 ? FrameChar(column, row) : 0;
      const uint8_t text = TextChar(column, row);
      if (frame) {
        EXPECT_EQ(c.ch, frame);
        EXPECT_EQ(c.attr, 0x00);
      } else if (text) {
        EXPECT_EQ(c.ch, text);
        EXPECT_EQ(c.attr, 0x04);
      } else {
        EXPECT_EQ(c.ch, ' ');
        EXPECT_EQ(c.attr >> 4, 0) << "background not black";
      }
    }
  EXPECT_EQ(TextAttr(), 0x00);
}

// The frame is lit three times for a second and dark for a second after each; column 80 is never
// written; the cursor is hidden (bit 5 of the cursor start line) and stays so.
TEST_F(GuruRun, BlinksThreeTimesWithColumn80Untouched) {
  std::vector<std::pair<uint8_t, int64_t>> phases;  // frame colour at (1, 1) and when it began
  for (const CapturedFrame& f : t.frames) {
    ASSERT_EQ(f.cells.size(), 80u * 25 * 2);
    const uint8_t attr = At(f.cells, 1, 1).attr;
    if (phases.empty() || phases.back().first != attr) phases.push_back({attr, f.timeNs});
    for (int row = 1; row <= 25; ++row) {
      const Cell c = At(f.cells, 80, row);
      ASSERT_EQ(c.ch, ' ') << "row " << row;
      ASSERT_EQ(c.attr, At(f.cells, 80, 25).attr) << "row " << row;
    }
    // Whatever the phase, the frame is whole: every cell of it in the same colour.
    for (int row = 1; row <= 6; ++row)
      for (int column = 1; column <= 79; ++column)
        if (FrameChar(column, row)) {
          ASSERT_EQ(At(f.cells, column, row).ch, FrameChar(column, row));
          ASSERT_EQ(At(f.cells, column, row).attr, attr);
        }
  }
  ASSERT_EQ(phases.size(), 6u);
  for (size_t i = 0; i < phases.size(); ++i) {
    EXPECT_EQ(phases[i].first, i % 2 == 0 ? 0x04 : 0x00) << "phase " << i;
    if (i > 0) {
      EXPECT_NEAR(double(phases[i].second - phases[i - 1].second) / 1e6, 1000, 15) << "phase " << i;
    }
  }
  EXPECT_NEAR(seconds, 6.0, 0.01);
  EXPECT_TRUE(t.pc.vga.crtc.CursorOff()) << "cursor not hidden";
}

// The same screen as the recorder writes it for the scene, in the whole run: six text captures
// (lit, dark, three times), the last one with the frame in black.
TEST(GuruMeditationScene, RecorderTextCaptures) {
  const std::string dir = TempDir("guru-text");
  const RecorderRun run = RunRecorder("--scene GuruMeditationScene --text '" + dir + "/text.jsonl'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::ifstream in(dir + "/text.jsonl");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 6u);
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "capture " << i);
    EXPECT_NE(lines[i].find("\"scene\":\"GuruMeditationScene\""), std::string::npos);
    // Rows 1 to 6 as text and as attributes.
    const std::string frameTop = "\"\u2588" + [] {
      std::string s;
      for (int k = 0; k < 77; ++k) s += "\u2580";
      return s;
    }() + "\u2588 \"";
    EXPECT_NE(lines[i].find("\"chars\":[" + frameTop), std::string::npos);
    const std::string lineTwo = "\"\u2588           " + std::string(kGuruFailureLine) + "           \u2588 \"";
    EXPECT_NE(lines[i].find(lineTwo), std::string::npos);
    const std::string frameColour = i % 2 == 0 ? "04" : "00";
    std::string attrsTop = "\"attrs\":[\"";
    for (int c = 0; c < 79; ++c) attrsTop += frameColour;
    EXPECT_NE(lines[i].find(attrsTop), std::string::npos);
  }
}
