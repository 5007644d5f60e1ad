// The shaded cube's tables, state and frame, for the scene and its tests.
#pragma once

#include <array>
#include <cstdint>

#include "scenes/effects/polygon.h"

// round(128 sin(i pi / 128)): a full turn in 256 steps, values -128..128.
extern std::array<int16_t, 256> SineTable;
void BuildSineTable();
// The table's sine of an 8-bit angle.
int16_t TableSin(uint8_t a);
// SineTable[(a + 192) mod 255]: minus the cosine for a = 0..62, one step past it from 63 on.
int16_t TableCos(uint8_t a);

// The eight corners (X, Y, Z) of the cube, 30 from its centre on every axis.
extern const std::array<std::array<int16_t, 3>, 8> CubeVertices;
// The six faces, each four corner numbers in drawing order.
extern const std::array<std::array<uint8_t, 4>, 6> CubeFaces;

// Everything one frame of the cube leaves for the next.
struct CubeState {
  std::array<int16_t, 8> sx{};  // corner screen positions of the last projection
  std::array<int16_t, 8> sy{};
  std::array<int16_t, 8> sz{};  // corner depths: larger is nearer
  FaceDepthArray FaceDepth{};   // sorted depth keys of the last frame
  FaceOrderArray FaceOrder{};   // the face numbers that moved with them
  uint8_t a1 = 0;               // rotation angles, wrapping at 256
  uint8_t a2 = 0;
  uint8_t a3 = 0;
  int16_t cx = 120;  // cube centre on the screen and its steps
  int16_t cy = 80;
  int16_t dx = 1;
  int16_t dy = 1;
  int16_t frame = 1;  // j: the frame about to be drawn
};

// Erases the previous frame's three faces (none before the first), turns and projects the
// corners, moves the centre, sorts the faces and draws the three nearest; then turns the angles.
void DrawCubeFrame(CubeState& state, uint8_t* buffer);
