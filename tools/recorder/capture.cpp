// Writing the recorder's captures: PNG frames and JSON lines of the text screen.
#include "tools/recorder/capture.h"

#include <png.h>

#include "machine/cp437.h"
#include "machine/types.h"

namespace {

// Appends a character of the text screen inside a JSON string.
void AppendCellJson(std::string& out, uint8_t ch) {
  const char32_t c = kCp437ToUnicode[ch];
  if (c == '"' || c == '\\') out += '\\';
  AppendCp437AsUtf8(out, ch);
}

}  // namespace

bool WritePng(const std::string& path, const DisplayFrame& frame) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, png_uint_32(frame.width), png_uint_32(frame.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i].red = Dac6To8(frame.dac[i * 3]);
    palette[i].green = Dac6To8(frame.dac[i * 3 + 1]);
    palette[i].blue = Dac6To8(frame.dac[i * 3 + 2]);
  }
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y)
    png_write_row(png, const_cast<png_bytep>(frame.pixels + size_t(y) * frame.width));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

std::string TextFrameJson(const DisplayFrame& frame) {
  std::string out = "{\"frame\":" + std::to_string(frame.number) +
                    ",\"ms\":" + std::to_string(frame.timeNs / 1000000) + ",\"scene\":\"" +
                    std::string(frame.scene) + "\",\"chars\":[";
  for (int row = 0; row < 25; ++row) {
    out += row ? ",\"" : "\"";
    for (int col = 0; col < 80; ++col) {
      const uint8_t ch = frame.textCells[(row * 80 + col) * 2];
      AppendCellJson(out, ch);
    }
    out += "\"";
  }
  out += "],\"attrs\":[";
  static const char* kHex = "0123456789abcdef";
  for (int row = 0; row < 25; ++row) {
    out += row ? ",\"" : "\"";
    for (int col = 0; col < 80; ++col) {
      const uint8_t at = frame.textCells[(row * 80 + col) * 2 + 1];
      out += kHex[at >> 4];
      out += kHex[at & 15];
    }
    out += "\"";
  }
  out += "]}";
  return out;
}
