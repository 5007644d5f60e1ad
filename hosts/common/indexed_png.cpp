// The indexed PNG writer.
#include "hosts/common/indexed_png.h"

#include <algorithm>
#include <cstdio>

#include <zlib.h>

#include "machine/palette.h"

namespace {

void AppendBigEndian32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

// The most compressed bytes an IDAT chunk holds (libpng's default).
constexpr size_t kIdatBytes = 8192;

// One chunk: length, type, data, and the CRC of type and data.
void AppendChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t length) {
  AppendBigEndian32(out, uint32_t(length));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  if (length > 0) out.insert(out.end(), data, data + length);
  const uLong crc = crc32(0L, out.data() + typeAt, uInt(out.size() - typeAt));
  AppendBigEndian32(out, uint32_t(crc));
}
void AppendChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  AppendChunk(out, type, data.data(), data.size());
}

}  // namespace

std::vector<uint8_t> EncodeIndexedPng(int width, int height, const uint8_t* pixels, const uint8_t* dac, int level,
                                      const PngPixelAspect* aspect) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> out(kSignature, kSignature + 8);

  std::vector<uint8_t> header;
  AppendBigEndian32(header, uint32_t(width));
  AppendBigEndian32(header, uint32_t(height));
  // 8 bits per index, colour type 3 (palette); deflate, adaptive filters, no interlace.
  header.insert(header.end(), {8, 3, 0, 0, 0});
  AppendChunk(out, "IHDR", header);

  std::vector<uint8_t> palette(768);
  for (int i = 0; i < 256; ++i) {
    const Rgb rgb = DacColour(dac, i);
    palette[size_t(i) * 3] = rgb.red;
    palette[size_t(i) * 3 + 1] = rgb.green;
    palette[size_t(i) * 3 + 2] = rgb.blue;
  }
  AppendChunk(out, "PLTE", palette);
  // Before the image data, as PNG wants it.
  if (aspect) AppendChunk(out, "pHYs", aspect->data(), aspect->size());

  // Each row behind filter type 0 (none): the indices as they are.
  const size_t rowBytes = size_t(width) + 1;
  std::vector<uint8_t> raw(rowBytes * size_t(height));
  for (int y = 0; y < height; ++y) {
    raw[size_t(y) * rowBytes] = 0;
    std::copy(pixels + size_t(y) * size_t(width), pixels + size_t(y + 1) * size_t(width),
              raw.begin() + long(size_t(y) * rowBytes + 1));
  }
  // zlib's full window, its default memory level and strategy (as libpng sets them for
  // unfiltered rows).
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::vector<uint8_t> packed(deflateBound(&stream, uLong(raw.size())));
  stream.next_in = raw.data();
  stream.avail_in = uInt(raw.size());
  stream.next_out = packed.data();
  stream.avail_out = uInt(packed.size());
  const int result = deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return {};
  for (size_t at = 0; at < packed.size(); at += kIdatBytes) {
    const size_t length = std::min(kIdatBytes, packed.size() - at);
    AppendChunk(out, "IDAT", packed.data() + at, length);
  }
  AppendChunk(out, "IEND", nullptr, 0);
  return out;
}

bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels, const uint8_t* dac,
                     int level, const PngPixelAspect* aspect) {
  const std::vector<uint8_t> png = EncodeIndexedPng(width, height, pixels, dac, level, aspect);
  if (png.empty()) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  return std::fclose(file) == 0 && written;
}
