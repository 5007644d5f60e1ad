// voranthe-fontconv: writes the 8x16 text font as C++ source, from GNU Unifont's .hex file.
//
// Usage: voranthe-fontconv unifont.hex OUT.cpp
// Each of the 256 code-page-437 characters gets the Unifont glyph of its Unicode code point.
// A glyph that Unifont lacks, or has only in double width (16x16), stays blank; the converter
// names each such character on standard error.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "machine/cp437.h"
#include "cli/hex_digit.h"

namespace {

// Bytes of one 8x16 glyph: 16 rows, top first, bit 7 leftmost.
constexpr int kGlyphBytes = 16;
using Glyph = std::array<uint8_t, kGlyphBytes>;

// The glyph lines of a .hex file ("XXXX:hexdigits") for the code points in wanted.
// Lines of any other width are recorded as wide (an empty entry).
bool ReadHex(const char* path, const std::map<char32_t, int>& wanted, std::map<char32_t, std::string>& found) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    char32_t cp = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    if (wanted.count(cp) == 0) continue;
    std::string digits = line.substr(colon + 1);
    while (!digits.empty() && (digits.back() == '\r' || digits.back() == ' ')) digits.pop_back();
    found[cp] = digits;
  }
  return true;
}

bool ParseGlyph(const std::string& digits, Glyph& glyph) {
  if (digits.size() != 2 * kGlyphBytes) return false;
  for (int i = 0; i < kGlyphBytes; ++i) {
    int hi = HexDigit(digits[2 * i]);
    int lo = HexDigit(digits[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    glyph[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: voranthe-fontconv unifont.hex OUT.cpp\n";
    return 2;
  }
  std::map<char32_t, int> wanted;
  for (int code = 0; code < 256; ++code) wanted[kCp437ToUnicode[code]] = code;
  std::map<char32_t, std::string> found;
  if (!ReadHex(argv[1], wanted, found)) {
    std::cerr << "voranthe-fontconv: cannot read " << argv[1] << "\n";
    return 1;
  }

  std::array<Glyph, 256> font{};
  for (int code = 0; code < 256; ++code) {
    char32_t cp = kCp437ToUnicode[code];
    auto it = found.find(cp);
    char name[64];
    std::snprintf(name, sizeof name, "character %02Xh (U+%04X)", code, static_cast<unsigned>(cp));
    if (it == found.end()) {
      std::cerr << "voranthe-fontconv: " << name << " is not in the font; left blank\n";
    } else if (!ParseGlyph(it->second, font[code])) {
      font[code] = Glyph{};
      std::cerr << "voranthe-fontconv: " << name << " is not an 8x16 glyph; left blank\n";
    }
  }

  FILE* out = std::fopen(argv[2], "w");
  if (!out) {
    std::cerr << "voranthe-fontconv: cannot write " << argv[2] << "\n";
    return 1;
  }
  std::fprintf(out,
               "// The 8x16 text font: the code-page-437 glyphs of GNU Unifont (GPL-2.0-or-later),\n"
               "// written by voranthe-fontconv. Do not edit.\n"
               "#include \"machine/fonts.h\"\n\n"
               "const uint8_t kTextFont8x16[256 * 16] = {\n");
  for (int code = 0; code < 256; ++code) {
    std::fprintf(out, "    ");
    for (int row = 0; row < kGlyphBytes; ++row) std::fprintf(out, "0x%02X,", font[code][row]);
    std::fprintf(out, "  // %02X U+%04X\n", code, static_cast<unsigned>(kCp437ToUnicode[code]));
  }
  std::fprintf(out, "};\n");
  if (std::fclose(out) != 0) {
    std::cerr << "voranthe-fontconv: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
