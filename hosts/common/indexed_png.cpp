// The screenshot's PNG writer and where screenshots go.
#include "hosts/common/indexed_png.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include "machine/types.h"

namespace {

void AppendBigEndian32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

// One chunk: length, type, data, and the CRC of type and data.
void AppendChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  AppendBigEndian32(out, uint32_t(data.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + typeAt, uInt(out.size() - typeAt));
  AppendBigEndian32(out, uint32_t(crc));
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs, with $HOME expanded; "" when absent.
std::string PicturesFromUserDirs() {
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string file;
  if (config && *config) file = std::string(config) + "/user-dirs.dirs";
  else if (home && *home) file = std::string(home) + "/.config/user-dirs.dirs";
  else return "";
  std::ifstream in(file);
  const std::string key = "XDG_PICTURES_DIR=\"";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) != 0) continue;
    const size_t end = line.find('"', key.size());
    if (end == std::string::npos) return "";
    std::string value = line.substr(key.size(), end - key.size());
    if (value.rfind("$HOME", 0) == 0) value = std::string(home ? home : "") + value.substr(5);
    return value;
  }
  return "";
}

}  // namespace

std::vector<uint8_t> EncodeIndexedPng(int width, int height, const uint8_t* pixels, const uint8_t* dac) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> out(kSignature, kSignature + 8);

  std::vector<uint8_t> header;
  AppendBigEndian32(header, uint32_t(width));
  AppendBigEndian32(header, uint32_t(height));
  // 8 bits per index, colour type 3 (palette); deflate, adaptive filters, no interlace.
  header.insert(header.end(), {8, 3, 0, 0, 0});
  AppendChunk(out, "IHDR", header);

  std::vector<uint8_t> palette(768);
  for (int i = 0; i < 768; ++i) palette[i] = Dac6To8(dac[i] & 63);
  AppendChunk(out, "PLTE", palette);

  // Each row behind filter type 0 (none): the indices as they are.
  const size_t rowBytes = size_t(width) + 1;
  std::vector<uint8_t> raw(rowBytes * size_t(height));
  for (int y = 0; y < height; ++y) {
    raw[y * rowBytes] = 0;
    std::copy(pixels + size_t(y) * width, pixels + size_t(y + 1) * width, raw.begin() + y * rowBytes + 1);
  }
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK) return {};
  packed.resize(packedSize);
  AppendChunk(out, "IDAT", packed);
  AppendChunk(out, "IEND", {});
  return out;
}

bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const uint8_t* dac) {
  const std::vector<uint8_t> png = EncodeIndexedPng(width, height, pixels, dac);
  if (png.empty()) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  return std::fclose(file) == 0 && written;
}

std::string ScreenshotFolder() {
  const char* fromEnvironment = std::getenv("XDG_PICTURES_DIR");
  std::string folder = fromEnvironment && *fromEnvironment ? fromEnvironment : PicturesFromUserDirs();
  return IsFolder(folder) ? folder : ".";
}

std::string NextScreenshotPath(const std::string& folder) {
  const std::string prefix = folder == "." || folder.empty() ? "" : folder.back() == '/' ? folder : folder + "/";
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "voranthe-%04d.png", n);
    if (!Exists(prefix + name)) return prefix + name;
  }
  return "";
}
