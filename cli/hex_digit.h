// Reading hexadecimal digits in the programs' text notations (key scripts' \xNN, font files).
#pragma once

// The value of hexadecimal digit c (0-9, a-f, A-F), or -1 for any other character.
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
