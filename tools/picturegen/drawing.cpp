// Flat drawing helpers for the lettered and drawn pictures.
#include "tools/picturegen/drawing.h"

#include <algorithm>
#include <cmath>

namespace drawing {

// Both corners are inclusive. The rectangle is clipped to the mask, so one lying outside it, or
// with its corners reversed, sets nothing.
void FillRect(Mask& mask, int x0, int y0, int x1, int y1, uint8_t value) {
  for (int y = std::max(y0, 0); y <= std::min(y1, mask.height - 1); ++y)
    for (int x = std::max(x0, 0); x <= std::min(x1, mask.width - 1); ++x) mask.Set(x, y, value);
}

void FillEllipse(Mask& mask, double cx, double cy, double rx, double ry, uint8_t value) {
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x) {
      // Cells are tested at their centres, hence the half; rx and ry must not be zero.
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) mask.Set(x, y, value);
    }
}

void FillCapsule(Mask& mask, double x0, double y0, double x1, double y1, double radius, uint8_t value) {
  const double vx = x1 - x0, vy = y1 - y0;
  const double length2 = vx * vx + vy * vy;
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x) {
      const double px = x + 0.5 - x0, py = y + 0.5 - y0;
      // The nearest point on the segment, as a fraction of its length; clamping it rounds the
      // ends. Coinciding end points would divide by zero, so they take 0 and give a disc.
      const double t = length2 > 0 ? std::clamp((px * vx + py * vy) / length2, 0.0, 1.0) : 0.0;
      const double dx = px - t * vx, dy = py - t * vy;
      if (dx * dx + dy * dy <= radius * radius) mask.Set(x, y, value);
    }
}

// Fills by the even-odd rule, row by row, so a region the outline covers twice stays empty. The
// last point joins back to the first.
void FillPolygon(Mask& mask, const std::vector<double>& xy, uint8_t value) {
  const size_t n = xy.size() / 2;
  for (int y = 0; y < mask.height; ++y) {
    const double py = y + 0.5;
    std::vector<double> crossings;
    for (size_t i = 0; i < n; ++i) {
      const double ax = xy[2 * i], ay = xy[2 * i + 1];
      const double bx = xy[2 * ((i + 1) % n)], by = xy[2 * ((i + 1) % n) + 1];
      // Counting an end on the row centre as above it on just one side keeps the number of
      // crossings even where edges meet there. It also skips level edges, for which by - ay would
      // be zero.
      if ((ay <= py) != (by <= py)) crossings.push_back(ax + (py - ay) * (bx - ax) / (by - ay));
    }
    std::sort(crossings.begin(), crossings.end());
    // Crossings at 2.0 and 5.0 fill cells 2, 3 and 4.
    for (size_t i = 0; i + 1 < crossings.size(); i += 2)
      for (int x = 0; x < mask.width; ++x)
        if (x + 0.5 >= crossings[i] && x + 0.5 < crossings[i + 1]) mask.Set(x, y, value);
  }
}

void PaintOutlined(Image& image, const Mask& mask, uint8_t fill, uint8_t outline, int thickness) {
  std::vector<int> steps(mask.cells.size(), 0);
  // Steps to the edge: 1 for a cell beside a zero cell (or the mask's border), and so on.
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x) {
      if (!mask.Get(x, y)) continue;
      // This value survives if no zero cell lies within reach, and marks the cell as fill.
      int nearest = thickness + 1;
      for (int dy = -thickness; dy <= thickness; ++dy)
        for (int dx = -thickness; dx <= thickness; ++dx) {
          const int d = std::abs(dx) + std::abs(dy);
          // Steps count along rows and columns, so at thickness 1 a cell touching the outside only
          // at a corner is not outline.
          if (d == 0 || d > thickness) continue;
          if (!mask.Get(x + dx, y + dy)) nearest = std::min(nearest, d);
        }
      steps[y * mask.width + x] = nearest;
    }
  for (int y = 0; y < std::min(mask.height, Image::kHeight); ++y)
    for (int x = 0; x < std::min(mask.width, Image::kWidth); ++x) {
      if (!mask.Get(x, y)) continue;
      image.At(x, y) = steps[y * mask.width + x] <= thickness ? outline : fill;
    }
}

// Approximate distance from each set cell to the nearest zero cell, found in two sweeps; outside
// the mask counts as zero.
std::vector<float> DistanceInside(const Mask& mask) {
  const int w = mask.width, h = mask.height;
  const float kFar = 1e6f;
  std::vector<float> d(w * h);
  for (int i = 0; i < w * h; ++i) d[i] = mask.cells[i] ? kFar : 0.0f;
  auto at = [&](int x, int y) { return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0f : d[y * w + x]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float& v = d[y * w + x];
      if (v == 0) continue;
      v = std::min(
          {v, at(x - 1, y) + 1.0f, at(x, y - 1) + 1.0f, at(x - 1, y - 1) + 1.3333f, at(x + 1, y - 1) + 1.3333f});
    }
  // The first sweep saw only neighbours above and to the left; this one brings in the rest. In the
  // middle of a tall strip three cells wide, 1, 2, 1.3333 becomes 1, 2, 1.
  for (int y = h - 1; y >= 0; --y)
    for (int x = w - 1; x >= 0; --x) {
      float& v = d[y * w + x];
      if (v == 0) continue;
      v = std::min(
          {v, at(x + 1, y) + 1.0f, at(x, y + 1) + 1.0f, at(x + 1, y + 1) + 1.3333f, at(x - 1, y + 1) + 1.3333f});
    }
  return d;
}

double Hash(int x, int y, int seed) {
  // Unsigned arithmetic wraps, so negative coordinates and overflow are well defined.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // The low 24 bits give a value from 0 to 1, both included.
  return (h & 0xFFFFFF) / double(0xFFFFFF);
}

double ValueNoise(double x, double y, double cell, int seed) {
  const double fx = x / cell, fy = y / cell;
  // Floor, not truncation, keeps tx and ty from 0 up to 1 for negative positions: x = -3 with cell
  // 8 gives ix = -1 and tx = 0.625.
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const double tx = fx - ix, ty = fy - iy;
  // The easing is flat at 0 and 1, so no crease shows where cells meet.
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const double a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
  const double c = Hash(ix, iy + 1, seed), e = Hash(ix + 1, iy + 1, seed);
  const double top = a + (b - a) * sx, bottom = c + (e - c) * sx;
  // Stretches the blend from 0..1 to -1..1.
  return 2.0 * (top + (bottom - top) * sy) - 1.0;
}

}  // namespace drawing
