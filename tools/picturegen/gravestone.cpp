// The carved grey stone: a height field (raised blocks with bevelled edges, letters cut into
// them) shaded by a light from the top left, with a little grain, quantised to the greys.
#include "tools/picturegen/gravestone.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "tools/picturegen/drawing.h"
#include "tools/picturegen/lettering.h"

namespace stone {
namespace {

using drawing::Mask;

// Width of the bevel along a block's edges, in pixels.
constexpr float kBevel = 3.0f;
// Depth of the cut letters, in the height field's units (pixels).
constexpr float kCutDepth = 2.0f;
// Number of greys in the ramp.
constexpr int kGreys = kLastGrey - kFirstGrey + 1;

// Adds a raised block to the height field: the block's own height rises over the bevel from
// its edge; where blocks meet, the one nearer the viewer (drawn later) wins.
void AddBlock(std::vector<float>& height, const Mask& block) {
  const std::vector<float> d = drawing::DistanceInside(block);
  for (size_t i = 0; i < d.size(); ++i)
    if (d[i] > 0) height[i] = std::min(d[i], kBevel) - 0.5f;
}

// Cuts the letters of a mask into the height field, each a little groove.
void CutLetters(std::vector<float>& height, std::vector<bool>& cut, const Mask& letters) {
  for (size_t i = 0; i < letters.cells.size(); ++i)
    if (letters.cells[i]) {
      height[i] -= kCutDepth;
      cut[i] = true;
    }
}

// Draws text into a mask (any non-zero colour marks the ink).
void TextIntoMask(Mask& mask, int centreX, int y, std::string_view text, int scale) {
  Image canvas;
  DrawTextCentred(canvas, centreX, y, text, 1, scale, 0);
  for (int py = 0; py < mask.height; ++py)
    for (int px = 0; px < mask.width; ++px)
      if (canvas.At(px, py)) mask.Set(px, py, 1);
}

// Shades the height field into the picture: the slope towards the top-left light brightens,
// the slope away from it darkens; cut grooves and the lower right of the stone are a little
// darker, and a fine grain breaks up the flat faces.
void Shade(Image& image, int left, int top, const Mask& solid, const std::vector<float>& height,
           const std::vector<bool>& cut, int seed) {
  const int w = solid.width, h = solid.height;
  auto at = [&](int x, int y) {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return solid.Get(x, y) ? height[y * w + x] : -1.0f;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!solid.Get(x, y)) continue;
      const float dx = (at(x + 1, y) - at(x - 1, y)) * 0.5f;
      const float dy = (at(x, y + 1) - at(x, y - 1)) * 0.5f;
      // Normal of the surface against the light (-1, -1, 1.4), normalised.
      const float nx = -dx, ny = -dy, nz = 1.0f;
      const float lx = -1.0f, ly = -1.0f, lz = 1.4f;
      const float light = (nx * lx + ny * ly + nz * lz) /
                          (std::sqrt(nx * nx + ny * ny + nz * nz) * std::sqrt(lx * lx + ly * ly + lz * lz));
      double value = 0.18 + 0.78 * std::max(light, 0.0f);
      // A broad falloff towards the lower right, as if the light were near.
      value -= 0.10 * (static_cast<double>(x) / w + static_cast<double>(y) / h - 1.0);
      // Weathering: soft blotches and a fine grain.
      value += 0.045 * drawing::ValueNoise(x, y, 9.0, seed) + 0.025 * drawing::ValueNoise(x, y, 3.0, seed + 1) +
               0.035 * (drawing::Hash(x, y, seed + 2) - 0.5);
      if (cut[y * w + x]) value -= 0.16;
      const int level = static_cast<int>(std::lround(value * (kGreys - 1)));
      const int px = left + x, py = top + y;
      if (px < 0 || px >= Image::kWidth || py < 0 || py >= Image::kHeight) continue;
      image.At(px, py) = level < 0 ? kDarkest : static_cast<uint8_t>(kFirstGrey + std::min(level, kGreys - 1));
    }
}

}  // namespace

void SetGreys(Image& image) {
  image.SetEntry(kDarkest, 85, 85, 85);
  for (int k = 0; k < kGreys; ++k) {
    const uint8_t v = static_cast<uint8_t>(100 + (k * 140) / (kGreys - 1));
    image.SetEntry(kFirstGrey + k, v, v, v);
  }
}

void DrawGravestone(Image& image, int left, int top, int height) {
  constexpr int kWidth = 133;
  constexpr int kPlinthRows = 14;
  constexpr int kHeadLeft = 8, kHeadRight = 124;
  constexpr double kArchRows = 34.0;
  const int headBottom = height - kPlinthRows - 1;

  // The headstone: straight sides under a rounded arch.
  Mask head(kWidth, height);
  const double half = (kHeadRight - kHeadLeft + 1) / 2.0;
  const double centre = kHeadLeft + half;
  for (int y = 0; y <= headBottom; ++y) {
    double reach = half;
    if (y < kArchRows) {
      const double t = (kArchRows - (y + 0.5)) / kArchRows;
      reach = half * std::sqrt(std::max(0.0, 1.0 - t * t));
    }
    for (int x = 0; x < kWidth; ++x)
      if (std::fabs(x + 0.5 - centre) <= reach) head.Set(x, y, 1);
  }
  // The plinth across the whole width, its top corners cut.
  Mask plinth(kWidth, height);
  drawing::FillPolygon(
      plinth, {0, double(height), 0, double(headBottom + 4), 4, double(headBottom + 1), kWidth - 4.0,
               double(headBottom + 1), double(kWidth), double(headBottom + 4), double(kWidth), double(height)});

  Mask solid(kWidth, height);
  for (size_t i = 0; i < solid.cells.size(); ++i) solid.cells[i] = head.cells[i] | plinth.cells[i];
  std::vector<float> relief(kWidth * height, 0.0f);
  AddBlock(relief, head);
  AddBlock(relief, plinth);

  // The inscription, centred on the headstone.
  Mask letters(kWidth, height);
  const int mid = static_cast<int>(centre);
  TextIntoMask(letters, mid, 15, "RIP", 3);
  TextIntoMask(letters, mid, 45, "ORBITEK", 2);
  TextIntoMask(letters, mid, 63, "4000", 2);
  TextIntoMask(letters, mid, 84, "1986-1994", 2);
  // A carved rule under RIP.
  for (int x = mid - 30; x <= mid + 30; ++x) letters.Set(x, 39, 1);
  std::vector<bool> cut(kWidth * height, false);
  CutLetters(relief, cut, letters);

  Shade(image, left, top, solid, relief, cut, 11);
}

void DrawBar(Image& image, int x0, int y0, int x1, int y1, int seed) {
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  Mask bar(w, h);
  drawing::FillRect(bar, 0, 0, w - 1, h - 1);
  std::vector<float> relief(w * h, 0.0f);
  AddBlock(relief, bar);
  std::vector<bool> cut(w * h, false);
  Shade(image, x0, y0, bar, relief, cut, seed);
}

}  // namespace stone
