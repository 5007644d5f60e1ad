// A picture being drawn: 320x200 palette indices and a 256-entry palette of 8-bit components.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct Image {
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 200;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight, 0);  // row-major indices
  std::array<uint8_t, 768> palette{};                                       // 8-bit red, green, blue per entry

  uint8_t& At(int x, int y) { return pixels[y * kWidth + x]; }
  uint8_t At(int x, int y) const { return pixels[y * kWidth + x]; }
  void SetEntry(int index, uint8_t r, uint8_t g, uint8_t b) {
    palette[index * 3] = r;
    palette[index * 3 + 1] = g;
    palette[index * 3 + 2] = b;
  }
};
