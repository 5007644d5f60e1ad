// The two BIOS fonts: every character drawn, the graphics font's lines joining across cells.
#include "machine/fonts.h"

#include <cstring>
#include <set>

#include <gtest/gtest.h>

namespace {

// A glyph is eight consecutive bytes, one per row from the top, with the leftmost pixel in bit 7.
// Character 0xB3 at row 0, column 3 is bit 4 of byte 179 * 8 = 1432.
bool Lit8x8(int code, int row, int col) { return (kGraphicsFont8x8[code * 8 + row] >> (7 - col)) & 1; }

// The caller's rows must equal the glyph's height in bytes, 8 or 16 here; a larger count would run
// on into the next character.
bool Blank(const uint8_t* glyph, int rows) {
  for (int r = 0; r < rows; ++r)
    if (glyph[r]) return false;
  return true;
}

TEST(GraphicsFont, DrawsEveryCharacterButTheBlankOnesDistinctly) {
  std::set<uint64_t> seen;  // each glyph's eight rows as one number
  for (int code = 0; code < 256; ++code) {
    const uint8_t* glyph = &kGraphicsFont8x8[code * 8];
    const bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
    EXPECT_EQ(Blank(glyph, 8), blank) << "character " << std::hex << code;
    // Distinct shapes are required just of 0x21 to 0x7E; characters outside that range may share a
    // glyph.
    if (code > 0x20 && code < 0x7F) {
      uint64_t rows = 0;
      // Copying avoids reading a byte table through a uint64_t pointer, which could be misaligned.
      // The host's byte order doesn't matter, since the numbers are compared for equality alone.
      std::memcpy(&rows, glyph, 8);
      EXPECT_TRUE(seen.insert(rows).second) << "character " << char(code) << " looks like another";
    }
  }
}

TEST(TextFont, HoldsAGlyphForEveryCharacterButTheBlankOnes) {
  for (int code = 0; code < 256; ++code) {
    const bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
    // The comparison works both ways: an empty glyph at another code fails, and so does a drawn
    // one at 0x00, 0x20 or 0xFF.
    EXPECT_EQ(Blank(&kTextFont8x16[code * 16], 16), blank) << "character " << std::hex << code;
  }
}

// The lines of a box-drawing character that reach each edge: 0 none, 1 single, 2 double.
struct Box {
  // The four arms index a three-row table in ExpectEdge, so they must stay within 0 to 2.
  int code, up, down, left, right;
};

// What an edge shows: a single line crosses it at position 3, a double one at 2 and 4.
void ExpectEdge(int code, int arm, const char* edge, bool (*lit)(int code, int at)) {
  // Arm 0 demands that positions 2 to 4 are dark, so a stray line fails too. Pixels elsewhere on
  // the edge aren't examined.
  const bool expected[3][3] = {{false, false, false}, {false, true, false}, {true, false, true}};
  for (int at = 2; at <= 4; ++at)
    EXPECT_EQ(lit(code, at), expected[arm][at - 2])
        << "character " << std::hex << code << ", " << edge << " edge at " << at;
}

TEST(GraphicsFont, BoxDrawingLinesMeetTheEdgesWhereTheNeighboursJoin) {
  const Box boxes[] = {
      {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0}, {0xB7, 0, 2, 1, 0},
      {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0}, {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0},
      {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0}, {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1},
      {0xC2, 0, 1, 1, 1}, {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
      {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2}, {0xCB, 0, 2, 2, 2},
      {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2}, {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1},
      {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1}, {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2},
      {0xD6, 0, 2, 0, 1}, {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
  };
  for (const Box& b : boxes) {
    // For top and bottom, at is a column; for left and right it is a row. Thus 0xB5 {1, 1, 2, 0}
    // needs column 3 lit in rows 0 and 7, rows 2 and 4 lit in column 0, and nothing at rows 2 to 4
    // of column 7.
    ExpectEdge(b.code, b.up, "top", [](int code, int at) { return Lit8x8(code, 0, at); });
    ExpectEdge(b.code, b.down, "bottom", [](int code, int at) { return Lit8x8(code, 7, at); });
    ExpectEdge(b.code, b.left, "left", [](int code, int at) { return Lit8x8(code, at, 0); });
    ExpectEdge(b.code, b.right, "right", [](int code, int at) { return Lit8x8(code, at, 7); });
  }
}

TEST(GraphicsFont, BlocksFillTheirPartOfTheCell) {
  const struct {
    int code;
    uint8_t rows[8];
  } blocks[] = {
      {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0xDC, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0xDD, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},
      {0xDE, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
      {0xDF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
  };
  for (const auto& b : blocks)
    for (int r = 0; r < 8; ++r) EXPECT_EQ(kGraphicsFont8x8[b.code * 8 + r], b.rows[r]) << std::hex << b.code;
  // The shades: a quarter, a half and three quarters of the pixels lit.
  const int lit[3] = {16, 32, 48};
  // The total is checked, not the pattern, so a shade's pixels can be rearranged freely.
  for (int i = 0; i < 3; ++i) {
    int count = 0;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) count += Lit8x8(0xB0 + i, r, c);
    EXPECT_EQ(count, lit[i]) << std::hex << 0xB0 + i;
  }
}

}  // namespace
