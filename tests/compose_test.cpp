// The music composer: the S3M writer's layout, the MOD fixture, and the demo's tune as libopenmpt plays it.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include "tools/compose/mod.h"
#include "tools/compose/modules.h"
#include "tools/compose/s3m.h"
#include "tests/testing.h"

using namespace std::string_literals;

namespace {

// The low byte comes first, as S3M stores its numbers: bytes 0x20 0x13 read as 0x1320. Going
// through at() makes an offset beyond the file throw, which fails the test instead of reading
// foreign memory.
uint16_t Le16(const std::vector<uint8_t>& f, size_t at) { return uint16_t(f.at(at) | f.at(at + 1) << 8); }
uint32_t Le32(const std::vector<uint8_t>& f, size_t at) { return uint32_t(Le16(f, at) | Le16(f, at + 2) << 16); }
// The length is given, so zero bytes inside the range are kept and can be compared. The range
// itself isn't checked: the caller must know that the file reaches at + n.
std::string Text(const std::vector<uint8_t>& f, size_t at, size_t n) {
  return std::string(f.begin() + at, f.begin() + at + n);
}

// What libopenmpt makes of a file: its log is kept, so that any complaint shows.
struct Loaded {
  std::string log;
  std::string type;
  std::string warnings;
  std::string tracker;
  int channels = 0;
  double seconds = 0;
};

// The log stream has to be handed over at construction, because loading is when complaints about
// the file are written. A file that libopenmpt can't read makes the constructor throw, and the
// test that called this fails.
Loaded Load(const std::vector<uint8_t>& bytes) {
  std::ostringstream log;
  openmpt::module mod(bytes, log);
  Loaded l;
  l.log = log.str();
  l.type = mod.get_metadata("type");
  l.warnings = mod.get_metadata("warnings");
  l.tracker = mod.get_metadata("tracker");
  l.channels = mod.get_num_channels();
  l.seconds = mod.get_duration_seconds();
  return l;
}

// A tiny module for the writer's rules: two channels, an 8-bit looped sample and a 16-bit one, three orders (an
// odd count) over two patterns.
S3mModule TinyModule() {
  S3mModule m;
  m.title = "tiny";
  m.initialSpeed = 5;
  m.initialTempo = 140;
  m.globalVolume = 60;
  m.masterVolume = 40;
  // The first number of a channel is its setting byte and the second its pan. 0 and 9 turn up
  // again at 0x40 and 0x41 of the header, 2 and 13 in the pan table.
  m.channels = {{0, 2}, {9, 13}};
  S3mSample a;
  a.name = "eight";
  a.fileName = "EIGHT.SMP";
  // The values hold both ends of the 16-bit range and the neighbours of a rounding step (127, 128,
  // -129), which tell rounding to 8 bits from plain cutting.
  a.data = {0, 16384, -16384, 32767, -32768, 127, 128, -129};
  a.loop = true;
  a.loopStart = 2;
  // The end is exclusive: 8 is the sample count, so the loop runs over samples 2 to 7.
  a.loopEnd = 8;
  a.volume = 50;
  a.c2spd = 22050;
  S3mSample b;
  b.name = "sixteen";
  b.data = {0, 1, -1, 32767, -32768};
  b.sixteenBit = true;
  b.c2spd = 44100;
  m.samples = {a, b};
  m.patterns.resize(2);
  // One cell is filled, in the second pattern. The rest keep their defaults and count as empty.
  S3mCell& cell = m.patterns[1].rows[3][1];
  cell.note = S3mNote(4, 9);
  cell.instrument = 2;
  cell.volume = 33;
  cell.command = 'J';
  cell.info = 0x37;
  m.orders = {1, 0, 1};
  return m;
}

TEST(S3mWriter, HeaderFields) {
  S3mLayout layout;
  const std::vector<uint8_t> f = WriteS3m(TinyModule(), &layout);
  EXPECT_EQ(Text(f, 0, 5), std::string("tiny\0", 5));
  struct Field {
    size_t at;
    int size;
    uint32_t expected;
    const char* what;
  };
  // The offsets after the order list depend on its length. Three orders are padded to four, so the
  // list covers 0x60 to 0x63. Two instrument pointers and two pattern pointers of two bytes each
  // follow, which puts the pan table at 0x6C. Adding an order, sample or pattern to TinyModule
  // moves these rows.
  const Field fields[] = {
      {0x1C, 1, 0x1A, "end-of-text mark"},
      {0x1D, 1, 16, "file type: module"},
      {0x20, 2, 4, "orders, made even"},
      {0x22, 2, 2, "instruments"},
      {0x24, 2, 2, "patterns"},
      {0x28, 2, 0x1320, "made with Scream Tracker 3.20"},
      {0x2A, 2, 2, "unsigned samples"},
      {0x30, 1, 60, "global volume"},
      {0x31, 1, 5, "initial speed"},
      {0x32, 1, 140, "initial tempo"},
      {0x33, 1, 0x80 | 40, "stereo, master volume"},
      {0x35, 1, 252, "pan table follows"},
      {0x40, 1, 0, "channel 1: L1"},
      {0x41, 1, 9, "channel 2: R2"},
      {0x42, 1, 0xFF, "channel 3 unused"},
      {0x5F, 1, 0xFF, "channel 32 unused"},
      {0x60, 1, 1, "order 0"},
      {0x61, 1, 0, "order 1"},
      {0x62, 1, 1, "order 2"},
      {0x63, 1, 255, "padding ends the song"},
      {0x6C, 1, 0x20 | 2, "pan of channel 1"},
      {0x6D, 1, 0x20 | 13, "pan of channel 2"},
      {0x6E, 1, 0, "no pan for channel 3"},
  };
  for (const Field& field : fields) {
    const uint32_t v = field.size == 1 ? f.at(field.at) : Le16(f, field.at);
    EXPECT_EQ(v, field.expected) << field.what;
  }
  EXPECT_EQ(Text(f, 44, 4), "SCRM");
  EXPECT_EQ(layout.orderCount, 4u);
}

TEST(S3mWriter, ParapointersAreAlignedAndPointAtTheirParts) {
  S3mLayout layout;
  const S3mModule m = TinyModule();
  const std::vector<uint8_t> f = WriteS3m(m, &layout);
  EXPECT_EQ(f.size() % 16, 0u);
  // The pointer tables follow the padded order list, so the writer's own count is used and not the
  // module's. With four entries, instrument pointers start at 0x64 and pattern pointers at 0x68.
  const size_t instrumentPointers = 0x60 + layout.orderCount;
  const size_t patternPointers = instrumentPointers + 2 * m.samples.size();
  for (size_t i = 0; i < m.samples.size(); ++i) {
    const size_t at = layout.instrumentOffsets[i];
    EXPECT_EQ(at % 16, 0u);
    // A parapointer counts units of 16 bytes, which is why a part has to start on a multiple of 16
    // to be reachable at all.
    EXPECT_EQ(Le16(f, instrumentPointers + 2 * i) * 16u, at);
    EXPECT_EQ(f[at], 1) << "PCM sample";
    EXPECT_EQ(Text(f, at + 0x4C, 4), "SCRS");
    // The sample's parapointer has 24 bits, split with the high byte at 0x0D and the low 16 bits
    // at 0x0E. The shifts join them and multiply by 16 in one go: 16 + 4 = 20 for the high byte, 4
    // for the rest.
    const size_t data = (size_t(f[at + 0x0D]) << 20) | size_t(Le16(f, at + 0x0E)) << 4;
    EXPECT_EQ(data, layout.sampleOffsets[i]);
    EXPECT_EQ(data % 16, 0u);
    // The length doesn't depend on the sample's width: the 16-bit one says 5, though its data
    // takes 10 bytes.
    EXPECT_EQ(Le32(f, at + 0x10), m.samples[i].data.size()) << "length in samples";
    EXPECT_EQ(Le32(f, at + 0x20), m.samples[i].c2spd);
    EXPECT_EQ(Le16(f, at + 0x28), 1) << "in use, as the tracker marks it";
  }
  const size_t eight = layout.instrumentOffsets[0];
  // The s suffix makes a string that keeps the final zero, so the name's terminator is compared
  // too.
  EXPECT_EQ(Text(f, eight + 1, 10), "EIGHT.SMP\0"s);
  EXPECT_EQ(Le32(f, eight + 0x14), 2u);
  EXPECT_EQ(Le32(f, eight + 0x18), 8u);
  EXPECT_EQ(f[eight + 0x1C], 50) << "volume";
  EXPECT_EQ(f[eight + 0x1F], 1) << "looped, 8-bit";
  EXPECT_EQ(f[layout.instrumentOffsets[1] + 0x1F], 4) << "not looped, 16-bit";
  EXPECT_EQ(Text(f, eight + 0x30, 6), "eight\0"s);
  for (size_t p = 0; p < m.patterns.size(); ++p) {
    const size_t at = layout.patternOffsets[p];
    EXPECT_EQ(at % 16, 0u);
    EXPECT_EQ(Le16(f, patternPointers + 2 * p) * 16u, at);
    EXPECT_EQ(Le16(f, at), PackS3mPattern(m.patterns[p], 2).size() + 2) << "length counts its own two bytes";
  }
  // The parts come in a fixed order: instruments, then patterns, then sample data.
  EXPECT_LT(layout.instrumentOffsets.back(), layout.patternOffsets.front());
  EXPECT_LT(layout.patternOffsets.back(), layout.sampleOffsets.front());
}

TEST(S3mWriter, SampleDataIsUnsigned) {
  S3mLayout layout;
  const std::vector<uint8_t> f = WriteS3m(TinyModule(), &layout);
  // 8-bit: the rounded high byte, offset by 128.
  const std::vector<uint8_t> eight(f.begin() + layout.sampleOffsets[0], f.begin() + layout.sampleOffsets[0] + 8);
  // For 127 the high byte rounds to 0 and gives 128, for 128 it rounds up to 1 and gives 129, and
  // for -129 it rounds to -1 and gives 127. 32767 would round to 128, one too many for a signed
  // byte, so it is held at 127 and gives 255.
  EXPECT_EQ(eight, (std::vector<uint8_t>{128, 192, 64, 255, 0, 128, 129, 127}));
  // 16-bit: little-endian, offset by 32768.
  const size_t at = layout.sampleOffsets[1];
  const uint16_t expected[5] = {32768, 32769, 32767, 65535, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Le16(f, at + 2 * i), expected[i]) << i;
}

TEST(S3mWriter, PacksEachCellWithTheFieldsItHas) {
  struct Case {
    S3mCell cell;
    std::vector<uint8_t> packed;  // for channel 5
  };
  // The first byte is the channel with flags for what follows: 0x20 note and instrument, 0x40
  // volume, 0x80 command and its info. A full cell on channel 5 starts with 0xE5. Volume 0 is a
  // real volume and gets written, unlike kS3mNoVolume. Command letters count from A = 1, so D is 4
  // and Z is 26.
  const Case cases[] = {
      {S3mCell{}, {}},
      {S3mCell{S3mNote(4, 0), 3, kS3mNoVolume, 0, 0}, {0x25, 0x40, 3}},
      {S3mCell{kS3mNoteCut, 0, kS3mNoVolume, 0, 0}, {0x25, 0xFE, 0}},
      {S3mCell{kS3mNoNote, 0, 0, 0, 0}, {0x45, 0}},
      {S3mCell{kS3mNoNote, 0, kS3mNoVolume, 'D', 0x0A}, {0x85, 4, 0x0A}},
      {S3mCell{S3mNote(1, 11), 10, 64, 'Z', 0xFF}, {0xE5, 0x1B, 10, 64, 26, 0xFF}},
  };
  for (const Case& c : cases) {
    S3mPattern p;
    p.rows[0][5] = c.cell;
    std::vector<uint8_t> expected = c.packed;
    expected.push_back(0);                            // end of row 0
    expected.insert(expected.end(), 63, uint8_t{0});  // 63 empty rows
    // Six channels is the smallest count that includes channel 5.
    EXPECT_EQ(PackS3mPattern(p, 6), expected);
  }
  // Channels beyond the module's count are not written; cells of one row follow in channel order.
  S3mPattern p;
  p.rows[63][7].volume = 1;
  p.rows[63][2].volume = 2;
  p.rows[63][0].volume = 3;
  const std::vector<uint8_t> packed = PackS3mPattern(p, 3);
  // The 63 empty rows take one zero each. The last row has two cells of two bytes and its own
  // zero, which makes 5, as channel 7 lies beyond the three channels asked for.
  ASSERT_EQ(packed.size(), 63u + 5u);
  EXPECT_EQ(std::vector<uint8_t>(packed.begin() + 63, packed.end()), (std::vector<uint8_t>{0x40, 3, 0x42, 2, 0}));
}

TEST(S3mWriter, RejectsWhatTheFormatCannotHold) {
  struct Case {
    const char* what;
    // A lambda without captures turns into a plain function pointer. Each one breaks a single rule
    // of a fresh module, so a throw can be put down to that rule.
    void (*spoil)(S3mModule&);
  };
  const Case cases[] = {
      {"order of a missing pattern", [](S3mModule& m) { m.orders.push_back(2); }},
      {"no orders", [](S3mModule& m) { m.orders.clear(); }},
      {"loop past the end", [](S3mModule& m) { m.samples[0].loopEnd = 9; }},
      {"empty loop", [](S3mModule& m) { m.samples[0].loopStart = 8; }},
      {"33 channels",
       [](S3mModule& m) {
         // The added channels have a setting and a pan within range, which leaves their number as
         // the sole thing to refuse.
         m.channels.resize(33, S3mChannel{0, 8});
       }},
      {"channel setting of an AdLib channel", [](S3mModule& m) { m.channels[0].setting = 16; }},
      {"pan 16", [](S3mModule& m) { m.channels[1].pan = 16; }},
      {"volume 65", [](S3mModule& m) { m.samples[1].volume = 65; }},
      {"tempo 31", [](S3mModule& m) { m.initialTempo = 31; }},
  };
  for (const Case& c : cases) {
    S3mModule m = TinyModule();
    c.spoil(m);
    EXPECT_THROW(WriteS3m(m), std::invalid_argument) << c.what;
  }
  // Without this, a module that is refused even unspoilt would make all the rows above pass.
  EXPECT_NO_THROW(WriteS3m(TinyModule()));
}

TEST(ModFixture, HasTheTagAt1080AndLoads) {
  const std::vector<uint8_t> f = BuildTestMod();
  ASSERT_GE(f.size(), 1084u);
  EXPECT_EQ(Text(f, 1080, 4), "M.K.");
  EXPECT_EQ(f[950], 1) << "song length";
  // One pattern is 64 rows of 4 channels with 4 bytes per cell, which is 1024 bytes.
  EXPECT_EQ(f.size(), 1084u + 1024u + 64u) << "header, one pattern, one sample";
  const Loaded l = Load(f);
  EXPECT_EQ(l.log, "");
  EXPECT_EQ(l.type, "mod");
  EXPECT_EQ(l.channels, 4);
  // At 125 BPM a module runs 50 ticks a second, so 64 rows of 6 ticks last 7.68 seconds.
  EXPECT_NEAR(l.seconds, 64 * 6 / 50.0, 0.01) << "one pattern at speed 6, 125 BPM";
}

TEST(ModWriter, PeriodsAndRangeChecks) {
  // A period falls as the pitch rises. The table covers octaves 1 to 3, so the first note of
  // octave 4 has to throw.
  EXPECT_EQ(ModPeriod(1, 0), 856);
  EXPECT_EQ(ModPeriod(2, 9), 254);
  EXPECT_EQ(ModPeriod(3, 11), 113);
  EXPECT_THROW(ModPeriod(4, 0), std::invalid_argument);
  ModModule m;
  m.patterns.resize(1);
  // A single pattern has index 0, so order 1 is just past the end.
  m.orders = {1};
  EXPECT_THROW(WriteMod(m), std::invalid_argument) << "order of a missing pattern";
}

TEST(S3mFixture, IsAShortFourChannelS3m) {
  const std::vector<uint8_t> f = BuildTestS3m();
  ASSERT_GE(f.size(), 1084u);
  EXPECT_EQ(Text(f, 44, 4), "SCRM");
  const Loaded l = Load(f);
  EXPECT_EQ(l.log, "");
  EXPECT_EQ(l.type, "s3m");
  EXPECT_EQ(l.channels, 4);
  EXPECT_NEAR(l.seconds, 3.84, 0.01);
}

// --- The tune ---

const std::vector<uint8_t>& Tune() {
  // The tune is composed at the first call and kept, so the tests share one copy by reference.
  static const std::vector<uint8_t> bytes = BuildVorantheModule();
  return bytes;
}

TEST(Voranthe, LoadsAsAnEightChannelS3mOfTwoMinutes) {
  ASSERT_GE(Tune().size(), 1084u);
  EXPECT_EQ(Text(Tune(), 44, 4), "SCRM");
  const Loaded l = Load(Tune());
  EXPECT_EQ(l.log, "");
  EXPECT_EQ(l.warnings, "");
  EXPECT_EQ(l.type, "s3m");
  EXPECT_EQ(l.tracker, "Scream Tracker 3.20 (SB)");
  EXPECT_EQ(l.channels, kVorantheChannels);
  EXPECT_GE(l.seconds, 90.0);
  EXPECT_LE(l.seconds, 150.0);
}

TEST(Voranthe, TheBuiltFileIsTheSameEveryTime) {
  // This composes afresh and compares with the kept copy, which would show any state left over
  // from the first run.
  EXPECT_EQ(BuildVorantheModule(), Tune());
  std::ifstream in(ModulePath(), std::ios::binary);
  ASSERT_TRUE(in) << ModulePath();
  // Stream buffer iterators read raw bytes and skip no white space. The extra parentheses keep the
  // line from being taken as a function declaration.
  const std::vector<uint8_t> built((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(built == Tune()) << "the composer wrote other bytes than the library composes";
}

// Pitch classes of A minor with the G sharp of its dominant chord.
const std::set<int> kAMinor = {9, 11, 0, 2, 4, 5, 7, 8};

TEST(Voranthe, EveryPitchedNoteIsInAMinor) {
  const S3mModule m = ComposeVoranthe();
  const std::set<int> drums = {1, 2, 3, 4, 5};
  int notes = 0;
  for (const S3mPattern& p : m.patterns) {
    for (const auto& row : p.rows) {
      for (int ch = 0; ch < kVorantheChannels; ++ch) {
        const S3mCell& c = row[ch];
        // Values from the note cut upwards are not pitches. Instruments 1 to 5 are drums, whose
        // note sets a playing speed and no key.
        if (c.note >= kS3mNoteCut || drums.count(c.instrument)) continue;
        ++notes;
        // The low four bits hold the semitone above C, so an A in octave 4 is 0x49 and gives 9.
        const int pitchClass = c.note & 0x0F;
        EXPECT_TRUE(kAMinor.count(pitchClass)) << "note " << std::hex << int(c.note) << " on channel " << ch;
        if (c.command == 'J') {  // the arpeggio's chord is minor or major
          // The two digits are semitones above the root: 3 and 7 make a minor chord, 4 and 7 a
          // major one.
          EXPECT_TRUE(c.info == 0x37 || c.info == 0x47) << std::hex << int(c.info);
        }
      }
    }
  }
  // A composer that wrote few or no notes would pass the loop without being tested, so a minimum
  // is asked for.
  EXPECT_GT(notes, 1000);
}

TEST(Voranthe, SustainedSamplesLoopWithoutASeam) {
  const S3mModule m = ComposeVoranthe();
  int loops = 0;
  for (const S3mSample& s : m.samples) {
    if (!s.loop) {
      // A one-shot sound ends in silence, so cutting it off at its end makes no step.
      EXPECT_LE(std::abs(s.data.back()), 256) << s.name;
      continue;
    }
    ++loops;
    // Across the seam the wave bends no more than anywhere inside the loop.
    auto bend = [&](size_t a, size_t b, size_t c) {
      // This is the second difference of three neighbouring samples: 0 for a straight line such as
      // 0, 100, 200, and 200 for the peak 0, 100, 0. A click shows as a value larger than the wave
      // itself has.
      return std::abs(int(s.data[a]) - 2 * int(s.data[b]) + int(s.data[c]));
    };
    int inside = 0;
    // Starting two samples in keeps all three points inside the loop.
    for (size_t i = s.loopStart + 2; i < s.loopEnd; ++i) inside = std::max(inside, bend(i, i - 1, i - 2));
    // After loopEnd - 1 the player goes on at loopStart, so two triples straddle the seam: this
    // one with one sample beyond it, the next with two.
    EXPECT_LE(bend(s.loopStart, s.loopEnd - 1, s.loopEnd - 2), inside) << s.name;
    EXPECT_LE(bend(s.loopStart + 1, s.loopStart, s.loopEnd - 1), inside) << s.name;
  }
  EXPECT_EQ(loops, 5) << "bass, lead, two pads, chip";
}

// Renders the whole tune once as the sound kit mixes it (nearest sample, no volume ramps) and as libopenmpt
// does by default.
TEST(Voranthe, PlaysWithoutClippingOrSilence) {
  for (const bool cardLike : {true, false}) {
    openmpt::module mod(Tune());
    if (cardLike) {
      // A filter length of 1 means no interpolation.
      mod.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 1);
      mod.set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, 0);
    }
    constexpr int kRate = 44100;
    constexpr size_t kBlock = kRate / 100;  // 10 ms
    std::vector<float> block(2 * kBlock);
    float peak = 0;
    double quietFor = 0, longestQuiet = 0, seconds = 0;
    // The call returns the number of frames it made, which may be less than a block at the end and
    // is 0 once the song is over. A frame is two floats, hence the doubled buffer and the 2 * got
    // below.
    while (const size_t got = mod.read_interleaved_stereo(kRate, kBlock, block.data())) {
      double energy = 0;
      for (size_t i = 0; i < 2 * got; ++i) {
        peak = std::max(peak, std::fabs(block[i]));
        energy += double(block[i]) * block[i];
      }
      // The mean square is turned into decibels with a factor of 10, since it is already squared.
      // The tiny addend keeps the logarithm finite for digital silence, which comes out at -200.
      const bool quiet = 10 * std::log10(energy / (2 * got) + 1e-20) < -50;  // dBFS
      // Quiet blocks add up until a louder one sets the count back to 0, so the longest stretch is
      // found and not the total.
      quietFor = quiet ? quietFor + 0.01 : 0;
      longestQuiet = std::max(longestQuiet, quietFor);
      seconds += double(got) / kRate;
    }
    EXPECT_NEAR(seconds, mod.get_duration_seconds(), 0.15) << "the length to within a row";
    EXPECT_LT(peak, 0.9f) << (cardLike ? "card-like" : "default") << " mixing clips or comes close";
    EXPECT_GT(peak, 0.3f) << "too quiet";
    EXPECT_LT(longestQuiet, 2.0) << "a silent stretch";
  }
}

}  // namespace
