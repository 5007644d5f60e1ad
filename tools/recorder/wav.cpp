// Writing the card's stream as a WAV file: the RIFF header, then the samples as they are.
#include "tools/recorder/wav.h"

void WriteWav(OutputFile& file, const AudioFormat& format, const std::vector<uint8_t>& bytes) {
  auto le32 = [&](uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    file.Write(b, 4);
  };
  auto le16 = [&](uint16_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    file.Write(b, 2);
  };
  const uint32_t blockAlign = uint32_t(format.channels * format.bits / 8);
  file.Write("RIFF", 4);
  le32(uint32_t(36 + bytes.size()));
  file.Write("WAVEfmt ", 8);
  le32(16);
  le16(1);
  le16(uint16_t(format.channels));
  le32(uint32_t(format.rate));
  le32(uint32_t(format.rate) * blockAlign);
  le16(uint16_t(blockAlign));
  le16(uint16_t(format.bits));
  file.Write("data", 4);
  le32(uint32_t(bytes.size()));
  file.Write(bytes.data(), bytes.size());
}
