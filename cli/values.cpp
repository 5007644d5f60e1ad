// Reading the options' whole numbers and sizes in one strict grammar.
#include "cli/values.h"

bool ParseUnsigned(std::string_view text, uint64_t max, uint64_t& value) {
  if (text.empty()) return false;
  uint64_t read = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = uint64_t(c - '0');
    if (read > (max - digit) / 10) return false;  // read * 10 + digit would pass max
    read = read * 10 + digit;
  }
  value = read;
  return true;
}

namespace {

// A side of a size: digits alone; one larger than any limit reads as that bound plus one, so
// that it is out of range rather than malformed.
bool ReadSide(std::string_view text, uint64_t bound, uint64_t& side) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  if (!ParseUnsigned(text, bound, side)) side = bound + 1;
  return true;
}

}  // namespace

bool ParseSize(std::string_view text, const SizeLimits& limits, int& width, int& height, std::string& error) {
  const size_t x = text.find_first_of("xX");
  // Sides beyond this are out of any limit: one past it stands for all of them.
  constexpr uint64_t kBound = 1u << 30;
  uint64_t w = 0, h = 0;
  if (x == std::string_view::npos || !ReadSide(text.substr(0, x), kBound, w) ||
      !ReadSide(text.substr(x + 1), kBound, h)) {
    error.assign(1, '\'').append(text).append("' is not WIDTHxHEIGHT (for example 1280x960)");
    return false;
  }
  if (w < uint64_t(limits.minWidth) || h < uint64_t(limits.minHeight) || w > uint64_t(limits.maxWidth) ||
      h > uint64_t(limits.maxHeight)) {
    error.assign(text).append(" is outside ");
    error += std::to_string(limits.minWidth) + "x" + std::to_string(limits.minHeight) + " to " +
             std::to_string(limits.maxWidth) + "x" + std::to_string(limits.maxHeight);
    return false;
  }
  width = int(w);
  height = int(h);
  return true;
}
