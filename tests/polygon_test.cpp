// The cube's polygon filler and depth sort: runs, edge walks, quads and the quicksort's exchanges.
#include "scenes/effects/polygon.h"

#include <vector>

#include <gtest/gtest.h>

#include "machine/screen.h"

namespace {

using Buffer = std::vector<uint8_t>;

// Columns of row y that hold colour, as a list.
std::vector<int> FilledColumns(const Buffer& b, int y, uint8_t colour) {
  std::vector<int> columns;
  for (int x = 0; x < 320; ++x)
    if (b[y * 320 + x] == colour) columns.push_back(x);
  return columns;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int x = from; x <= to; ++x) v.push_back(x);
  return v;
}

TEST(FillSpan, CoversOneLeftOfItsSmallerEndAndSkipsAnEndAtZero) {
  struct Case {
    uint16_t x1, x2;
    int first, last;  // first > last: nothing filled
  } cases[] = {
      {10, 3, 2, 10},                    // ends swapped
      {3, 10, 2, 10}, {5, 5, 4, 5},      // equal ends cover two pixels
      {0, 100, 1, 0},                    // an end at column 0 is an empty run
      {100, 0, 1, 0}, {1, 319, 0, 319},  // the whole row
      {1, 2, 0, 2},                      // odd count: a byte, then a word
  };
  for (const Case& c : cases) {
    Buffer b(kScreenBytes, 0);
    FillSpan(c.x1, c.x2, 77, 9, b.data());
    EXPECT_EQ(FilledColumns(b, 77, 9), Range(c.first, c.last)) << c.x1 << ", " << c.x2;
    int elsewhere = 0;
    for (int i = 0; i < kScreenBytes; ++i) elsewhere += (i / 320 != 77 && b[i] != 0);
    EXPECT_EQ(elsewhere, 0);
  }
}

TEST(WalkEdge, InterpolatesWithTruncationIntoTheEndOfItsDirection) {
  constexpr int16_t kUnwritten = -999;
  struct Case {
    const char* what;
    int16_t xj, yj, xk, yk;
    int side;
    std::vector<int16_t> ends;  // rows 0..4
  } cases[] = {
      {"down and right", 10, 0, 20, 4, 1, {10, 12, 15, 17, 20}},
      {"down and left: -2.5 truncates to -2", 20, 0, 10, 4, 1, {20, 18, 15, 13, 10}},
      {"up and right", 10, 4, 20, 0, 0, {20, 17, 15, 12, 10}},
  };
  for (const Case& c : cases) {
    EdgeTable edges;
    for (auto& row : edges) row = {kUnwritten, kUnwritten};
    WalkEdge(edges, c.xj, c.yj, c.xk, c.yk);
    for (int y = 0; y <= 4; ++y) {
      EXPECT_EQ(edges[y][c.side], c.ends[y]) << c.what << " row " << y;
      EXPECT_EQ(edges[y][1 - c.side], kUnwritten) << c.what << " row " << y;
    }
    EXPECT_EQ(edges[5][0], kUnwritten);
    EXPECT_EQ(edges[5][1], kUnwritten);
  }
  // A flat edge writes end 0 of its row, with its first corner's x, and nothing else.
  EdgeTable edges;
  for (auto& row : edges) row = {kUnwritten, kUnwritten};
  WalkEdge(edges, 30, 7, 50, 7);
  EXPECT_EQ(edges[7][0], 30);
  EXPECT_EQ(edges[7][1], kUnwritten);
}

TEST(FillQuad, FlatTopRowGetsBothEnds) {
  // Corners (10, 10), (20, 10), (25, 20), (5, 20): flat top and bottom edges.
  Buffer b(kScreenBytes, 0);
  FillQuad(10, 10, 20, 10, 25, 20, 5, 20, 4, b.data());
  // Top row: end 0 from the up-running edge 4->1 (10), end 1 from 2->3 (20).
  EXPECT_EQ(FilledColumns(b, 10, 4), Range(9, 20));
  // Row 15: ends 5 + 25 / 10 = 7 and 20 + 25 / 10 = 22.
  EXPECT_EQ(FilledColumns(b, 15, 4), Range(6, 22));
  // Bottom row: the flat edge 3->4 writes 25 into end 0, the later edge 4->1 writes 5.
  EXPECT_EQ(FilledColumns(b, 20, 4), Range(4, 25));
  EXPECT_TRUE(FilledColumns(b, 9, 4).empty());
  EXPECT_TRUE(FilledColumns(b, 21, 4).empty());
}

TEST(FillQuad, WindingDoesNotMatter) {
  // A parallelogram whose edges divide exactly, so that walking them backwards gives the same ends.
  Buffer clockwise(kScreenBytes, 0), anticlockwise(kScreenBytes, 0);
  FillQuad(100, 50, 140, 60, 140, 90, 100, 80, 3, clockwise.data());
  FillQuad(100, 80, 140, 90, 140, 60, 100, 50, 3, anticlockwise.data());
  EXPECT_EQ(clockwise, anticlockwise);
  EXPECT_EQ(FilledColumns(clockwise, 50, 3), Range(99, 100));  // the top corner: x1 = x2
}

TEST(FillQuad, AllCornersOnOneRowDrawNothing) {
  Buffer b(kScreenBytes, 0);
  FillQuad(10, 30, 40, 30, 60, 30, 20, 30, 5, b.data());
  EXPECT_EQ(b, Buffer(kScreenBytes, 0));
}

TEST(SortFaces, ExchangesEqualKeysExactlyAsTheQuicksortDoes) {
  struct Case {
    FaceDepthArray keys;
    FaceDepthArray sortedKeys;
    FaceOrderArray order;
  } cases[] = {
      // The cube's first frame.
      {{0, -30, 0, 0, 0, 30}, {-30, 0, 0, 0, 0, 30}, {1, 3, 4, 0, 2, 5}},
      // All equal: both scans stop at once, so every pair is exchanged, then each half again.
      {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {3, 4, 5, 0, 1, 2}},
      {{5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}},
      {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    FaceDepthArray keys = c.keys;
    FaceOrderArray order = {0, 1, 2, 3, 4, 5};
    SortFaces(keys, order, 0, 5);
    EXPECT_EQ(keys, c.sortedKeys);
    EXPECT_EQ(order, c.order);
  }
  // Two equal keys in order still trade places.
  FaceDepthArray keys = {0, 0, 9, 9, 9, 9};
  FaceOrderArray order = {10, 20, 0, 0, 0, 0};
  SortFaces(keys, order, 0, 1);
  EXPECT_EQ(order[0], 20);
  EXPECT_EQ(order[1], 10);
}

}  // namespace
