// The DAC's palettes and their colours as the display shows them.
#pragma once

#include <array>
#include <cstdint>

// One palette: 256 entries of red, green and blue, each 0..63.
using Palette = std::array<uint8_t, 768>;

// A 6-bit DAC component (0..63) as the 8-bit intensity it stands for: c << 2 with the top bits
// repeated below, so that 0 stays 0 and 63 becomes 255.
constexpr uint8_t Dac6To8(uint8_t c) { return uint8_t((c << 2) | (c >> 4)); }

// One colour as the display shows it: 8 bits each of red, green and blue.
struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

// Entry index (0..255) of dac (768 bytes, entry x 3 + component) as the display shows it. The DAC
// keeps six bits of each component; higher bits are not shown.
constexpr Rgb DacColour(const uint8_t* dac, int index) {
  const uint8_t* entry = dac + index * 3;
  return Rgb{Dac6To8(uint8_t(entry[0] & 63)), Dac6To8(uint8_t(entry[1] & 63)), Dac6To8(uint8_t(entry[2] & 63))};
}
