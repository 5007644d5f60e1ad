// The Scream Tracker 3 module format: a module held in memory, and the writer that lays it out as an S3M file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Note byte of an empty cell, and of a note cut (shown as ^^ in the tracker).
constexpr uint8_t kS3mNoNote = 0xFF;
constexpr uint8_t kS3mNoteCut = 0xFE;
// Volume byte of a cell that leaves the volume alone.
constexpr uint8_t kS3mNoVolume = 0xFF;
// Rows per pattern and channels per module: fixed by the format.
constexpr int kS3mRows = 64;
constexpr int kS3mMaxChannels = 32;
// The channel setting of a channel that is not used.
constexpr uint8_t kS3mChannelUnused = 0xFF;

// Note byte: octave in the high nibble, semitone (0 = C .. 11 = B) in the low one. C-4 plays a sample at its C2Spd.
constexpr uint8_t S3mNote(int octave, int semitone) { return static_cast<uint8_t>((octave << 4) | semitone); }

// One cell of a pattern: note, instrument (1-based, 0 none), volume (0..64), effect letter 'A'..'Z' (0 none) and
// its parameter.
struct S3mCell {
  uint8_t note = kS3mNoNote;
  uint8_t instrument = 0;
  uint8_t volume = kS3mNoVolume;
  char command = 0;
  uint8_t info = 0;

  bool Empty() const { return note == kS3mNoNote && instrument == 0 && volume == kS3mNoVolume && command == 0; }
};

// One pattern: 64 rows of 32 channels.
struct S3mPattern {
  std::array<std::array<S3mCell, kS3mMaxChannels>, kS3mRows> rows{};
};

// A PCM sample instrument. The data is kept at 16 bits; an 8-bit sample is written as the high bytes, rounded.
struct S3mSample {
  std::string name;      // up to 27 characters
  std::string fileName;  // DOS file name, up to 12 characters
  std::vector<int16_t> data;
  bool sixteenBit = false;
  bool loop = false;
  uint32_t loopStart = 0;  // first sample of the loop
  uint32_t loopEnd = 0;    // one past the last sample of the loop
  uint8_t volume = 64;     // default volume 0..64
  uint32_t c2spd = 8363;   // playback rate in Hz of note C-4
};

// A channel's setting (0..7 left channels L1..L8, 8..15 right channels R1..R8) and default pan (0 left .. 15 right).
struct S3mChannel {
  uint8_t setting = kS3mChannelUnused;
  uint8_t pan = 8;
};

struct S3mModule {
  std::string title;  // up to 27 characters
  uint8_t globalVolume = 64;
  uint8_t initialSpeed = 6;    // ticks per row
  uint8_t initialTempo = 125;  // beats per minute (ticks at tempo * 2 / 5 per second)
  uint8_t masterVolume = 48;   // mixing amplification 16..127
  bool stereo = true;
  std::vector<S3mChannel> channels;  // channel 0 first, at most 32
  std::vector<uint8_t> orders;       // pattern numbers; 254 skips, 255 ends the song
  std::vector<S3mSample> samples;    // instrument 1 first
  std::vector<S3mPattern> patterns;
};

// Where the writer placed the parts of the file (byte offsets), for the ones that want to look inside.
struct S3mLayout {
  size_t orderCount = 0;  // orders written, made even with end markers
  std::vector<size_t> instrumentOffsets;
  std::vector<size_t> patternOffsets;
  std::vector<size_t> sampleOffsets;
};

// The packed form of one pattern's rows for the given number of channels (without its 2-byte length).
std::vector<uint8_t> PackS3mPattern(const S3mPattern& pattern, int channelCount);

// The whole file. Throws std::invalid_argument for a module the format cannot hold.
std::vector<uint8_t> WriteS3m(const S3mModule& module, S3mLayout* layout = nullptr);
