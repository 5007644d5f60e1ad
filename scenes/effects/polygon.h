// The cube's polygon filler and depth sort: runs of a row, quads through an edge table, a quicksort.
#pragma once

#include <array>
#include <cstdint>

#include "machine/screen.h"

// The two x ends (end 0, end 1) of every screen row 0..199, as one FillQuad call walks its edges.
using EdgeTable = std::array<std::array<int16_t, 2>, kScreenHeight>;

// Fills row y from column x1 - 1 through x2 (ends put in order first); an end of 0 fills nothing.
void FillSpan(uint16_t x1, uint16_t x2, int16_t y, uint8_t colour, uint8_t* buffer);
// Writes the x ends of the edge from (xj, yj) to (xk, yk) into edges: end 1 for an edge
// running down the screen, end 0 for one running up; a flat edge writes only end 0 of its row.
void WalkEdge(EdgeTable& edges, int16_t xj, int16_t yj, int16_t xk, int16_t yk);
// Fills the quadrilateral with corners 1, 2, 3, 4 in that order. No clipping.
void FillQuad(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4, int16_t y4,
              uint8_t colour, uint8_t* buffer);

// Six depth keys and the face numbers that move with them.
using FaceDepthArray = std::array<int16_t, 6>;
using FaceOrderArray = std::array<uint8_t, 6>;
// Sorts depth[lo..hi] ascending and applies the same exchanges to order[lo..hi].
void SortFaces(FaceDepthArray& depth, FaceOrderArray& order, int16_t lo, int16_t hi);
