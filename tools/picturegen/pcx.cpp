// Writing a picture as a 320x200 256-colour PCX file (ZSoft version 5, run-length encoded).
#include "tools/picturegen/pcx.h"

namespace {

// Appends a 16-bit little-endian value.
void Put16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// A run-length code byte holds a count of 1..63 in its low six bits.
constexpr int kMaxRun = 63;

}  // namespace

std::vector<uint8_t> EncodePcx(const Image& image) {
  std::vector<uint8_t> out;
  out.reserve(128 + Image::kWidth * Image::kHeight / 4 + 769);

  // Header: manufacturer, version, encoding, bits per pixel.
  out.push_back(10);
  out.push_back(5);
  out.push_back(1);
  out.push_back(8);
  Put16(out, 0);  // window xmin, ymin, xmax, ymax
  Put16(out, 0);
  Put16(out, Image::kWidth - 1);
  Put16(out, Image::kHeight - 1);
  Put16(out, Image::kWidth);  // horizontal and vertical resolution
  Put16(out, Image::kHeight);
  for (int i = 0; i < 48; ++i) out.push_back(image.palette[i]);  // 16-colour palette copy
  out.push_back(0);                                              // reserved
  out.push_back(1);                                              // colour planes
  Put16(out, Image::kWidth);                                     // bytes per line
  Put16(out, 0);                                                 // palette information
  out.resize(128, 0);                                            // filler

  // Rows: each encoded on its own, so that no run crosses a row's end.
  for (int y = 0; y < Image::kHeight; ++y) {
    int x = 0;
    while (x < Image::kWidth) {
      const uint8_t value = image.At(x, y);
      int run = 1;
      while (x + run < Image::kWidth && run < kMaxRun && image.At(x + run, y) == value) ++run;
      if (run == 1 && value < 0xC0) {
        out.push_back(value);
      } else {
        out.push_back(static_cast<uint8_t>(0xC0 | run));
        out.push_back(value);
      }
      x += run;
    }
  }

  // The 256-colour palette after its marker byte.
  out.push_back(12);
  out.insert(out.end(), image.palette.begin(), image.palette.end());
  return out;
}
