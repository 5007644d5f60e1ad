// The fingerprints of the displayed frames by which the page's deterministic mode and the native
// program are compared: one line per frame, the same on every machine for the same run.
#pragma once

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "machine/host.h"

namespace framehash {

// 64-bit FNV-1a, continued from hash over bytes.
inline uint64_t Fnv1a(const uint8_t* bytes, size_t count, uint64_t hash = 0xCBF29CE484222325ull) {
  for (size_t i = 0; i < count; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001B3ull;
  }
  return hash;
}

// Turns frames into lines "NUMBER WIDTH PICTURE [TEXT]": PICTURE hashes the raster and then the
// DAC, TEXT (text mode only) the 80x25 cells of character and attribute. The raster's own hash is
// kept while the display says it has not changed, so that a still picture costs only the DAC.
class FrameHasher {
 public:
  std::string Line(const DisplayFrame& frame) {
    if (frame.rasterChanged || frame.width != width_ || !known_) {
      raster_ = Fnv1a(frame.pixels, size_t(frame.width) * size_t(frame.height));
      width_ = frame.width;
      known_ = true;
    }
    const uint64_t picture = Fnv1a(frame.dac, 768, raster_);
    char line[96];
    int n = std::snprintf(line, sizeof line, "%" PRIu64 " %d %016" PRIx64, frame.number, frame.width, picture);
    if (frame.textMode && frame.textCells)
      n += std::snprintf(line + n, sizeof line - size_t(n), " %016" PRIx64, Fnv1a(frame.textCells, 80 * 25 * 2));
    return std::string(line, size_t(n));
  }

 private:
  uint64_t raster_ = 0;
  int width_ = 0;
  bool known_ = false;
};

}  // namespace framehash
