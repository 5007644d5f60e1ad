// The cube's polygon filler and depth sort: runs of a row, quads through an edge table, a quicksort.
#include "scenes/effects/polygon.h"

#include <algorithm>
#include <utility>

#include "machine/screen.h"

void FillSpan(uint16_t x1, uint16_t x2, int16_t y, uint8_t colour, uint8_t* buffer) {
  if (x1 == 0 || x2 == 0) return;
  if (x1 >= x2) std::swap(x1, x2);
  // The run starts one pixel left of its smaller end: x2 - x1 + 2 bytes.
  uint8_t* p = buffer + y * kScreenWidth + x1 - 1;
  uint16_t count = uint16_t(x2 - x1 + 2);
  if (count & 1) {
    *p++ = colour;
    --count;
  }
  // Then 16-bit words carrying the colour in both bytes.
  for (uint16_t words = count / 2; words > 0; --words) {
    p[0] = colour;
    p[1] = colour;
    p += 2;
  }
}

void WalkEdge(EdgeTable& edges, int16_t xj, int16_t yj, int16_t xk, int16_t yk) {
  const int side = yj < yk ? 1 : 0;
  if (yj == yk) {
    edges[yj][0] = xj;
    return;
  }
  const int16_t step = yj < yk ? 1 : -1;
  const int16_t dx = int16_t(xk - xj);
  const int16_t dy = int16_t(yk - yj);
  for (int16_t y = yj;; y = int16_t(y + step)) {
    // 16-bit product, quotient truncated toward zero.
    const int16_t product = int16_t((y - yj) * dx);
    edges[y][side] = int16_t(xj + product / dy);
    if (y == yk) break;
  }
}

void FillQuad(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4, int16_t y4,
              uint8_t colour, uint8_t* buffer) {
  // Rows a quad with all four corners on one row leaves unwritten read as 0: an empty run.
  EdgeTable edges{};
  const int16_t ymin = std::min({y1, y2, y3, y4});
  const int16_t ymax = std::max({y1, y2, y3, y4});
  WalkEdge(edges, x1, y1, x2, y2);
  WalkEdge(edges, x2, y2, x3, y3);
  WalkEdge(edges, x3, y3, x4, y4);
  WalkEdge(edges, x4, y4, x1, y1);
  for (int16_t y = ymin; y <= ymax; ++y) FillSpan(uint16_t(edges[y][0]), uint16_t(edges[y][1]), y, colour, buffer);
}

void SortFaces(FaceDepthArray& depth, FaceOrderArray& order, int16_t lo, int16_t hi) {
  int16_t i = lo;
  int16_t j = hi;
  const int16_t pivot = depth[(lo + hi) / 2];
  do {
    while (depth[i] < pivot) ++i;
    while (pivot < depth[j]) --j;
    // Equal keys are exchanged too, an element with itself when i = j: the sort is not stable.
    if (i <= j) {
      std::swap(depth[i], depth[j]);
      std::swap(order[i], order[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) SortFaces(depth, order, lo, j);
  if (i < hi) SortFaces(depth, order, i, hi);
}
