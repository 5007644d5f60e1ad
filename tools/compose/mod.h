// The four-channel ProTracker module format ("M.K."): a module held in memory and its writer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Rows per pattern and channels of an "M.K." module.
constexpr int kModRows = 64;
constexpr int kModChannels = 4;

// One cell: the Amiga period of the note (0 none), sample 1..31 (0 none), effect 0..15 and its parameter.
struct ModCell {
  uint16_t period = 0;
  uint8_t sample = 0;
  uint8_t effect = 0;
  uint8_t param = 0;
};

struct ModPattern {
  std::array<std::array<ModCell, kModChannels>, kModRows> rows{};
};

// A signed 8-bit sample; lengths and loops are whole words (pairs of bytes) in the file.
struct ModSample {
  std::string name;  // up to 22 characters
  std::vector<int8_t> data;
  uint8_t volume = 64;
  uint8_t finetune = 0;     // 0..15, as a signed nibble
  uint32_t loopStart = 0;   // bytes, even
  uint32_t loopLength = 0;  // bytes, even; 0 for no loop
};

struct ModModule {
  std::string title;               // up to 20 characters
  std::vector<ModSample> samples;  // at most 31, sample 1 first
  std::vector<uint8_t> orders;     // 1..128 pattern numbers
  std::vector<ModPattern> patterns;
};

// The Amiga period of a note, octave 1..3 and semitone 0 (C) .. 11 (B), at finetune 0.
uint16_t ModPeriod(int octave, int semitone);

// The whole file: 1084 bytes of header with "M.K." at offset 1080, the patterns, then the sample data.
// Throws std::invalid_argument for a module the format cannot hold.
std::vector<uint8_t> WriteMod(const ModModule& module);
