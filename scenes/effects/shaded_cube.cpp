// The shaded cube: a solid cube turning about three axes and bouncing across the screen.
#include "scenes/effects/shaded_cube.h"

#include <cmath>
#include <numbers>

#include "machine/screen.h"
#include "runtime/bios.h"
#include "runtime/heap.h"
#include "runtime/video_routines.h"
#include "scenes/scenes.h"

std::array<int16_t, 256> SineTable{};

void BuildSineTable() {
  for (int i = 0; i < 256; ++i) SineTable[i] = int16_t(std::round(128 * std::sin(i * std::numbers::pi / 128)));
}

int16_t TableSin(uint8_t a) { return SineTable[a]; }

// The modulus is 255, not 256: entry 255 is never read.
int16_t TableCos(uint8_t a) { return SineTable[(a + 192) % 255]; }

const std::array<std::array<int16_t, 3>, 8> CubeVertices{{
    {-30, -30, -30},
    {-30, -30, 30},
    {30, -30, 30},
    {30, -30, -30},
    {-30, 30, -30},
    {-30, 30, 30},
    {30, 30, 30},
    {30, 30, -30},
}};

const std::array<std::array<uint8_t, 4>, 6> CubeFaces{{
    {0, 4, 5, 1},  // X = -30
    {0, 3, 7, 4},  // Z = -30
    {0, 1, 2, 3},  // Y = -30
    {4, 5, 6, 7},  // Y = 30
    {7, 6, 2, 3},  // X = 30
    {1, 2, 6, 5},  // Z = 30
}};

namespace {

// Signed 16-bit product, sum and truncating division, as the cube's arithmetic is done.
int16_t Mul(int16_t a, int16_t b) { return int16_t(a * b); }
int16_t Div(int16_t a, int16_t b) { return int16_t(a / b); }

// Fills face f at the corners of the last projection.
void FillFace(const CubeState& state, uint8_t f, uint8_t colour, uint8_t* buffer) {
  const auto& c = CubeFaces[f];
  FillQuad(state.sx[c[0]], state.sy[c[0]], state.sx[c[1]], state.sy[c[1]], state.sx[c[2]], state.sy[c[2]],
           state.sx[c[3]], state.sy[c[3]], colour, buffer);
}

}  // namespace

void DrawCubeFrame(CubeState& state, uint8_t* buffer) {
  // Erase: the faces the last frame drew, where it drew them.
  if (state.frame > 1)
    for (int p = 3; p <= 5; ++p) FillFace(state, state.FaceOrder[p], 0, buffer);

  // Turn and project the corners about the eye at z = 150.
  const int16_t s1 = TableSin(state.a1), c1 = TableCos(state.a1);
  const int16_t s2 = TableSin(state.a2), c2 = TableCos(state.a2);
  const int16_t s3 = TableSin(state.a3), c3 = TableCos(state.a3);
  for (int i = 0; i < 8; ++i) {
    const int16_t X = CubeVertices[i][0], Y = CubeVertices[i][1], Z = CubeVertices[i][2];
    const int16_t t1 = Div(int16_t(Mul(X, c1) - Mul(Z, s1)), 128);
    const int16_t t2 = Div(int16_t(Mul(Y, c2) - Mul(t1, s2)), 128);
    const int16_t t3 = Div(int16_t(Mul(X, s1) + Mul(Z, c1)), 128);
    const int16_t x = Div(int16_t(Mul(Y, s2) + Mul(t1, c2)), 128);
    const int16_t y = Div(int16_t(Mul(t3, s3) + Mul(t2, c3)), 128);
    const int16_t z = Div(int16_t(Mul(t3, c3) - Mul(t2, s3)), 128);
    state.sx[i] = int16_t(Div(Mul(-150, x), int16_t(z - 150)) + state.cx);
    state.sy[i] = int16_t(Div(Mul(-150, y), int16_t(z - 150)) + state.cy);
    state.sz[i] = z;
  }

  // Move the centre; this frame is drawn about the old one.
  state.cx += state.dx;
  if (state.cx > 250) state.dx = -1;
  if (state.cx < 80) state.dx = 1;
  state.cy += state.dy;
  if (state.cy < 60) state.dy = 1;
  if (state.cy > 125) state.dy = -1;

  // Depth keys: the mean depth of each face's corners.
  for (uint8_t f = 0; f < 6; ++f) {
    const auto& c = CubeFaces[f];
    state.FaceDepth[f] = Div(int16_t(state.sz[c[0]] + state.sz[c[1]] + state.sz[c[2]] + state.sz[c[3]]), 4);
    state.FaceOrder[f] = f;
  }
  SortFaces(state.FaceDepth, state.FaceOrder, 0, 5);

  // Draw the three nearest faces, farthest first, brighter the nearer.
  for (int p = 3; p <= 5; ++p) FillFace(state, state.FaceOrder[p], uint8_t(state.FaceDepth[p] + 1), buffer);

  state.a3 += 2;
  state.a1 += 2;
  state.a2 -= 2;
}

void ShadedCube() {
  BiosSetVideoMode(0x13);
  uint8_t* buffer = static_cast<uint8_t*>(GetMem(kScreenBytes));
  ClearFrameBuffer(buffer);
  BuildSineTable();
  // A ramp from black to light blue in entries 1..63.
  for (int i = 1; i <= 63; ++i) SetDacEntry(uint8_t(i), uint8_t(i / 4), uint8_t(i / 2), uint8_t(i));
  CubeState state;
  do {
    DrawCubeFrame(state, buffer);
    ShowFrameBuffer(buffer);
    PaceToDisplay();
    ++state.frame;
  } while (state.frame <= 400);
  FreeMem(buffer, kScreenBytes);
}
