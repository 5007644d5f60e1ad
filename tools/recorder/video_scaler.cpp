// The video's sharp scaling: whole-number magnification, then area averaging down to the picture,
// into RGB or straight into the encoder's YUV planes.
#include "tools/recorder/video_scaler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "machine/palette.h"
#include "hosts/common/sharp_scale.h"

SharpScaler::Axis SharpScaler::MakeAxis(int source, int target) {
  Axis axis;
  axis.source = source;
  axis.target = target;
  // The window's rule: the smallest whole factor that reaches the target, so the last step
  // only shrinks. Here nothing limits the magnified size: it is never made.
  const int64_t factor = sharp::Factor(source, target, INT_MAX);
  // Lengths in 1/target of a magnified pixel: output pixel i spans [i*M, (i+1)*M) with M the
  // magnified size, source pixel j spans [j*factor*target, (j+1)*factor*target).
  const int64_t span = int64_t(source) * factor;
  const int64_t pixel = factor * target;
  std::vector<std::vector<std::pair<int, uint16_t>>> shares(static_cast<size_t>(target));
  for (int i = 0; i < target; ++i) {
    const int64_t lo = i * span, hi = lo + span;
    int64_t covered = 0;
    int given = 0;
    for (int64_t j = lo / pixel; j * pixel < hi && j < source; ++j) {
      covered += std::min(hi, (j + 1) * pixel) - std::max(lo, j * pixel);
      // Rounded running total, so the shares add up to 256 exactly.
      const int total = int((covered * 256 + span / 2) / span);
      if (total > given) shares[size_t(i)].push_back({int(j), uint16_t(total - given)});
      given = total;
    }
    axis.taps = std::max(axis.taps, int(shares[size_t(i)].size()));
  }
  axis.index.assign(size_t(target) * axis.taps, 0);
  axis.weight.assign(size_t(target) * axis.taps, 0);
  for (int i = 0; i < target; ++i) {
    const auto& mine = shares[size_t(i)];
    // Unused taps read the output pixel's first source pixel with no share.
    for (size_t t = 0; t < size_t(axis.taps); ++t) {
      axis.index[size_t(i) * axis.taps + t] = mine[t < mine.size() ? t : 0].first;
      axis.weight[size_t(i) * axis.taps + t] = t < mine.size() ? mine[t].second : 0;
    }
  }
  return axis;
}

SharpScaler::SharpScaler(int width, int height) : width_(width), height_(height) {}

const SharpScaler::Axis& SharpScaler::AxisFor(int source, int target) {
  for (const Axis& axis : axes_)
    if (axis.source == source && axis.target == target) return axis;
  axes_.push_back(MakeAxis(source, target));
  return axes_.back();
}

template <int kLanes>
void SharpScaler::Resample(const uint8_t* pixels, int rasterWidth, int rasterHeight, const uint16_t* palette,
                           int outWidth, int outHeight, uint8_t* out, ptrdiff_t stride) {
  const Axis& across = AxisFor(rasterWidth, outWidth);
  const Axis& down = AxisFor(rasterHeight, outHeight);
  // Across: each raster row to the output's width, in 256ths of a step. Rows that repeat the
  // one above (the 256-colour modes show each row on two lines or more) share it.
  const size_t rowLength = size_t(outWidth) * kLanes;
  rows_.resize(size_t(rasterHeight) * rowLength);
  rowOf_.resize(size_t(rasterHeight));
  const int taps = across.taps;
  for (int y = 0; y < rasterHeight; ++y) {
    const uint8_t* src = pixels + size_t(y) * rasterWidth;
    if (y > 0 && std::memcmp(src, src - rasterWidth, size_t(rasterWidth)) == 0) {
      rowOf_[size_t(y)] = rowOf_[size_t(y) - 1];
      continue;
    }
    uint16_t* row = rows_.data() + size_t(y) * rowLength;
    rowOf_[size_t(y)] = row;
    const int* index = across.index.data();
    const uint16_t* weight = across.weight.data();
    for (int x = 0; x < outWidth; ++x, index += taps, weight += taps) {
      unsigned sum[kLanes] = {};
      for (int t = 0; t < taps; ++t) {
        const uint16_t* value = palette + size_t(src[index[t]]) * kLanes;
        for (int l = 0; l < kLanes; ++l) sum[l] += weight[t] * value[l];
      }
      for (int l = 0; l < kLanes; ++l) row[x * kLanes + l] = uint16_t(sum[l]);
    }
  }
  // Down: each output line from the scaled rows it covers, rounded to 8 bits.
  for (int y = 0; y < outHeight; ++y) {
    uint8_t* line = out + y * stride;
    const int* index = down.index.data() + size_t(y) * down.taps;
    const uint16_t* weight = down.weight.data() + size_t(y) * down.taps;
    int used = 0;
    while (used < down.taps && weight[used] != 0) ++used;
    if (used == 1) {
      const uint16_t* a = rowOf_[size_t(index[0])];
      for (size_t k = 0; k < rowLength; ++k) line[k] = uint8_t((a[k] + 128u) >> 8);
    } else if (used == 2) {
      const uint16_t* a = rowOf_[size_t(index[0])];
      const uint16_t* b = rowOf_[size_t(index[1])];
      const uint32_t wa = weight[0], wb = weight[1];
      for (size_t k = 0; k < rowLength; ++k) line[k] = uint8_t((wa * a[k] + wb * b[k] + 32768u) >> 16);
    } else {
      for (size_t k = 0; k < rowLength; ++k) {
        uint32_t sum = 32768u;
        for (int t = 0; t < used; ++t) sum += uint32_t(weight[t]) * rowOf_[size_t(index[t])][k];
        line[k] = uint8_t(sum >> 16);
      }
    }
  }
}

void SharpScaler::Scale(const uint8_t* pixels, int rasterWidth, int rasterHeight, const uint8_t* dac, uint8_t* out,
                        ptrdiff_t stride) {
  // The DAC's colours in 8 bits: blue, green, red, 0, as the output stores them.
  uint16_t colours[256 * 4];
  for (int i = 0; i < 256; ++i) {
    const Rgb rgb = DacColour(dac, i);
    colours[i * 4 + 0] = rgb.blue;
    colours[i * 4 + 1] = rgb.green;
    colours[i * 4 + 2] = rgb.red;
    colours[i * 4 + 3] = 0;
  }
  Resample<4>(pixels, rasterWidth, rasterHeight, colours, width_, height_, out, stride);
}

void SharpScaler::ScaleYuv(const uint8_t* pixels, int rasterWidth, int rasterHeight, const uint8_t* dac,
                           uint8_t* const planes[3], const int strides[3], bool halfChroma) {
  // The DAC's colours in BT.709 limited-range YUV. Averaging commutes with the conversion, so
  // each plane is scaled on its own, as the colours would be; a half-size colour plane is the
  // same area averaging onto half as many samples, so each sample averages its 2x2 pixels.
  uint16_t luma[256], blue[256], red[256];
  for (int i = 0; i < 256; ++i) {
    const Rgb rgb = DacColour(dac, i);
    const double r = rgb.red / 255.0, g = rgb.green / 255.0, b = rgb.blue / 255.0;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    luma[i] = uint16_t(std::lround(16 + 219 * y));
    blue[i] = uint16_t(std::lround(128 + 224 * (b - y) / 1.8556));
    red[i] = uint16_t(std::lround(128 + 224 * (r - y) / 1.5748));
  }
  Resample<1>(pixels, rasterWidth, rasterHeight, luma, width_, height_, planes[0], strides[0]);
  const int chromaWidth = halfChroma ? width_ / 2 : width_, chromaHeight = halfChroma ? height_ / 2 : height_;
  Resample<1>(pixels, rasterWidth, rasterHeight, blue, chromaWidth, chromaHeight, planes[1], strides[1]);
  Resample<1>(pixels, rasterWidth, rasterHeight, red, chromaWidth, chromaHeight, planes[2], strides[2]);
}
