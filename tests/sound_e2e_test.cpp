// The sound path of the whole program on the recorder: every failure's message on the
// final text screen with exit code 1, the modules that play, the card's stream as the
// recorder writes it, and the setup screen in the recorder's text capture.
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "runtime/soundkit.h"
#include "sound/settings.h"
#include "sound/setup_screen.h"
#include "tools/compose/modules.h"
#include "tests/sound_fixtures.h"
#include "tests/testing.h"

using namespace soundtest;

namespace {

const char* kFarewell =
    "THANK YOU FOR WATCHING THE VORANTHE\n"
    "THIS IS OUR FIRST PRODUCTION, AND WAS CODED IN FOUR DAYS.\n"
    "SEE READ.ME OR DOVIZI10.VEZ FOR MORE INFORMATION.\n";

// A fresh directory holding voranthe.s3m with these bytes.
std::string DirWithModule(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string dir = TempDir(name);
  EXPECT_TRUE(WriteFileBytes(dir + "/voranthe.s3m", bytes));
  return dir;
}

// A WAV file as the recorder writes it.
struct Wav {
  bool ok = false;
  int rate = 0, channels = 0, bits = 0;
  std::string data;
  // Sample i (all channels interleaved) as a signed value.
  int Sample(size_t i) const {
    if (bits == 8) return int(uint8_t(data[i])) - 128;
    return int16_t(uint16_t(uint8_t(data[2 * i]) | uint8_t(data[2 * i + 1]) << 8));
  }
  size_t Samples() const { return bits == 8 ? data.size() : data.size() / 2; }
  // Root mean square of the samples of seconds from..to.
  double Rms(double from, double to) const {
    const size_t a = size_t(from * rate) * channels, b = std::min(Samples(), size_t(to * rate) * channels);
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(Sample(i)) * Sample(i);
    return b > a ? std::sqrt(sum / double(b - a)) : 0;
  }
};

uint32_t Le(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(s[at + i]);
  return v;
}

Wav ReadWav(const std::string& path) {
  const std::string f = Slurp(path);
  Wav wav;
  if (f.size() < 44 || f.compare(0, 4, "RIFF") != 0 || f.compare(8, 8, "WAVEfmt ") != 0) return wav;
  wav.channels = int(Le(f, 22, 2));
  wav.rate = int(Le(f, 24, 4));
  wav.bits = int(Le(f, 34, 2));
  if (f.compare(36, 4, "data") != 0) return wav;
  wav.data = f.substr(44, Le(f, 40, 4));
  wav.ok = true;
  return wav;
}

// The strings of one JSON array field ("chars" or "attrs") of a --text line.
std::vector<std::string> JsonStrings(const std::string& line, const std::string& field) {
  std::vector<std::string> out;
  size_t at = line.find("\"" + field + "\":[");
  if (at == std::string::npos) return out;
  at += field.size() + 4;
  while (at < line.size() && line[at] == '"') {
    std::string value;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
      if (line[at] == '\\') ++at;
      value += line[at];
    }
    out.push_back(value);
    at += 2;  // the closing quote and the comma (or bracket)
  }
  return out;
}

}  // namespace

// The module in the current directory first, then beside the program, then in the data folder
// beside the program's folder: a recorder linked into PREFIX/bin, with a different broken module
// in each place, shows by its message which one it opened.
TEST(SoundEndToEnd, TheModuleIsFoundInTheCurrentDirectoryThenBesideTheProgramThenInItsDataFolder) {
  const std::string prefix = TempDir("e2e-prefix");
  std::filesystem::create_directories(prefix + "/bin");
  std::filesystem::create_directories(prefix + "/share/voranthe");
  const std::string program = prefix + "/bin/voranthe-record";
  std::error_code linked;
  std::filesystem::create_hard_link(RecorderPath(), program, linked);
  if (linked) std::filesystem::copy_file(RecorderPath(), program);
  const std::vector<uint8_t> s3m = BuildTestS3m();
  std::vector<uint8_t> scrmOnly(1084, 0), neither(1084, 0);
  std::memcpy(&scrmOnly[44], "SCRM", 4);
  const std::vector<uint8_t> header1083(s3m.begin(), s3m.begin() + 1083);
  const std::string inCurrent = "MIDAS Error: Unable to read module header\n";
  const std::string beside = "MIDAS Error: Invalid module file\n";
  const std::string inData = "MIDAS Error: Unknown module format\n";
  const std::string nowhere =
      "MIDAS Error: Unable to open module file\nLooked for voranthe.s3m in the current directory, " + prefix +
      "/bin and " + prefix + "/share/voranthe\n";
  struct Case {
    const char* what;
    bool current, besideProgram, dataFolder;
    std::string screen;
  };
  const Case cases[] = {
      {"in all three places", true, true, true, inCurrent},
      {"beside the program and in the data folder", false, true, true, beside},
      {"in the data folder only", false, false, true, inData},
      {"nowhere", false, false, false, nowhere},
  };
  const std::string cwd = TempDir("e2e-cwd");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(cwd + "/voranthe.s3m");
    std::filesystem::remove(prefix + "/bin/voranthe.s3m");
    std::filesystem::remove(prefix + "/share/voranthe/voranthe.s3m");
    if (c.current) WriteFileBytes(cwd + "/voranthe.s3m", header1083);
    if (c.besideProgram) WriteFileBytes(prefix + "/bin/voranthe.s3m", scrmOnly);
    if (c.dataFolder) WriteFileBytes(prefix + "/share/voranthe/voranthe.s3m", neither);
    const RecorderRun run = RunRecorder("", cwd, program);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // The console wraps the long line of where it looked at the screen's edge.
    const size_t firstLine = run.out.find('\n') + 1;
    std::string rest = run.out.substr(firstLine);
    std::erase(rest, '\n');
    EXPECT_EQ(run.out.substr(0, firstLine) + rest + (rest.empty() ? "" : "\n"), c.screen);
  }
  // A real module in the data folder plays the demo to its end.
  WriteFileBytes(prefix + "/share/voranthe/voranthe.s3m", s3m);
  const RecorderRun run = RunRecorder("", cwd, program);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, kFarewell);
  std::filesystem::remove_all(prefix);
}

// Each failure of the sound path ends the program with its message left on the text screen
// (the recorder prints the final screen) and exit code 1.
TEST(SoundEndToEnd, FailuresEndWithTheirMessageAndExitCodeOne) {
  const std::vector<uint8_t> s3m = BuildTestS3m();
  std::vector<uint8_t> scrmOnly(1084, 0), neither(1084, 0);
  std::memcpy(&scrmOnly[44], "SCRM", 4);
  struct Case {
    const char* what;
    std::string dir;
    std::string args;
    std::string screen;
  };
  const std::string folder = TempDir("e2e-folder"), fifo = TempDir("e2e-fifo");
  std::filesystem::create_directory(folder + "/voranthe.s3m");
  EXPECT_EQ(mkfifo((fifo + "/voranthe.s3m").c_str(), 0644), 0);
  const std::string twoGigabytes = TempDir("e2e-2g"), sixtyFourGigabytes = TempDir("e2e-64g");
  EXPECT_TRUE(WriteSparseFile(twoGigabytes + "/voranthe.s3m", s3m, kTwoGigabytes));
  EXPECT_TRUE(WriteSparseFile(sixtyFourGigabytes + "/voranthe.s3m", s3m, kSixtyFourGigabytes));
  const Case cases[] = {
      {"a directory", folder, "", "MIDAS Error: Unable to open module file\n"},
      // The open does not wait for a writer.
      {"a FIFO", fifo, "", "MIDAS Error: Unable to open module file\n"},
      // Refused before any memory is taken for it.
      {"a 2 GiB file", twoGigabytes, "", "MIDAS Error: Out of conventional memory\n"},
      {"a 64 GiB file", sixtyFourGigabytes, "", "MIDAS Error: Out of conventional memory\n"},
      {"1083 bytes", DirWithModule("e2e-1083", std::vector<uint8_t>(s3m.begin(), s3m.begin() + 1083)), "",
       "MIDAS Error: Unable to read module header\n"},
      {"SCRM but no module", DirWithModule("e2e-scrm", scrmOnly), "", "MIDAS Error: Invalid module file\n"},
      {"neither signature", DirWithModule("e2e-neither", neither), "", "MIDAS Error: Unknown module format\n"},
      {"closing fails after an error", folder, "--fail DeviceClose=" + std::to_string(kHighestKitError),
       "MIDAS Error: Unable to open module file\n"
       "FATAL: MIDAS uninitialization error: Sound Device hardware failure\n"},
      {"loading fails", DirWithModule("e2e-load", s3m), "--fail PlayerLoad=2",
       "MIDAS Error: Out of conventional memory\n"},
      {"closing fails at the end", DirWithModule("e2e-close", s3m), "--fail TimerClose=1",
       "FATAL: MIDAS uninitialization error: Undefined error\n"},
      {"a card without a sound output", DirWithModule("e2e-nocard", s3m), "--keys 2111 --no-audio-device",
       "MIDAS Error: Sound Device hardware failure\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RecorderRun run = RunRecorder(c.args, c.dir);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, c.screen);
  }
}

TEST(SoundEndToEnd, ModulesThatPlayRunTheDemoToItsEnd) {
  const std::string readOnly = DirWithModule("e2e-readonly", BuildTestS3m());
  ASSERT_EQ(chmod((readOnly + "/voranthe.s3m").c_str(), 0444), 0);
  struct Case {
    const char* what;
    std::string dir;
  };
  const Case cases[] = {
      {"read-only", readOnly},
      {"both signatures", DirWithModule("e2e-both", MakeS3m({}, "M.K."))},
      {"M.K. MOD", DirWithModule("e2e-mod", BuildTestMod())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string wav = c.dir + "/out.wav";
    const RecorderRun run = RunRecorder("--keys 6 --audio '" + wav + "'", c.dir);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, kFarewell);
    const Wav audio = ReadWav(wav);
    ASSERT_TRUE(audio.ok);
    EXPECT_GT(audio.Rms(1, 10), 100.0);
  }
}

// The card's stream as the recorder writes it, for each way of choosing the device.
TEST(SoundEndToEnd, TheStreamIsInTheCardsOwnFormat) {
  const std::string dir = DirWithModule("e2e-formats", BuildTestS3m());
  struct Case {
    const char* args;
    int rate, channels, bits;
    bool silent;
  };
  const Case cases[] = {
      {"--keys 2111", kSoundBlasterMixRate, 1, 8, false},  // SoundBlaster 16 / AWE 32
      {"--keys 3111", kSoundBlasterMixRate, 1, 8, false},  // SoundBlaster PRO
      {"--keys 4111", 22050, 1, 8, false},                 // Pro Audio Spectrum
      {"--keys 1111", 44100, 2, 16, false},                // Gravis Ultrasound
      {"--keys 6", 44100, 2, 16, false},                   // autodetection: the Gravis Ultrasound
      {"--keys 5111", 0, 0, 0, true},                      // No Sound
      {"--keys 6 --no-audio-device", 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string wav = dir + "/out.wav";
    std::filesystem::remove(wav);
    const RecorderRun run = RunRecorder(std::string(c.args) + " --audio '" + wav + "'", dir);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const Wav audio = ReadWav(wav);
    ASSERT_TRUE(audio.ok);
    if (c.silent) {
      EXPECT_EQ(audio.data.size(), 0u);
      continue;
    }
    EXPECT_EQ(audio.rate, c.rate);
    EXPECT_EQ(audio.channels, c.channels);
    EXPECT_EQ(audio.bits, c.bits);
    // The music plays from the end of the setup screen to the ending: over 70 s of it.
    EXPECT_GT(audio.Samples() / size_t(c.channels * c.rate), 70u);
    EXPECT_GT(audio.Rms(5, 65), c.bits == 8 ? 4.0 : 1000.0);
    std::set<int> levels;
    for (size_t i = 0; i < audio.Samples(); ++i) levels.insert(audio.Sample(i));
    if (c.bits == 8) EXPECT_LE(levels.size(), 256u);
    else EXPECT_GT(levels.size(), 256u);
  }
}

// A song of a second whose note dies away keeps coming back for the whole run.
TEST(SoundEndToEnd, TheMusicRepeatsAfterTheSongsEnd) {
  TestTune tune;
  tune.rows = 8;  // 0.96 s
  tune.loopedSample = false;
  const std::string dir = DirWithModule("e2e-repeat", MakeS3m(tune));
  const std::string wav = dir + "/out.wav";
  const RecorderRun run = RunRecorder("--keys 1111 --audio '" + wav + "'", dir);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Wav audio = ReadWav(wav);
  ASSERT_TRUE(audio.ok);
  const double seconds = double(audio.Samples()) / (audio.channels * audio.rate);
  ASSERT_GT(seconds, 70.0);
  // Every pass strikes the note at its start and is silent at its end.
  int passes = 0;
  for (double start = 0; start + 0.96 < seconds; start += 0.96, ++passes) {
    ASSERT_GT(audio.Rms(start, start + 0.1), 1000.0) << "pass at " << start << " s";
    ASSERT_LT(audio.Rms(start + 0.8, start + 0.9), 10.0) << "pass at " << start << " s";
  }
  EXPECT_GT(passes, 70);
}

TEST(SoundEndToEnd, TheSetupScreenInTheTextCapture) {
  const std::string dir = DirWithModule("e2e-text", BuildTestS3m());
  const RecorderRun run = RunRecorder("--keys 1x111 --text '" + dir + "/text.jsonl' --scene SetupScreen", dir);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::ifstream in(dir + "/text.jsonl");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 3u);
  for (const std::string& line : lines) EXPECT_NE(line.find("\"scene\":\"SetupScreen\""), std::string::npos);
  // The first screen: the frame and the device menu.
  const std::vector<std::string> chars = JsonStrings(lines[0], "chars");
  const std::vector<std::string> attrs = JsonStrings(lines[0], "attrs");
  ASSERT_EQ(chars.size(), 25u);
  ASSERT_EQ(attrs.size(), 25u);
  const std::string top = "╔══════════════════╗";
  EXPECT_EQ(chars[1].find(top), 31u);  // column 32 (each box character is 3 bytes)
  EXPECT_NE(chars[2].find("║ V O R A N T H E  ║"), std::string::npos);
  EXPECT_EQ(chars[6].substr(8, 66), std::string(kSetupCreditLine));
  EXPECT_EQ(attrs[6].substr(16, 132), [] {
    std::string yellow;
    for (int i = 0; i < 66; ++i) yellow += "1e";
    return yellow;
  }());
  EXPECT_EQ(attrs[6].substr(14, 2), "1f");
  EXPECT_EQ(chars[8].substr(33, 16), "SOUND DEVICES : ");
  EXPECT_EQ(attrs[8].substr(66, 32), "1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a");
  EXPECT_EQ(chars[14].substr(29, 17), "6. AUTODETECTION ");
  // A later screen: the port menu, its wrong key changing nothing that shows.
  bool portMenu = false;
  for (const std::string& line : lines) {
    const std::vector<std::string> c = JsonStrings(line, "chars");
    if (c.size() == 25 && c[8].substr(35, 13) == "BASE PORTS : ") portMenu = true;
  }
  EXPECT_TRUE(portMenu);
}
