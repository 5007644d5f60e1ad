// The picture's place and scaling in the window, the screenshot as seen and the raster's pixel
// aspect: the rules of picture_layout.h.
#include "hosts/common/picture_layout.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "hosts/common/sharp_scale.h"

namespace picture_layout {

namespace {

// The names of the modes and shapes, in the order of their enums.
constexpr const char* kScaleNames[] = {"sharp", "integer", "stretch"};
constexpr const char* kAspectNames[] = {"4:3", "square"};

template <class Enum, size_t N>
bool ParseName(const std::string& text, const char* const (&names)[N], Enum& value) {
  for (size_t i = 0; i < N; ++i)
    if (text == names[i]) {
      value = Enum(i);
      return true;
    }
  return false;
}

// The picture's shape as the fraction across / down.
struct Shape {
  int64_t across, down;
};

Shape ShapeOf(const Source& source, Aspect aspect) {
  if (aspect == Aspect::kSquare) return {source.contentWidth, source.contentHeight};
  return {4, 3};
}

Rect Centred(int width, int height, int w, int h) { return {(width - w) / 2, (height - h) / 2, w, h}; }

// The largest rectangle of shape centred in width x height (the odd pixel to the right and below).
Rect FitShape(int width, int height, Shape shape) {
  if (width <= 0 || height <= 0) return {};
  if (shape.across == 4 && shape.down == 3) {
    const sharp::Rect r = sharp::PictureRect(width, height);
    return {r.x, r.y, r.w, r.h};
  }
  if (int64_t(width) * shape.down >= int64_t(height) * shape.across)
    return Centred(width, height, int(int64_t(height) * shape.across / shape.down), height);
  return Centred(width, height, width, int(int64_t(width) * shape.down / shape.across));
}

// Sharp scaling into picture: the raster blown up by the smallest whole factors that reach it.
Layout Sharp(const Source& source, Rect picture, int maxSide) {
  Layout layout;
  layout.picture = picture;
  layout.factorX = sharp::Factor(source.rasterWidth, picture.w, maxSide);
  layout.factorY = sharp::Factor(source.rasterHeight, picture.h, maxSide);
  return layout;
}

// Whether the content scaled by across x down is nearer shape than by bestAcross x down: the
// ratio of the larger to the smaller of picture shape and shape, compared without division.
bool Nearer(const Source& source, Shape shape, int64_t across, int64_t bestAcross, int64_t down) {
  const auto error = [&](int64_t factor) {
    const int64_t p = factor * source.contentWidth * shape.down, q = down * source.contentHeight * shape.across;
    return std::pair<int64_t, int64_t>{std::max(p, q), std::min(p, q)};
  };
  const auto [a, b] = error(across);
  const auto [c, d] = error(bestAcross);
  return a * d < c * b;
}

}  // namespace

const char* ScaleModeName(ScaleMode mode) { return kScaleNames[int(mode)]; }
const char* AspectName(Aspect aspect) { return kAspectNames[int(aspect)]; }
bool ParseScaleMode(const std::string& text, ScaleMode& mode) { return ParseName(text, kScaleNames, mode); }
bool ParseAspect(const std::string& text, Aspect& aspect) { return ParseName(text, kAspectNames, aspect); }

Source SourceOfRaster(int width, int height) {
  // Only text mode's raster is 720 wide; the 256-colour modes scan each line twice.
  const bool scannedTwice = width == 320;
  return {width, height, width, scannedTwice ? height / 2 : height};
}

Layout PictureLayout(const Source& source, int width, int height, ScaleMode mode, Aspect aspect, int maxSide) {
  if (width <= 0 || height <= 0 || source.contentWidth <= 0 || source.contentHeight <= 0) return {{}, 1, 1, true};
  const Shape shape = ShapeOf(source, aspect);
  if (mode == ScaleMode::kStretch) return Sharp(source, {0, 0, width, height}, maxSide);
  const int64_t mostAcross = width / source.contentWidth, mostDown = height / source.contentHeight;
  if (mode == ScaleMode::kSharp || mostAcross < 1 || mostDown < 1)
    return Sharp(source, FitShape(width, height, shape), maxSide);
  // The tallest picture whose factor across is one of the two whole numbers about the one that
  // would give the shape exactly, of those two the nearer to the shape.
  for (int64_t down = mostDown; down >= 1; --down) {
    const int64_t exact = down * source.contentHeight * shape.across, per = source.contentWidth * shape.down;
    int64_t best = 0;
    for (int64_t across : {exact / per, exact / per + (exact % per != 0)})
      if (across >= 1 && across <= mostAcross && (best == 0 || Nearer(source, shape, across, best, down)))
        best = across;
    if (best == 0) continue;
    Layout layout;
    layout.picture = Centred(width, height, int(best * source.contentWidth), int(down * source.contentHeight));
    layout.factorX = int(best);
    layout.factorY = int(down);
    layout.smooth = false;
    return layout;
  }
  return Sharp(source, FitShape(width, height, shape), maxSide);
}

std::vector<uint8_t> ScaleRaster(const uint8_t* pixels, int width, int height, int outWidth, int outHeight) {
  if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0) return {};
  std::vector<int> column(static_cast<size_t>(outWidth));
  for (int x = 0; x < outWidth; ++x) column[x] = int((2 * int64_t(x) + 1) * width / (2 * int64_t(outWidth)));
  std::vector<uint8_t> out(size_t(outWidth) * size_t(outHeight));
  for (int y = 0; y < outHeight; ++y) {
    const int row = int((2 * int64_t(y) + 1) * height / (2 * int64_t(outHeight)));
    const uint8_t* in = pixels + size_t(row) * size_t(width);
    uint8_t* line = out.data() + size_t(y) * size_t(outWidth);
    for (int x = 0; x < outWidth; ++x) line[x] = in[column[x]];
  }
  return out;
}

PixelAspect RasterPixelAspect(const Source& source, Aspect aspect) {
  // A pixel is shape.across / rasterWidth wide and shape.down / rasterHeight high, so there are
  // rasterWidth * down of them across a length for rasterHeight * across down it.
  const Shape shape = ShapeOf(source, aspect);
  const int64_t x = source.rasterWidth * shape.down, y = source.rasterHeight * shape.across;
  if (x <= 0 || y <= 0) return {};
  const int64_t common = std::gcd(x, y);
  return {uint32_t(x / common), uint32_t(y / common)};
}

std::array<uint8_t, 9> PhysChunkData(const PixelAspect& aspect) {
  std::array<uint8_t, 9> data{};
  for (int i = 0; i < 4; ++i) {
    data[i] = uint8_t(aspect.perUnitX >> (24 - 8 * i));
    data[4 + i] = uint8_t(aspect.perUnitY >> (24 - 8 * i));
  }
  data[8] = 0;
  return data;
}

}  // namespace picture_layout
