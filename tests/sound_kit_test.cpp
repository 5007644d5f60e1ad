// The sound kit on its own: tables, detection, the cards' streams, the players, failures
// and shutdown.
#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/soundkit.h"
#include "runtime/soundkitstate.h"
#include "sound/music.h"
#include "tools/compose/modules.h"
#include "tests/sound_fixtures.h"
#include "tests/testing.h"

using namespace soundtest;

namespace {

// The index is the entry's place in kModulePlayerTable. The first test below checks that entry 0
// has moduleType 0 and entry 1 has moduleType 1, so a reordered table shows there before the other
// tests mislead.
const ModulePlayer& S3mPlayer() { return kModulePlayerTable[0]; }
const ModulePlayer& ModPlayer() { return kModulePlayerTable[1]; }
// Hands out a reference into the device table, not a copy, so settings that the kit writes into an
// entry are seen by the next read through the same index.
SoundDevice& Device(int index) { return SoundDeviceTable()[index]; }
// These follow the row order of the expected table in the first test. kNone is last, which lets
// autodetection fall through to it when no card answers.
constexpr int kGus = 0, kPas = 1, kWss = 2, kSb = 3, kNone = 4;

// Writes bytes as a file in a fresh directory; returns its path.
std::string ModuleFileWith(const std::string& test, const std::vector<uint8_t>& bytes) {
  // The file name is the same for S3M and MOD bytes. The loading tests depend on that: the players
  // must judge a module by its contents, not its extension.
  const std::string path = TempDir(test) + "/voranthe.s3m";
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and can only
  // stand in a void function.
  EXPECT_TRUE(WriteFileBytes(path, bytes));
  return path;
}

// Starts the card and plays the module at path through it, as the music service does.
KitModule* StartMusic(SoundDevice& device, uint16_t mixRate, uint16_t mode, const std::string& path,
                      const ModulePlayer& player) {
  // Stays null unless PlayerLoad succeeds, which is how callers learn of a failure. The order
  // below matters: the player needs a started card, and PlayerStart is refused with kErrNoChannels
  // until the channels are open.
  KitModule* module = nullptr;
  EXPECT_EQ(TimerOpen(), kErrOk);
  EXPECT_EQ(DeviceInit(device, mixRate, mode), kErrOk);
  EXPECT_EQ(PlayerInit(player, device), kErrOk);
  EXPECT_EQ(PlayerLoad(player, path, device, module), kErrOk);
  // The channel count comes from the module, so nothing further can run without one. The caller's
  // ASSERT_NE then ends the test, while the EXPECT above has already reported the code.
  if (!module) return nullptr;
  EXPECT_EQ(DeviceOpenChannels(device, module->channelCount), kErrOk);
  EXPECT_EQ(PlayerStart(player, module, 0, module->channelCount, 0, 32767), kErrOk);
  EXPECT_EQ(PlayerAttachTimer(player), kErrOk);
  return module;
}

// The stream's samples as signed values, whatever the card's sample size.
std::vector<int> Samples(const HeadlessHost& host, size_t fromByte = 0) {
  const auto& bytes = host.AudioBytes();
  std::vector<int> out;
  // An unsigned 8-bit stream rests at 128, so byte 128 becomes 0, byte 0 becomes -128 and byte 255
  // becomes 127. Both branches thus give 0 for silence, and the level checks need no knowledge of
  // the card.
  if (host.Format().bits == 8) {
    for (size_t i = fromByte; i < bytes.size(); ++i) out.push_back(int(bytes[i]) - 128);
  } else {
    // Clearing the lowest bit of fromByte keeps the two halves of a sample together, and the i + 1
    // test drops an odd last byte. Bytes 0x34, 0x12 join as 0x1234; 0xFF, 0xFF become -1 through
    // int16_t. Stereo stays interleaved, so indexes into the result count samples, not frames.
    for (size_t i = fromByte & ~size_t(1); i + 1 < bytes.size(); i += 2)
      out.push_back(int16_t(uint16_t(bytes[i] | bytes[i + 1] << 8)));
  }
  return out;
}

// The root mean square of samples[from, to). The sum stops at the end of the vector but is divided
// by the length asked for, so a stream that ends early counts as silence for the rest: {3, -3, 3,
// -3} gives 3 over 0 to 4, and about 2.1 over 0 to 8. An empty range gives 0.
double Rms(const std::vector<int>& samples, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to && i < samples.size(); ++i) sum += double(samples[i]) * samples[i];
  return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

}  // namespace

TEST(SoundKitTables, DevicesInAutodetectionOrderWithTheirOwnSettings) {
  TestPc t;
  struct Row {
    const char* name;
    SoundHardware hardware;
    uint16_t port;
    uint8_t irq, dma;
  };
  // The rows are compared by position, since the order is itself part of what is tested: the
  // constants kGus to kNone and the autodetection both rest on it.
  const Row expected[kSoundDevices] = {
      {"Gravis Ultrasound", SoundHardware::GravisUltrasound, 0x220, 0, 0},
      {"Pro Audio Spectrum", SoundHardware::ProAudioSpectrum, 0x388, 15, 5},
      {"Windows Sound System", SoundHardware::WindowsSoundSystem, 0x530, 9, 3},
      {"Sound Blaster", SoundHardware::SoundBlaster, 0x220, 5, 1},
      {"No Sound", SoundHardware::NoSound, 0, 0, 0},
  };
  for (int i = 0; i < kSoundDevices; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_STREQ(Device(i).name, expected[i].name);
    EXPECT_EQ(Device(i).hardware, expected[i].hardware);
    EXPECT_EQ(Device(i).port, expected[i].port);
    EXPECT_EQ(Device(i).irq, expected[i].irq);
    EXPECT_EQ(Device(i).dma, expected[i].dma);
  }
  EXPECT_EQ(kModulePlayerTable[0].moduleType, 0);
  EXPECT_EQ(kModulePlayerTable[1].moduleType, 1);
  EXPECT_STREQ(kKitErrorMessages[0], "OK");
  EXPECT_STREQ(kKitErrorMessages[13], "Unable to open file");
  EXPECT_STREQ(kKitErrorMessages[kHighestKitError], "Sound Device hardware failure");
  // The array can only be indexed up to kHighestKitError, so a code beyond it has to go through
  // KitErrorMessage, which answers with a text instead of reading past the end.
  EXPECT_STREQ(KitErrorMessage(99), "Undefined error");
}

TEST(SoundKitPlayers, IdentifyBySignatureAtItsOffset) {
  TestPc t;
  struct Case {
    const char* what;
    size_t at;
    const char* bytes;
    uint16_t s3m, mod;
  };
  // Each row puts one signature into an otherwise zero header. The near misses matter most: SCRM
  // one byte late and M.K. four bytes early must match neither player, which shows that the offset
  // is compared and not searched for.
  const Case cases[] = {
      {"SCRM at 44", 44, "SCRM", 1, 0},     {"SCRM at 45", 45, "SCRM", 0, 0},
      {"M.K. at 1080", 1080, "M.K.", 0, 1}, {"M!K!", 1080, "M!K!", 0, 1},
      {"FLT4", 1080, "FLT4", 0, 1},         {"FLT8", 1080, "FLT8", 0, 1},
      {"6CHN", 1080, "6CHN", 0, 1},         {"8CHN", 1080, "8CHN", 0, 1},
      {"OCTA", 1080, "OCTA", 0, 1},         {"m.k. (case matters)", 1080, "m.k.", 0, 0},
      {"M.K. at 1076", 1076, "M.K.", 0, 0}, {"nothing", 0, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 1084 bytes is just enough for the last signature, four bytes at 1080. Each case gets a new
    // zeroed header, so no signature carries over from the case before.
    std::vector<uint8_t> header(1084, 0);
    std::memcpy(&header[c.at], c.bytes, std::strlen(c.bytes));
    // Both start at 7, which is neither answer, so a player that returns kErrOk without writing
    // its result fails the comparison. No match is not an error: the code stays kErrOk and the
    // result is 0.
    uint16_t s3m = 7, mod = 7;
    EXPECT_EQ(PlayerIdentify(S3mPlayer(), header.data(), s3m), kErrOk);
    EXPECT_EQ(PlayerIdentify(ModPlayer(), header.data(), mod), kErrOk);
    EXPECT_EQ(s3m, c.s3m);
    EXPECT_EQ(mod, c.mod);
  }
}

TEST(SoundKitDevices, CardsAnswerOnlyWhenTheMachineHasASoundOutput) {
  for (bool output : {true, false}) {
    TestPc t;
    t.host.SetAudioDevice(output);
    for (int i = 0; i < kSoundDevices; ++i) {
      uint16_t present = 7;
      EXPECT_EQ(DeviceDetect(Device(i), present), kErrOk);
      // The condition groups as (i == kNone || output) ? 1 : 0. Without an output the four cards
      // give 0 and kNone still gives 1, so a search through the table ends with a usable device.
      EXPECT_EQ(present, i == kNone || output ? 1 : 0) << Device(i).name << " output " << output;
    }
    // Detection finds each card where it was set.
    EXPECT_EQ(Device(kSb).port, 0x220);
    EXPECT_EQ(Device(kSb).dma, 1);
  }
}

TEST(SoundKitDevices, EachCardStreamsInItsOwnFormat) {
  struct Case {
    int device;
    uint16_t mixRate, mode;
    AudioFormat format;
  };
  // Each row pairs a request with the stream it should open. The mixing cards follow the rate and
  // mode, filling in what the request leaves open and raising a rate of 1000 to 4000. The two kGus
  // rows ask for different things and get the same 44100 Hz, 16-bit stereo.
  const Case cases[] = {
      {kSb, kSoundBlasterMixRate, kMode8Bit | kModeMono, {kSoundBlasterMixRate, 1, 8}},
      {kSb, 44100, kMode8Bit, {44100, 2, 8}},  // no preference: stereo
      {kPas, 22050, kMode8Bit | kModeMono, {22050, 1, 8}},
      {kPas, 44100, kMode8Bit, {44100, 2, 8}},
      {kWss, 44100, 0, {44100, 2, 16}},  // no preference: 16-bit stereo
      {kWss, 32000, kMode16Bit | kModeMono, {32000, 1, 16}},
      {kSb, 1000, kMode8Bit | kModeMono, {4000, 1, 8}},  // as low as the card goes
      {kGus, kSoundBlasterMixRate, kMode8Bit | kModeMono, {44100, 2, 16}},
      {kGus, 44100, kMode8Bit | kModeStereo, {44100, 2, 16}},
  };
  for (const Case& c : cases) {
    TestPc t;
    SCOPED_TRACE(std::string(Device(c.device).name) + " " + std::to_string(c.mixRate));
    EXPECT_EQ(DeviceInit(Device(c.device), c.mixRate, c.mode), kErrOk);
    // ASSERT, because the format read below means nothing if no output was opened. The TestPc is
    // made inside the loop, so an output opened by an earlier case cannot satisfy this one.
    ASSERT_TRUE(t.host.AudioOpened());
    EXPECT_EQ(t.host.Format().rate, c.format.rate);
    EXPECT_EQ(t.host.Format().channels, c.format.channels);
    EXPECT_EQ(t.host.Format().bits, c.format.bits);
    EXPECT_EQ(DeviceClose(Device(c.device)), kErrOk);
  }
}

TEST(SoundKitDevices, NoSoundOpensNoOutputAndCardsFailWithoutOne) {
  {
    TestPc t;
    // The silent device accepts the same calls as a card and reports success without touching the
    // host's output, so the music path needs no special case for it.
    EXPECT_EQ(DeviceInit(Device(kNone), 44100, kMode8Bit), kErrOk);
    EXPECT_FALSE(t.host.AudioOpened());
    EXPECT_EQ(DeviceOpenChannels(Device(kNone), 4), kErrOk);
    EXPECT_EQ(DeviceCloseChannels(Device(kNone)), kErrOk);
    EXPECT_EQ(DeviceClose(Device(kNone)), kErrOk);
  }
  for (int card : {kGus, kPas, kWss, kSb}) {
    TestPc t;
    t.host.SetAudioDevice(false);
    EXPECT_EQ(DeviceInit(Device(card), 44100, kMode8Bit), kErrHardwareFailure) << Device(card).name;
    EXPECT_FALSE(t.host.AudioOpened());
  }
}

TEST(SoundKitDevices, ChannelsMustBeOpenAndInRange) {
  TestPc t;
  EXPECT_EQ(DeviceInit(Device(kSb), kSoundBlasterMixRate, kMode8Bit | kModeMono), kErrOk);
  // The first close comes before any open and must say so. Then both sides of the range are tried,
  // 0 and one past the maximum, and the maximum itself has to work, which also shows that a
  // refused open does not block a later one.
  EXPECT_EQ(DeviceCloseChannels(Device(kSb)), kErrNoChannels);
  EXPECT_EQ(DeviceOpenChannels(Device(kSb), 0), kErrInvalidChannel);
  EXPECT_EQ(DeviceOpenChannels(Device(kSb), kMaxKitChannels + 1), kErrInvalidChannel);
  EXPECT_EQ(DeviceOpenChannels(Device(kSb), kMaxKitChannels), kErrOk);
  EXPECT_EQ(DeviceCloseChannels(Device(kSb)), kErrOk);
}

TEST(SoundKitServices, NoExpandedMemoryAndTheHeapForBlocks) {
  TestPc t(100 * 1024);  // 64000 bytes of it go to the graphics kit's hidden page
  uint16_t present = 7;
  EXPECT_EQ(EmsOpen(present), kErrOk);
  EXPECT_EQ(present, 0);

  const size_t before = t.pc.heap.used;
  void* block = nullptr;
  EXPECT_EQ(KitAlloc(1084, block), kErrOk);
  ASSERT_NE(block, nullptr);
  // At least 1084 rather than exactly, so the heap may add or round up. The free must still bring
  // the count back to the exact earlier value.
  EXPECT_GE(t.pc.heap.used, before + 1084);
  EXPECT_EQ(KitFree(block), kErrOk);
  EXPECT_EQ(t.pc.heap.used, before);
  // The block is no longer known to the kit, so freeing it a second time returns a code and leaves
  // the heap count alone.
  EXPECT_EQ(KitFree(block), kErrInvalidBlock);

  // More than the heap holds: the kit's own code, not the run-time's error 203.
  void* big = nullptr;
  // The machine was given 102400 bytes, and 64000 of them are taken for the hidden page. That
  // leaves at most 38400, so a request for 60000 cannot be met.
  EXPECT_EQ(KitAlloc(60000, big), kErrOutOfMemory);
}

TEST(SoundKitServices, ForcedFaultsReturnTheirCodeEveryTimeAndAreLogged) {
  TestPc t;
  // Faults are keyed by the bare operation name, while the log adds the device in brackets. One
  // entry for DeviceDetect therefore hits whichever card is asked.
  t.pc.kitFaults["TimerOpen"] = kErrInvalidChannel;
  t.pc.kitFaults["DeviceDetect"] = 99;  // not a kit code: the kit reports it undefined
  t.pc.kitFaults["KitFree"] = 0;        // no fault at all
  EXPECT_EQ(TimerOpen(), kErrInvalidChannel);
  // Called twice because a fault is not used up by its first hit. The music service tests rely on
  // this when the same step fails again during closing.
  EXPECT_EQ(TimerOpen(), kErrInvalidChannel);
  uint16_t present = 0;
  EXPECT_EQ(DeviceDetect(Device(kPas), present), kErrUndefined);
  void* block = nullptr;
  EXPECT_EQ(KitAlloc(16, block), kErrOk);
  EXPECT_EQ(KitFree(block), kErrOk);
  const std::vector<std::string> expected = {"TimerOpen", "TimerOpen", "DeviceDetect(Pro Audio Spectrum)", "KitAlloc",
                                             "KitFree"};
  // Failed calls are logged just like successful ones, so a test can read from the log which step
  // was reached and not only which steps worked.
  EXPECT_EQ(SoundKitOf(t.pc).calls, expected);
}

TEST(SoundKitPlayers, LoadFailuresMapOntoKitCodes) {
  TestPc t;
  ASSERT_EQ(DeviceInit(Device(kGus), 44100, 0), kErrOk);
  // A header that passes identification, since SCRM is at 44, but has no orders, instruments or
  // patterns. It reaches the loader's own checks and fails there.
  std::vector<uint8_t> scrmOnly(1084, 0);
  std::memcpy(&scrmOnly[44], "SCRM", 4);
  const std::string dir = TempDir("kit-load");
  std::filesystem::create_directory(dir + "/folder.s3m");
  ASSERT_EQ(mkfifo((dir + "/fifo.s3m").c_str(), 0644), 0);
  // Both sparse files begin with a valid module, so a loader that looked only at the start would
  // accept them. Their size alone has to cause kErrOutOfMemory.
  ASSERT_TRUE(WriteSparseFile(dir + "/2g.s3m", BuildTestS3m(), kTwoGigabytes));
  ASSERT_TRUE(WriteSparseFile(dir + "/64g.s3m", BuildTestS3m(), kSixtyFourGigabytes));
  struct Case {
    const char* what;
    std::string path;
    const ModulePlayer* player;
    uint16_t code;
  };
  const Case cases[] = {
      {"missing", dir + "/missing.s3m", &S3mPlayer(), kErrFileOpen},
      {"a directory", dir + "/folder.s3m", &S3mPlayer(), kErrFileOpen},
      {"a FIFO, which no one writes to (the open does not wait)", dir + "/fifo.s3m", &S3mPlayer(), kErrFileOpen},
      {"a device", "/dev/null", &S3mPlayer(), kErrFileOpen},
      {"2 GiB: more than the kit holds", dir + "/2g.s3m", &S3mPlayer(), kErrOutOfMemory},
      {"64 GiB", dir + "/64g.s3m", &S3mPlayer(), kErrOutOfMemory},
      {"SCRM and nothing else", ModuleFileWith("kit-scrm", scrmOnly), &S3mPlayer(), kErrInvalidModule},
      {"a MOD to the S3M player", ModuleFileWith("kit-mod", BuildTestMod()), &S3mPlayer(), kErrInvalidModule},
      {"an S3M to the MOD player", ModuleFileWith("kit-s3m", BuildTestS3m()), &ModPlayer(), kErrInvalidModule},
  };
  for (const Case& c : cases) {
    KitModule* module = nullptr;
    EXPECT_EQ(PlayerLoad(*c.player, c.path, Device(kGus), module), c.code) << c.what;
    // A failed load must leave the pointer null, because StartMusic takes a non-null module as
    // proof of success.
    EXPECT_EQ(module, nullptr) << c.what;
  }
  KitModule* module = nullptr;
  EXPECT_EQ(PlayerLoad(S3mPlayer(), ModuleFileWith("kit-good", BuildTestS3m()), Device(kGus), module), kErrOk);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->channelCount, 4);
  // The module is loaded but the card has no channels yet. After the open below, starting at
  // channel 1 with a count of 4 needs channels 1 to 4, while only 0 to 3 exist, hence
  // kErrInvalidChannel.
  EXPECT_EQ(PlayerStart(S3mPlayer(), module, 0, 4, 0, 32767), kErrNoChannels);
  ASSERT_EQ(DeviceOpenChannels(Device(kGus), 4), kErrOk);
  EXPECT_EQ(PlayerStart(S3mPlayer(), module, 1, 4, 0, 32767), kErrInvalidChannel);
  EXPECT_EQ(PlayerFree(S3mPlayer(), module, Device(kGus)), kErrOk);
  EXPECT_EQ(PlayerFree(S3mPlayer(), module, Device(kGus)), kErrInvalidBlock);
}

TEST(SoundKitMixer, TheMusicAdvancesOnlyWhileTheTimerCallsThePlayer) {
  TestPc t;
  const std::string path = ModuleFileWith("kit-timer", BuildTestS3m());
  KitModule* module = StartMusic(Device(kSb), kSoundBlasterMixRate, kMode8Bit | kModeMono, path, S3mPlayer());
  ASSERT_NE(module, nullptr);
  // Detached before any time passes, so the player has not had a single tick and the first row has
  // not struck its note. The card still streams, but has nothing to mix.
  ASSERT_EQ(PlayerDetachTimer(S3mPlayer()), kErrOk);
  t.Advance(500);
  const std::vector<int> detached = Samples(t.host);
  // 500 ms of one-byte mono samples is half the rate in bytes. The size is checked first because
  // Rms of an empty stream would also be 0 and would pass for silence.
  ASSERT_EQ(detached.size(), kSoundBlasterMixRate / 2u);
  EXPECT_EQ(Rms(detached, 0, detached.size()), 0.0);

  ASSERT_EQ(PlayerAttachTimer(S3mPlayer()), kErrOk);
  t.Advance(500);
  // Takes only the last half second, which is the part pulled since the timer was attached. The
  // silent first half would otherwise lower the level.
  std::vector<int> attached = Samples(t.host, t.host.AudioBytes().size() - kSoundBlasterMixRate / 2);
  EXPECT_GT(Rms(attached, 0, attached.size()), 4.0);

  ASSERT_EQ(PlayerStop(S3mPlayer()), kErrOk);
  // Marks the end of the stream so far, so that only what is pulled after PlayerStop is measured.
  // Stopping must silence notes that are still sounding, not just strike no new ones.
  const size_t stoppedAt = t.host.AudioBytes().size();
  t.Advance(500);
  EXPECT_EQ(Rms(Samples(t.host, stoppedAt), 0, kSoundBlasterMixRate / 2), 0.0);
}

TEST(SoundKitMixer, EightBitCardsPutOutUnsignedBytesAroundTheMiddle) {
  TestPc t;
  KitModule* module = StartMusic(Device(kSb), kSoundBlasterMixRate, kMode8Bit | kModeMono,
                                 ModuleFileWith("kit-8bit", BuildTestS3m()), S3mPlayer());
  ASSERT_NE(module, nullptr);
  t.Advance(2000);
  const auto& bytes = t.host.AudioBytes();
  ASSERT_EQ(bytes.size(), 2u * kSoundBlasterMixRate);  // 2 s of one byte per sample
  std::set<uint8_t> levels(bytes.begin(), bytes.end());
  // The spread of levels rules out a stream stuck at rest, which would pass the average below with
  // a perfect 128. The average in turn catches signed bytes sent by mistake, whose rest value is
  // 0.
  EXPECT_GT(levels.size(), 20u);
  long sum = 0;
  for (uint8_t b : bytes) sum += b;
  EXPECT_NEAR(double(sum) / double(bytes.size()), 128.0, 4.0);
}

// One channel playing a square wave: the mixing cards take the nearest sample, so only the
// wave's two levels come out; the Gravis Ultrasound interpolates between them.
TEST(SoundKitMixer, MixingCardsDoNotInterpolateTheGravisUltrasoundDoes) {
  TestTune tune;
  // With several channels the mixer would add waves of different phase and give more levels even
  // without interpolation, so one channel is needed for the count to tell the two methods apart.
  tune.channels = 1;
  const std::string path = ModuleFileWith("kit-interp", MakeS3m(tune));
  size_t levels[2] = {};
  for (int which = 0; which < 2; ++which) {
    TestPc t;
    SoundDevice& device = Device(which == 0 ? kWss : kGus);
    ASSERT_NE(StartMusic(device, 44100, kMode16Bit | kModeMono, path, S3mPlayer()), nullptr);
    t.Advance(1000);
    // The offset is in bytes: 17640 is 0.1 s of 16-bit stereo at 44100 Hz, or 0.2 s of 16-bit
    // mono. Samples from the first moments of the note would add levels that do not belong to the
    // steady wave.
    const std::vector<int> samples = Samples(t.host, 4 * 4410);  // past the note's start
    levels[which] = std::set<int>(samples.begin(), samples.end()).size();
  }
  // The two wave levels with one to spare. Interpolation passes through many values on each edge
  // of the square, which is why the other card has to show more than 20.
  EXPECT_LE(levels[0], 3u);
  EXPECT_GT(levels[1], 20u);
}

TEST(SoundKitMixer, TheSongStartsAgainFromItsFirstPositionWhenItEnds) {
  TestPc t;
  TestTune tune;
  // At 125 beats per minute a tick lasts 2.5 / 125 = 0.02 s, so 8 rows of 6 ticks take 0.96 s.
  // Five passes end at 4.8 s, inside the 5 s played below.
  tune.rows = 8;              // 8 rows at speed 6: 0.96 s
  tune.loopedSample = false;  // the note dies away after 0.3 s
  ASSERT_NE(StartMusic(Device(kGus), 44100, 0, ModuleFileWith("kit-loop", MakeS3m(tune)), S3mPlayer()), nullptr);
  t.Advance(5000);
  const std::vector<int> samples = Samples(t.host);
  ASSERT_EQ(samples.size(), 5u * 44100 * 2);
  // Each pass of the song strikes the note at its start and is silent at its end.
  for (int pass = 0; pass < 5; ++pass) {
    // The frame number is made whole before it is doubled, so the index stays even and falls on
    // the first sample of a stereo pair. Pass 1 starts at about frame 42336, index 84672.
    const size_t start = size_t(pass * 0.96 * 44100) * 2;
    SCOPED_TRACE(pass);
    EXPECT_GT(Rms(samples, start, start + 4410 * 2), 1000.0);
    // Frames 35280 to 40000 lie 0.8 to about 0.91 s into the pass: well after the note has ended
    // at 0.3 s and before the next pass strikes at 0.96 s.
    EXPECT_LT(Rms(samples, start + 35280 * 2, start + 40000 * 2), 10.0);
  }
}

TEST(SoundKitShutdown, StopsTheOutputAndGivesBackItsMemory) {
  TestPc t;
  const size_t heapBefore = t.pc.heap.used;
  ASSERT_NE(StartMusic(Device(kGus), 44100, 0, ModuleFileWith("kit-shutdown", BuildTestS3m()), S3mPlayer()), nullptr);
  // This block and the loaded module are left unfreed on purpose. The shutdown has to find both in
  // the kit's own records for the heap count to return to heapBefore.
  void* block = nullptr;
  ASSERT_EQ(KitAlloc(1084, block), kErrOk);
  t.Advance(100);
  SoundKitShutdown(t.pc);
  const size_t pulled = t.host.AudioBytes().size();
  t.Advance(100);
  EXPECT_EQ(t.host.AudioBytes().size(), pulled);
  EXPECT_EQ(t.pc.heap.used, heapBefore);
  SoundKitShutdown(t.pc);  // again: nothing left to do
  EXPECT_TRUE(SoundKitOf(t.pc).modules.empty());
}

namespace {

// A host whose audio output pulls the stream on a thread of its own while holding its
// lock, as SDL's audio thread does, and counts what it has pulled.
class ThreadedAudioHost : public HeadlessHost {
 public:
  // The thread uses this object's members, so it must end before they are destroyed. Destroying a
  // std::thread that is still joinable would also terminate the program.
  ~ThreadedAudioHost() override { CloseAudio(); }
  bool OpenAudio(const AudioFormat& format, AudioSource* source) override {
    // An earlier thread has to be joined before thread_ is assigned again, since assigning to a
    // joinable std::thread terminates the program. It also leaves no other thread running, so the
    // fields below can be set without the lock.
    CloseAudio();
    frameBytes_ = size_t(format.channels * format.bits / 8);
    source_ = source;
    pulling_ = true;
    thread_ = std::thread([this] {
      std::vector<uint8_t> buffer(512 * frameBytes_);
      for (;;) {
        {
          // The test of source_ and the rendering share one hold of the lock. If it were released
          // between them, CloseAudio could clear the source and its owner could destroy it before
          // Render used it.
          std::lock_guard<std::recursive_mutex> lock(lock_);
          if (!source_) break;
          source_->Render(buffer.data(), 512);
        }
        bool nonZero = false;
        for (uint8_t b : buffer) nonZero = nonZero || b != 0;
        {
          // The counters have a mutex of their own, so a foreground waiting for frames does not
          // hold the audio lock and stall the very thread it waits for.
          std::lock_guard<std::mutex> lock(countMutex_);
          framesPulled_ += 512;
          heard_ = heard_ || nonZero;
        }
        pulled_.notify_all();
      }
    });
    return true;
  }
  void CloseAudio() override {
    {
      // The source is cleared under the lock, which waits out a Render in progress, and the lock
      // is released before the join. Joining with it held would deadlock, as the thread needs the
      // lock to see the null and leave. For the same reason a caller must not hold LockAudio here.
      std::lock_guard<std::recursive_mutex> lock(lock_);
      source_ = nullptr;
    }
    if (thread_.joinable()) thread_.join();
    pulling_ = false;
  }
  // The mutex is recursive, so foreground code that already holds the audio lock can take it again
  // without blocking itself. Each LockAudio needs its own UnlockAudio.
  void LockAudio() override { lock_.lock(); }
  void UnlockAudio() override { lock_.unlock(); }

  // Waits until the thread has pulled frames more than it had when asked (the thread pulls
  // without pause while the output is open, so the wait ends).
  void WaitForFrames(uint64_t frames) {
    std::unique_lock<std::mutex> lock(countMutex_);
    // The target counts from the moment of the call, so frames pulled earlier do not shorten the
    // wait. It is computed under countMutex_, which keeps the thread from adding frames between
    // the reading and the wait.
    const uint64_t target = framesPulled_ + frames;
    pulled_.wait(lock, [&] { return framesPulled_ >= target || !pulling_; });
  }
  bool Heard() {
    std::lock_guard<std::mutex> lock(countMutex_);
    return heard_;
  }
  // The output has been closed: the thread has ended (it renders only while it holds the lock
  // and the output is open).
  bool Stopped() const { return !pulling_ && !thread_.joinable(); }

 private:
  std::recursive_mutex lock_;  // the audio lock: held while rendering
  std::thread thread_;
  // Guarded by lock_. Null tells the thread to end, so it serves as both the source and the stop
  // signal.
  AudioSource* source_ = nullptr;
  std::atomic<bool> pulling_{false};
  std::mutex countMutex_;
  std::condition_variable pulled_;
  uint64_t framesPulled_ = 0;
  bool heard_ = false;
  size_t frameBytes_ = 4;
};

}  // namespace

// The whole service path while the stream is pulled from another thread: the foreground's
// changes to the player hold the pulling off, and closing stops it.
TEST(SoundKitShutdown, TheStreamMayBePulledFromItsOwnThread) {
  // Declared before the Pc that refers to it, so it is destroyed after it. TestPc is not used
  // because it brings a host of its own.
  ThreadedAudioHost host;
  Pc pc(host);
  PcScope scope(pc);
  TypeKeys(host, "6");
  const std::string path = ModuleFileWith("kit-thread", BuildTestS3m());
  SoundDefaults();
  ForceEightBitOutput();
  SoundInit();
  ModuleHandle module = PlayModule(path);
  // Frames come in blocks of 512, so the wait ends after 87 blocks, which is 44544 frames.
  host.WaitForFrames(44100);  // a second of music, pulled while the foreground waits
  StopModule(module);
  SoundClose();
  EXPECT_TRUE(host.Heard());
  // Closing the sound closed the output, which stops the pulling.
  EXPECT_TRUE(host.Stopped());
  SoundKitShutdown(pc);
}
