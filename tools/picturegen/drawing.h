// Flat drawing for the pictures that are not photographs: shape masks, outlines, rotation of
// a small canvas onto a picture, and deterministic noise.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/picturegen/image.h"

namespace drawing {

// A grid of bytes the size of a picture or smaller: shapes are drawn into it as non-zero.
struct Mask {
  int width = Image::kWidth;
  int height = Image::kHeight;
  std::vector<uint8_t> cells = std::vector<uint8_t>(Image::kWidth * Image::kHeight, 0);

  Mask() = default;
  Mask(int w, int h) : width(w), height(h), cells(w * h, 0) {}
  bool Inside(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
  uint8_t Get(int x, int y) const { return Inside(x, y) ? cells[y * width + x] : 0; }
  void Set(int x, int y, uint8_t value) {
    if (Inside(x, y)) cells[y * width + x] = value;
  }
};

// Shapes, set to value wherever a pixel's centre lies inside them.
void FillRect(Mask& mask, int x0, int y0, int x1, int y1, uint8_t value = 1);
void FillEllipse(Mask& mask, double cx, double cy, double rx, double ry, uint8_t value = 1);
// A stroke of round ends: every point within radius of the segment from (x0, y0) to (x1, y1).
void FillCapsule(Mask& mask, double x0, double y0, double x1, double y1, double radius, uint8_t value = 1);
// A convex or concave polygon, by the even-odd rule.
void FillPolygon(Mask& mask, const std::vector<double>& xy, uint8_t value = 1);

// Paints the non-zero cells of a picture-sized mask: cells within thickness steps of the
// mask's edge (4-neighbour steps) in outline, the rest in fill.
void PaintOutlined(Image& image, const Mask& mask, uint8_t fill, uint8_t outline, int thickness);

// Distance of each non-zero cell to the nearest zero cell (chamfer 3-4, in pixels), 0 outside.
std::vector<float> DistanceInside(const Mask& mask);

// A hash of integer coordinates and a seed to 0..1.
double Hash(int x, int y, int seed);
// Smooth value noise over cells of the given size, -1..1.
double ValueNoise(double x, double y, double cell, int seed);

}  // namespace drawing
