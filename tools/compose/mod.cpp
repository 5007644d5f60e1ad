// Lays out a four-channel "M.K." module file: title, 31 sample headers, order list, tag, patterns, sample data.
#include "tools/compose/mod.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The ProTracker period table of octaves 1 to 3 at finetune 0.
constexpr uint16_t kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                   428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                   214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// The header: 20 bytes of title, 31 sample headers of 30 bytes, song length, restart byte, 128 orders, the tag.
constexpr size_t kSampleHeaders = 20;
constexpr size_t kSampleHeaderSize = 30;
constexpr size_t kSongLength = 950;
constexpr size_t kOrderTable = 952;
constexpr size_t kTag = 1080;
constexpr size_t kHeaderSize = 1084;

void Put16BigEndian(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v >> 8);
  out[at + 1] = static_cast<uint8_t>(v);
}

void Check(bool ok, const char* what) {
  if (!ok) throw std::invalid_argument(what);
}

}  // namespace

uint16_t ModPeriod(int octave, int semitone) {
  if (octave < 1 || octave > 3 || semitone < 0 || semitone > 11) throw std::invalid_argument("MOD: note out of range");
  return kPeriods[(octave - 1) * 12 + semitone];
}

std::vector<uint8_t> WriteMod(const ModModule& module) {
  Check(module.samples.size() <= 31, "MOD: at most 31 samples");
  Check(!module.orders.empty() && module.orders.size() <= 128, "MOD: 1 to 128 orders");
  Check(!module.patterns.empty() && module.patterns.size() <= 64, "MOD: 1 to 64 patterns");
  for (uint8_t order : module.orders) Check(order < module.patterns.size(), "MOD: order names a missing pattern");

  std::vector<uint8_t> out(kHeaderSize, 0);
  for (size_t i = 0; i < module.title.size() && i < 20; ++i) out[i] = static_cast<uint8_t>(module.title[i]);
  for (size_t s = 0; s < module.samples.size(); ++s) {
    const ModSample& sample = module.samples[s];
    Check(sample.data.size() % 2 == 0 && sample.data.size() <= 131070, "MOD: sample length in whole words");
    Check(sample.loopStart % 2 == 0 && sample.loopLength % 2 == 0 &&
              sample.loopStart + sample.loopLength <= sample.data.size(),
          "MOD: loop in whole words inside the sample");
    Check(sample.volume <= 64 && sample.finetune < 16, "MOD: volume 0..64, finetune 0..15");
    const size_t at = kSampleHeaders + s * kSampleHeaderSize;
    for (size_t i = 0; i < sample.name.size() && i < 22; ++i) out[at + i] = static_cast<uint8_t>(sample.name[i]);
    Put16BigEndian(out, at + 22, static_cast<uint32_t>(sample.data.size() / 2));
    out[at + 24] = sample.finetune;
    out[at + 25] = sample.volume;
    // A loop length of one word is the tracker's way of saying "no loop".
    Put16BigEndian(out, at + 26, sample.loopLength ? sample.loopStart / 2 : 0);
    Put16BigEndian(out, at + 28, sample.loopLength ? sample.loopLength / 2 : 1);
  }
  for (size_t s = module.samples.size(); s < 31; ++s) Put16BigEndian(out, kSampleHeaders + s * 30 + 28, 1);
  out[kSongLength] = static_cast<uint8_t>(module.orders.size());
  out[kSongLength + 1] = 127;  // restart byte, as ProTracker writes it
  for (size_t i = 0; i < module.orders.size(); ++i) out[kOrderTable + i] = module.orders[i];
  out[kTag] = 'M';
  out[kTag + 1] = '.';
  out[kTag + 2] = 'K';
  out[kTag + 3] = '.';

  // Every pattern up to the highest one named in the order list is stored.
  uint8_t highest = 0;
  for (uint8_t order : module.orders) highest = std::max(highest, order);
  for (size_t p = 0; p <= highest; ++p) {
    for (const auto& row : module.patterns[p].rows) {
      for (const ModCell& cell : row) {
        Check(cell.period < 0x1000 && cell.sample < 32 && cell.effect < 16, "MOD: cell out of range");
        out.push_back(static_cast<uint8_t>((cell.sample & 0xF0) | (cell.period >> 8)));
        out.push_back(static_cast<uint8_t>(cell.period));
        out.push_back(static_cast<uint8_t>(((cell.sample & 0x0F) << 4) | cell.effect));
        out.push_back(cell.param);
      }
    }
  }
  for (const ModSample& sample : module.samples) {
    for (int8_t v : sample.data) out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}
