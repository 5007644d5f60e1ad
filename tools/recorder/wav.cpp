// Writing the card's stream as a WAV file: the RIFF header, then the samples as they are.
#include "tools/recorder/wav.h"

#include <cstdio>

bool WriteWav(const std::string& path, const AudioFormat& format, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto le32 = [&](uint32_t v) { uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; std::fwrite(b, 1, 4, f); };
  auto le16 = [&](uint16_t v) { uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)}; std::fwrite(b, 1, 2, f); };
  const uint32_t blockAlign = uint32_t(format.channels * format.bits / 8);
  std::fwrite("RIFF", 1, 4, f);
  le32(uint32_t(36 + bytes.size()));
  std::fwrite("WAVEfmt ", 1, 8, f);
  le32(16);
  le16(1);
  le16(uint16_t(format.channels));
  le32(uint32_t(format.rate));
  le32(uint32_t(format.rate) * blockAlign);
  le16(uint16_t(blockAlign));
  le16(uint16_t(format.bits));
  std::fwrite("data", 1, 4, f);
  le32(uint32_t(bytes.size()));
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  return std::fclose(f) == 0;
}
