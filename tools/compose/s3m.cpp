// Lays out an S3M module file: header, order list, parapointers, instruments, packed patterns and sample data.
#include "tools/compose/s3m.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The header's fixed values: file type 16 (module), made with Scream Tracker 3.20, unsigned sample data.
constexpr uint8_t kFileType = 16;
constexpr uint16_t kTrackerVersion = 0x1320;
constexpr uint16_t kUnsignedSamples = 2;
// The default-pan byte that tells the player to read the pan table after the parapointers.
constexpr uint8_t kUsePanTable = 252;
// Size of the header before the order list, and of one instrument header.
constexpr size_t kHeaderSize = 0x60;
constexpr size_t kInstrumentSize = 0x50;
// Sample flags of the instrument header.
constexpr uint8_t kSampleLoop = 1;
constexpr uint8_t kSample16Bit = 4;
// Flags of a packed pattern's channel byte: which fields follow.
constexpr uint8_t kPackNoteInstrument = 0x20;
constexpr uint8_t kPackVolume = 0x40;
constexpr uint8_t kPackCommand = 0x80;

void Put8(std::vector<uint8_t>& out, size_t at, uint8_t v) { out[at] = v; }
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutText(std::vector<uint8_t>& out, size_t at, const std::string& text, size_t field) {
  for (size_t i = 0; i < text.size() && i + 1 < field; ++i) out[at + i] = static_cast<uint8_t>(text[i]);
}

// Grows the file to the next multiple of 16 bytes, where a parapointer can point.
size_t AlignTo16(std::vector<uint8_t>& out) {
  out.resize((out.size() + 15) & ~size_t{15}, 0);
  return out.size();
}

void Check(bool ok, const char* what) {
  if (!ok) throw std::invalid_argument(what);
}

}  // namespace

std::vector<uint8_t> PackS3mPattern(const S3mPattern& pattern, int channelCount) {
  std::vector<uint8_t> packed;
  for (const auto& row : pattern.rows) {
    for (int ch = 0; ch < channelCount; ++ch) {
      const S3mCell& cell = row[ch];
      if (cell.Empty()) continue;
      uint8_t what = static_cast<uint8_t>(ch);
      if (cell.note != kS3mNoNote || cell.instrument != 0) what |= kPackNoteInstrument;
      if (cell.volume != kS3mNoVolume) what |= kPackVolume;
      if (cell.command != 0) what |= kPackCommand;
      packed.push_back(what);
      if (what & kPackNoteInstrument) {
        packed.push_back(cell.note);
        packed.push_back(cell.instrument);
      }
      if (what & kPackVolume) packed.push_back(cell.volume);
      if (what & kPackCommand) {
        packed.push_back(static_cast<uint8_t>(cell.command - 'A' + 1));
        packed.push_back(cell.info);
      }
    }
    packed.push_back(0);  // end of row
  }
  return packed;
}

namespace {

// Refuses a module that the format cannot hold.
void CheckS3m(const S3mModule& module) {
  const int channelCount = static_cast<int>(module.channels.size());
  Check(channelCount >= 1 && channelCount <= kS3mMaxChannels, "S3M: 1 to 32 channels");
  Check(!module.orders.empty() && module.orders.size() <= 256, "S3M: 1 to 256 orders");
  Check(module.samples.size() <= 99, "S3M: at most 99 instruments");
  Check(!module.patterns.empty() && module.patterns.size() <= 100, "S3M: 1 to 100 patterns");
  Check(module.globalVolume <= 64, "S3M: global volume 0..64");
  Check(module.masterVolume >= 16 && module.masterVolume <= 127, "S3M: master volume 16..127");
  Check(module.initialTempo >= 32, "S3M: tempo 32..255");
  Check(module.initialSpeed >= 1, "S3M: speed 1..255");
  for (uint8_t order : module.orders) {
    Check(order >= 254 || order < module.patterns.size(), "S3M: order names a missing pattern");
  }
  for (const S3mChannel& channel : module.channels) {
    Check(channel.setting < 16, "S3M: channel settings L1..L8, R1..R8");
    Check(channel.pan < 16, "S3M: pan 0..15");
  }
  for (const S3mSample& sample : module.samples) {
    Check(sample.volume <= 64, "S3M: sample volume 0..64");
    Check(!sample.loop || (sample.loopStart < sample.loopEnd && sample.loopEnd <= sample.data.size()),
          "S3M: loop inside the sample");
    Check(sample.c2spd > 0, "S3M: C2Spd");
  }
}

// Where the header's tables of parapointers start, after the order list.
struct S3mPointerTables {
  size_t instruments;
  size_t patterns;
};

// The file header, the order list and the pan table; the tables of parapointers are left for the
// sections below to fill in.
S3mPointerTables WriteS3mHeader(std::vector<uint8_t>& out, const S3mModule& module,
                                const std::vector<uint8_t>& orders) {
  const int channelCount = static_cast<int>(module.channels.size());
  const size_t instrumentCount = module.samples.size();
  const size_t patternCount = module.patterns.size();
  out.assign(kHeaderSize + orders.size() + 2 * instrumentCount + 2 * patternCount + 32, 0);

  PutText(out, 0x00, module.title, 28);
  Put8(out, 0x1C, 0x1A);
  Put8(out, 0x1D, kFileType);
  Put16(out, 0x20, static_cast<uint16_t>(orders.size()));
  Put16(out, 0x22, static_cast<uint16_t>(instrumentCount));
  Put16(out, 0x24, static_cast<uint16_t>(patternCount));
  Put16(out, 0x26, 0);  // flags: none
  Put16(out, 0x28, kTrackerVersion);
  Put16(out, 0x2A, kUnsignedSamples);
  out[0x2C] = 'S';
  out[0x2D] = 'C';
  out[0x2E] = 'R';
  out[0x2F] = 'M';
  Put8(out, 0x30, module.globalVolume);
  Put8(out, 0x31, module.initialSpeed);
  Put8(out, 0x32, module.initialTempo);
  Put8(out, 0x33, static_cast<uint8_t>(module.masterVolume | (module.stereo ? 0x80 : 0)));
  Put8(out, 0x34, 16);  // ultra-click removal of the Gravis Ultrasound: 16 voices, the tracker's default
  Put8(out, 0x35, kUsePanTable);
  Put16(out, 0x3E, 0);  // no special data
  for (int ch = 0; ch < kS3mMaxChannels; ++ch) {
    Put8(out, 0x40 + ch, ch < channelCount ? module.channels[ch].setting : kS3mChannelUnused);
  }
  std::copy(orders.begin(), orders.end(), out.begin() + kHeaderSize);
  const S3mPointerTables tables = {kHeaderSize + orders.size(), kHeaderSize + orders.size() + 2 * instrumentCount};
  const size_t panTable = tables.patterns + 2 * patternCount;
  for (int ch = 0; ch < channelCount; ++ch) {
    Put8(out, panTable + ch, static_cast<uint8_t>(0x20 | module.channels[ch].pan));  // 0x20: pan given
  }
  return tables;
}

// Instrument headers; their sample pointers are filled in once the sample data is placed.
void WriteS3mInstruments(std::vector<uint8_t>& out, const S3mModule& module, size_t pointers, S3mLayout& where) {
  for (size_t i = 0; i < module.samples.size(); ++i) {
    const size_t at = AlignTo16(out);
    where.instrumentOffsets.push_back(at);
    Put16(out, pointers + 2 * i, static_cast<uint16_t>(at >> 4));
    out.resize(at + kInstrumentSize, 0);
    const S3mSample& sample = module.samples[i];
    Put8(out, at + 0x00, 1);  // PCM sample
    PutText(out, at + 0x01, sample.fileName, 13);
    Put32(out, at + 0x10, static_cast<uint32_t>(sample.data.size()));
    Put32(out, at + 0x14, sample.loop ? sample.loopStart : 0);
    Put32(out, at + 0x18, sample.loop ? sample.loopEnd : 0);
    Put8(out, at + 0x1C, sample.volume);
    Put8(out, at + 0x1E, 0);  // not packed
    Put8(out, at + 0x1F,
         static_cast<uint8_t>((sample.loop ? kSampleLoop : 0) | (sample.sixteenBit ? kSample16Bit : 0)));
    Put32(out, at + 0x20, sample.c2spd);
    // The tracker's own field for the Gravis Ultrasound: it writes 1 for every sample in use when it saves with
    // the Sound Blaster driver, and players take a file without it for one that another program wrote.
    Put16(out, at + 0x28, sample.data.empty() ? 0 : 1);
    PutText(out, at + 0x30, sample.name, 28);
    out[at + 0x4C] = 'S';
    out[at + 0x4D] = 'C';
    out[at + 0x4E] = 'R';
    out[at + 0x4F] = 'S';
  }
}

// Packed patterns: a length that counts its own two bytes, then the rows.
void WriteS3mPatterns(std::vector<uint8_t>& out, const S3mModule& module, size_t pointers, S3mLayout& where) {
  const int channelCount = static_cast<int>(module.channels.size());
  for (size_t p = 0; p < module.patterns.size(); ++p) {
    const size_t at = AlignTo16(out);
    Check(at >> 4 <= 0xFFFF, "S3M: patterns beyond the reach of their parapointers");
    where.patternOffsets.push_back(at);
    Put16(out, pointers + 2 * p, static_cast<uint16_t>(at >> 4));
    const std::vector<uint8_t> packed = PackS3mPattern(module.patterns[p], channelCount);
    Check(packed.size() + 2 <= 0xFFFF, "S3M: pattern too large");
    out.resize(at + 2, 0);
    Put16(out, at, static_cast<uint16_t>(packed.size() + 2));
    out.insert(out.end(), packed.begin(), packed.end());
  }
}

// Sample data, unsigned: 8-bit as the rounded high byte, 16-bit little-endian; each instrument header
// gets the pointer to its data.
void WriteS3mSampleData(std::vector<uint8_t>& out, const S3mModule& module, S3mLayout& where) {
  for (size_t i = 0; i < module.samples.size(); ++i) {
    const size_t at = AlignTo16(out);
    Check(at >> 4 <= 0xFFFFFF, "S3M: sample data beyond the reach of its pointer");
    where.sampleOffsets.push_back(at);
    const size_t header = where.instrumentOffsets[i];
    Put8(out, header + 0x0D, static_cast<uint8_t>(at >> 20));
    Put16(out, header + 0x0E, static_cast<uint16_t>(at >> 4));
    const S3mSample& sample = module.samples[i];
    for (int16_t v : sample.data) {
      if (sample.sixteenBit) {
        const uint16_t u = static_cast<uint16_t>(v + 32768);
        out.push_back(static_cast<uint8_t>(u));
        out.push_back(static_cast<uint8_t>(u >> 8));
      } else {
        const int rounded = std::clamp((v + 128) >> 8, -128, 127);
        out.push_back(static_cast<uint8_t>(rounded + 128));
      }
    }
  }
}

}  // namespace

std::vector<uint8_t> WriteS3m(const S3mModule& module, S3mLayout* layout) {
  CheckS3m(module);
  // The order list is written with an even count, as the tracker does; the padding ends the song.
  std::vector<uint8_t> orders = module.orders;
  if (orders.size() % 2 != 0) orders.push_back(255);

  std::vector<uint8_t> out;
  const S3mPointerTables pointers = WriteS3mHeader(out, module, orders);
  S3mLayout where;
  where.orderCount = orders.size();
  WriteS3mInstruments(out, module, pointers.instruments, where);
  WriteS3mPatterns(out, module, pointers.patterns, where);
  Check(where.instrumentOffsets.empty() || where.instrumentOffsets.back() >> 4 <= 0xFFFF,
        "S3M: instruments beyond the reach of their parapointers");
  WriteS3mSampleData(out, module, where);
  AlignTo16(out);

  if (layout) *layout = std::move(where);
  return out;
}
