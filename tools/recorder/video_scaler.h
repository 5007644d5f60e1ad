// The window's sharp scaling, in software, for the recorder's video frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// Each raster pixel blown up by a whole number in each direction (the smallest that reaches the
// picture), then shrunk to the picture by area averaging, so every raster pixel covers the same
// area and the edges stay crisp. 320x400 and 720x400 rasters both fill the whole picture.
class SharpScaler {
 public:
  SharpScaler(int width, int height);
  // Scales a raster of DAC indices with its DAC (768 six-bit components, each c shown as
  // (c << 2) | (c >> 4)) into out: width x height pixels of 4 bytes, blue, green, red, 0,
  // stride bytes apart.
  void Scale(const uint8_t* pixels, int rasterWidth, int rasterHeight, const uint8_t* dac, uint8_t* out,
             ptrdiff_t stride);
  // The same picture as BT.709 limited-range YUV: planes Y, Cb, Cr with their strides. The
  // luma plane is the same either way; with halfChroma the colour planes are half as wide and
  // high (4:2:0), each sample the average of the 2x2 pixels it covers (centre-sited).
  void ScaleYuv(const uint8_t* pixels, int rasterWidth, int rasterHeight, const uint8_t* dac, uint8_t* const planes[3],
                const int strides[3], bool halfChroma = false);
  int width() const { return width_; }
  int height() const { return height_; }

  // One direction of the scaling: for each output pixel, taps source pixels with their shares
  // of 256 (the shares of one output pixel add up to 256 exactly).
  struct Axis {
    int source = 0, target = 0, taps = 0;
    std::vector<int> index;        // output pixel x tap -> source pixel
    std::vector<uint16_t> weight;  // output pixel x tap -> share
  };
  static Axis MakeAxis(int source, int target);

 private:
  const Axis& AxisFor(int source, int target);
  // Scales one plane (kLanes values per pixel, from palette by DAC index) to outWidth x outHeight.
  template <int kLanes>
  void Resample(const uint8_t* pixels, int rasterWidth, int rasterHeight, const uint16_t* palette, int outWidth,
                int outHeight, uint8_t* out, ptrdiff_t stride);

  int width_, height_;                  // the picture's size
  std::deque<Axis> axes_;               // by source and target size, made on first use
  std::vector<uint16_t> rows_;          // each raster row scaled across, in 256ths
  std::vector<const uint16_t*> rowOf_;  // raster row -> its scaled row (repeated rows share one)
};
