// The text console: start-up, the normal attribute, and the window scrolling at its bottom.
#include "runtime/console.h"

#include <string>

#include <gtest/gtest.h>

#include "runtime/bios.h"
#include "tests/testing.h"

namespace {

// What the screen holds outside the window under test.
constexpr uint8_t kBackdropAttr = 0x4E;

// Text mode with every cell '#' in the backdrop's attribute.
void FillBackdrop(Pc& pc) {
  BiosSetVideoMode(3);
  for (int i = 0; i < kTextCells; ++i) {
    pc.vga.planes[0][i * 2] = '#';
    pc.vga.planes[1][i * 2] = kBackdropAttr;
  }
}

TEST(Console, StartUpTakesTheNormalAttributeUnderTheCursorWithoutBlink) {
  struct Case {
    const char* what;
    uint8_t mode;
    uint8_t underCursor;
    uint8_t normal;
  };
  const Case cases[] = {
      {"blinking yellow on blue", 3, 0x9E, 0x1E},
      {"light grey on black", 3, 0x07, 0x07},
      {"a graphics mode: text mode 3 first", 0x13, 0x9E, 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPc t;
    BiosSetVideoMode(3);
    t.pc.vga.planes[1][0] = c.underCursor;
    if (c.mode != 3) BiosSetVideoMode(c.mode);
    t.pc.console.left = 9, t.pc.console.bottom = 19;  // a window left over: start-up resets it
    ConsoleInit();
    EXPECT_EQ(BiosVideoMode(), 3);
    EXPECT_EQ(TextAttr(), c.normal);
    EXPECT_EQ(t.pc.console.left, 0);
    EXPECT_EQ(t.pc.console.bottom, kTextRows - 1);
    TextColor(14);
    TextBackground(4);
    NormVideo();
    EXPECT_EQ(TextAttr(), c.normal);
  }
}

// A window of 4 columns and 3 rows, screen columns 3..6 and rows 2..4.
TEST(ConsoleScrolling, TheWindowScrollsUpInTheCurrentAttributeAndTheCursorStaysOnItsLastRow) {
  TestPc t;
  FillBackdrop(t.pc);
  Window(3, 2, 6, 4);
  ClrScr();
  SetTextAttr(0x1F);
  WriteLn("one");
  WriteLn("two");
  SetTextAttr(0x2E);
  // "thre" fills the last row and wraps: the window scrolls, "e!" goes on the new last row,
  // and its line end scrolls once more.
  WriteLn("three!");
  TextScreen expected = TextScreen::Blank(kBackdropAttr);
  for (int row = 1; row <= kTextRows; ++row) expected.Put(row, 1, std::string(kTextColumns, '#'), kBackdropAttr);
  expected.Put(2, 3, "thre", 0x2E);
  expected.Put(3, 3, "e!  ", 0x2E);
  expected.Put(4, 3, "    ", 0x2E);
  EXPECT_EQ(FirstDifference(TextScreen::Of(t.pc), expected), "");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 3);
  // Scrolling again keeps the cursor where it is.
  WriteLn();
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(TextScreen::Of(t.pc).Text(2, 3, 4), "e!  ");
}

TEST(ConsoleScrolling, TheWholeScreenScrollsItsTopRowAway) {
  TestPc t;
  FillBackdrop(t.pc);
  Window(1, 1, kTextColumns, kTextRows);
  SetTextAttr(0x17);
  for (int i = 1; i <= 30; ++i) WriteLn("line " + std::to_string(i));
  const TextScreen screen = TextScreen::Of(t.pc);
  // 30 line ends on 25 rows: six rows have gone off the top, and the last row is blank. Lines
  // from the 26th on were written on rows that scrolling had blanked.
  EXPECT_EQ(screen.Text(1, 1, 8), "line 7##");
  EXPECT_EQ(screen.Text(19, 1, 8), "line 25#");
  EXPECT_EQ(screen.Text(20, 1, 8), "line 26 ");
  EXPECT_EQ(screen.Text(24, 1, 8), "line 30 ");
  EXPECT_EQ(screen.Line(25), "");
  EXPECT_EQ(screen.Attr(25, 1), 0x17);
  EXPECT_EQ(screen.Attr(25, kTextColumns), 0x17);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), kTextRows);
}

}  // namespace
