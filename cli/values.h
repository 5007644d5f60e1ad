// The values that both programs' options read the same way: whole numbers and WIDTHxHEIGHT
// sizes, each in one strict grammar (digits only: no sign, no spaces, no overflow).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Reads a whole number written as decimal digits alone, at most max. False for an empty text,
// a sign, a space or any other character, and for a number above max (read without overflow).
bool ParseUnsigned(std::string_view text, uint64_t max, uint64_t& value);

// The sizes an option accepts, in pixels, each side from its smallest to its largest.
struct SizeLimits {
  int minWidth, minHeight;
  int maxWidth, maxHeight;
};

// Reads WIDTHxHEIGHT (or WIDTHXHEIGHT): two whole numbers as ParseUnsigned reads them, within
// limits. False and a one-line error otherwise: "'TEXT' is not WIDTHxHEIGHT (for example
// 1280x960)", or "TEXT is outside AxB to CxD" for a size of the right form out of the limits.
bool ParseSize(std::string_view text, const SizeLimits& limits, int& width, int& height, std::string& error);
