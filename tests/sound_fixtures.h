// What the sound tests share: small module files made in memory (a four-channel MOD and an
// S3M, each with one short sampled note per channel) and the files they are written to.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/pc.h"
#include "hosts/headless/headless_run.h"

namespace soundtest {

// What goes into a test module.
struct TestTune {
  int channels = 4;          // channels that play a note on row 0 (S3M up to 16, MOD 4)
  int rows = 64;             // rows played before the song ends (a pattern break after it)
  bool loopedSample = true;  // false: the note dies away after kShortSampleBytes bytes
  int speed = 6;             // ticks per row
  int tempo = 125;           // beats per minute
};

// Bytes of the unlooped sample: about 0.3 s at C-4.
constexpr size_t kShortSampleBytes = 2400;

// A square wave of 32 steps per period, as signed 8-bit values.
inline std::vector<int8_t> SampleWave(size_t bytes) {
  std::vector<int8_t> wave(bytes);
  for (size_t i = 0; i < bytes; ++i) wave[i] = (i % 32) < 16 ? 90 : -90;
  return wave;
}

inline void PutBe16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
  f[at] = uint8_t(v >> 8);
  f[at + 1] = uint8_t(v);
}
inline void PutLe16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
  f[at] = uint8_t(v);
  f[at + 1] = uint8_t(v >> 8);
}
inline void PutLe32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
}

// A 31-sample MOD with one pattern: every channel plays sample 1 at row 0; a pattern break
// after tune.rows rows ends the song. tag goes at offset 1080.
inline std::vector<uint8_t> MakeMod(const TestTune& tune = {}, const char* tag = "M.K.") {
  const int channels = 4;
  const size_t sampleBytes = tune.loopedSample ? 64 : kShortSampleBytes;
  std::vector<uint8_t> f(1084 + 64 * channels * 4, 0);
  std::memcpy(f.data(), "VORANTHE TEST", 13);
  const size_t s1 = 20;  // the first sample header
  std::memcpy(&f[s1], "square", 6);
  PutBe16(f, s1 + 22, uint16_t(sampleBytes / 2));
  f[s1 + 25] = 64;  // volume
  PutBe16(f, s1 + 26, 0);
  PutBe16(f, s1 + 28, uint16_t(tune.loopedSample ? sampleBytes / 2 : 1));
  f[950] = 1;    // song length
  f[951] = 127;  // restart byte, unused
  std::memcpy(&f[1080], tag, 4);
  const uint16_t period = 214;  // C-3 in ProTracker's table
  for (int row = 0; row < 64; ++row) {
    for (int ch = 0; ch < channels; ++ch) {
      uint8_t* cell = &f[1084 + (row * channels + ch) * 4];
      if (row == 0 && ch < tune.channels) {
        cell[0] = uint8_t(period >> 8);
        cell[1] = uint8_t(period);
        cell[2] = 0x10;  // sample 1, no effect
      }
      if (row == 0 && ch == 3 && tune.speed != 6) cell[2] = 0x1F, cell[3] = uint8_t(tune.speed);
      if (row == tune.rows - 1 && ch == 0 && tune.rows < 64) cell[2] |= 0x0D;  // pattern break
    }
  }
  const std::vector<int8_t> wave = SampleWave(sampleBytes);
  f.insert(f.end(), wave.begin(), wave.end());
  return f;
}

// An S3M with one instrument and one pattern: channels 1..tune.channels play C-4 on row 0
// (odd channels left, even right); a pattern break after tune.rows rows ends the song. Its
// header area is padded to 1088 bytes, and modTag, when given, is written at offset 1080.
inline std::vector<uint8_t> MakeS3m(const TestTune& tune = {}, const char* modTag = nullptr) {
  const size_t sampleBytes = tune.loopedSample ? 64 : kShortSampleBytes;
  const size_t instrumentAt = 1088;                 // paragraph 68
  const size_t patternAt = instrumentAt + 80 + 16;  // paragraph 74
  std::vector<uint8_t> pattern(2, 0);
  for (int row = 0; row < 64; ++row) {
    if (row == 0) {
      for (int ch = 0; ch < tune.channels; ++ch) {
        pattern.push_back(uint8_t(0x20 | 0x40 | ch));
        pattern.push_back(0x40);  // C-4
        pattern.push_back(1);     // instrument 1
        pattern.push_back(48);    // volume
      }
    }
    if (row == tune.rows - 1 && tune.rows < 64) {
      pattern.push_back(0x80 | 15);  // channel 16: command C00, pattern break
      pattern.push_back(3);
      pattern.push_back(0);
    }
    pattern.push_back(0);
  }
  PutLe16(pattern, 0, uint16_t(pattern.size()));
  size_t sampleAt = patternAt + pattern.size();
  sampleAt = (sampleAt + 15) / 16 * 16;

  std::vector<uint8_t> f(sampleAt + sampleBytes, 0);
  std::memcpy(f.data(), "VORANTHE TEST", 13);
  f[28] = 0x1A;
  f[29] = 16;         // S3M module
  PutLe16(f, 32, 2);  // orders
  PutLe16(f, 34, 1);  // instruments
  PutLe16(f, 36, 1);  // patterns
  PutLe16(f, 40, 0x1320);
  PutLe16(f, 42, 2);  // unsigned samples
  std::memcpy(&f[44], "SCRM", 4);
  f[48] = 64;  // global volume
  f[49] = uint8_t(tune.speed);
  f[50] = uint8_t(tune.tempo);
  f[51] = 0x80 | 48;  // stereo, master volume
  for (int ch = 0; ch < 32; ++ch) f[64 + ch] = ch < 16 ? uint8_t(ch % 2 ? 8 + ch / 2 : ch / 2) : 255;
  f[96] = 0;    // order 0: pattern 0
  f[97] = 255;  // end of song
  PutLe16(f, 98, uint16_t(instrumentAt / 16));
  PutLe16(f, 100, uint16_t(patternAt / 16));
  if (modTag) std::memcpy(&f[1080], modTag, 4);

  uint8_t* ins = &f[instrumentAt];
  ins[0] = 1;  // sampled instrument
  std::memcpy(ins + 1, "SQUARE.SMP", 10);
  ins[13] = uint8_t((sampleAt / 16) >> 16);
  PutLe16(f, instrumentAt + 14, uint16_t(sampleAt / 16));
  PutLe32(f, instrumentAt + 16, uint32_t(sampleBytes));
  PutLe32(f, instrumentAt + 20, 0);
  PutLe32(f, instrumentAt + 24, uint32_t(sampleBytes));
  ins[28] = 64;
  ins[31] = tune.loopedSample ? 1 : 0;
  PutLe32(f, instrumentAt + 32, 8363);
  std::memcpy(ins + 48, "square", 6);
  std::memcpy(ins + 76, "SCRS", 4);

  std::memcpy(&f[patternAt], pattern.data(), pattern.size());
  const std::vector<int8_t> wave = SampleWave(sampleBytes);
  for (size_t i = 0; i < sampleBytes; ++i) f[sampleAt + i] = uint8_t(wave[i] + 128);
  return f;
}

// Writes bytes to path; true on success.
inline bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && ok;
}

// Sizes of module files larger than the kit holds: 2 GiB and 64 GiB.
constexpr off_t kTwoGigabytes = off_t(2) << 30;
constexpr off_t kSixtyFourGigabytes = off_t(64) << 30;

// A file that starts with bytes and is size bytes long, the rest a hole that takes no disk space.
inline bool WriteSparseFile(const std::string& path, const std::vector<uint8_t>& bytes, off_t size) {
  return WriteFileBytes(path, bytes) && ::truncate(path.c_str(), size) == 0;
}

}  // namespace soundtest
