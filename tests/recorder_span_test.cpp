// The recorder's --from and --to: a span of the run holds exactly the whole run's frames, text
// lines and sound of that span, and a span that cannot be recorded is refused up front.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "driver/program.h"
#include "programs/recorder/options.h"
#include "tests/testing.h"

namespace {

// When things happen in the recorder's run, measured here on a headless PC of our own: each
// frame's time (the exit frame's last), each scene's first start and end, and the sound card's
// opening and rate.
struct Moments {
  std::vector<int64_t> frames;
  std::map<std::string, std::pair<int64_t, int64_t>> scenes;
  int64_t audioOpenedNs = 0;
  int rate = 0;
};

Moments Measure() {
  Moments m;
  HeadlessHost host;
  std::vector<ScriptedKey> keys;
  std::string error;
  EXPECT_TRUE(ParseKeyScript("6", keys, error));
  host.SetKeys(keys);
  host.onFrame = [&](const DisplayFrame& frame) { m.frames.push_back(frame.timeNs); };
  host.onScene = [&](std::string_view name, int64_t ns, bool starting) {
    auto& [start, end] = m.scenes.try_emplace(std::string(name), ns, -1).first->second;
    if (!starting && end < 0) end = ns;
  };
  Pc pc(host, kDefaultHeapBytes);
  RunVoranthe(pc, ModuleChoice{std::string(VORANTHE_BUILD_DIR) + "/voranthe.s3m", ""});
  pc.CaptureFrame("Exit");
  m.audioOpenedNs = host.AudioOpenedAtNs();
  m.rate = host.Format().rate;
  return m;
}

// The index of the first sample frame that begins at ns or later, sample frame k of the card's
// stream beginning k / rate s after its opening.
int64_t SampleAt(const Moments& m, int64_t ns) {
  if (ns <= m.audioOpenedNs) return 0;
  const int64_t scaled = (ns - m.audioOpenedNs) * m.rate;  // below 2^63 for a run of hours
  return scaled / 1000000000 + (scaled % 1000000000 != 0);
}

// A run's captures: the frames folder's files, frames.tsv's lines by frame number, the text lines
// by frame number, and the WAV's header and samples.
struct Captures {
  RecorderRun run;
  std::map<std::string, std::string> files;
  std::string tableHeading;
  std::map<uint64_t, std::string> table, text;
  std::string wavFormat, samples;
};

Captures Capture(const std::string& dir, const std::string& extra) {
  std::filesystem::create_directories(dir);
  Captures c;
  c.run = RunRecorder("--frames '" + dir + "/frames' --text '" + dir + "/text.jsonl' --audio '" + dir + "/card.wav' " +
                      extra);
  if (!std::filesystem::is_directory(dir + "/frames")) return c;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/frames"))
    c.files[entry.path().filename().string()] = Slurp(entry.path());
  std::istringstream table(c.files["frames.tsv"]);
  std::string line;
  std::getline(table, c.tableHeading);
  while (std::getline(table, line)) c.table[std::stoull(line)] = line;
  std::istringstream text(Slurp(dir + "/text.jsonl"));
  while (std::getline(text, line)) c.text[std::stoull(line.substr(line.find(':') + 1))] = line;
  const std::string wav = Slurp(dir + "/card.wav");
  if (wav.size() >= 44) {
    c.wavFormat = wav.substr(20, 16);  // the fmt chunk's fields
    c.samples = wav.substr(44);
  }
  return c;
}

TEST(RecorderSpan, ScenesAndSecondsGiveTheWholeRunsFramesTextAndSoundOfTheSpan) {
  const Moments m = Measure();
  ASSERT_GT(m.frames.size(), 5000u);
  ASSERT_GT(m.audioOpenedNs, 0);  // the first case begins before the card is opened
  const std::string dir = TempDir("recorder-span");
  const Captures whole = Capture(dir + "/whole", "");
  ASSERT_EQ(whole.run.exitCode, 0) << whole.run.err;
  const size_t frameBytes = 4;  // 16-bit stereo
  ASSERT_EQ(whole.samples.size() % frameBytes, 0u);
  const int64_t end = INT64_MAX;
  struct Case {
    std::string args;
    int64_t fromNs, toNs;
  } cases[] = {
      {"--from 0.1 --to 21.5", 100000000, 21500000000},  // from the setup screen into the dot tunnel
      {"--from PlasmaScene --to DotTunnelB --timeline", m.scenes.at("PlasmaScene").first,
       m.scenes.at("DotTunnelB").first},
      {"--from=GuruMeditationScene --to=75.25", m.scenes.at("GuruMeditationScene").first, 75250000000},  // silent
      {"--from=CreditsScene --to=70", m.scenes.at("CreditsScene").first, 70000000000},
      {"--from 83.5", 83500000000, end},  // to the end: the exit frame, the final screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Captures span = Capture(dir + "/span", c.args);
    ASSERT_EQ(span.run.exitCode, 0) << span.run.err;
    std::set<uint64_t> expected;
    for (uint64_t frame = 0; frame < m.frames.size(); ++frame)
      if (m.frames[frame] >= c.fromNs && m.frames[frame] < c.toNs) expected.insert(frame);
    ASSERT_FALSE(expected.empty());
    // The same frames, by number, with the same bytes and lines.
    EXPECT_EQ(span.tableHeading, whole.tableHeading);
    std::set<uint64_t> listed;
    for (const auto& [frame, line] : span.table) {
      listed.insert(frame);
      EXPECT_EQ(line, whole.table.at(frame));
    }
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(span.files.size(), expected.size() + 1);
    for (const auto& [name, bytes] : span.files) {
      if (name == "frames.tsv") continue;  // compared by its lines
      EXPECT_TRUE(bytes == whole.files.at(name)) << name << " differs";
    }
    // The text lines of the span's frames.
    std::map<uint64_t, std::string> text;
    for (const auto& [frame, line] : whole.text)
      if (expected.count(frame)) text[frame] = line;
    EXPECT_EQ(span.text, text);
    // The sound from the sample at the span's start to the sample at its end, of those played
    // (the card is closed for the Guru Meditation).
    EXPECT_EQ(span.wavFormat, whole.wavFormat);
    const int64_t count = int64_t(whole.samples.size() / frameBytes);
    const int64_t first = std::min(count, SampleAt(m, c.fromNs));
    const int64_t last = c.toNs == end ? count : std::min(count, SampleAt(m, c.toNs));
    EXPECT_TRUE(span.samples == whole.samples.substr(size_t(first) * frameBytes, size_t(last - first) * frameBytes))
        << span.samples.size() / frameBytes << " sample frames, not " << last - first;
    // A run that stops at --to shows no final screen; one that runs to the end does.
    EXPECT_EQ(span.run.out, c.toNs == end ? whole.run.out : "");
    std::filesystem::remove_all(dir + "/span");
  }
  // --timeline: the scenes of the span, cut to it.
  const Captures plasma = Capture(dir + "/span", cases[1].args);
  EXPECT_EQ(plasma.run.err, std::to_string(cases[1].fromNs / 1000000) + " " +
                                std::to_string(m.scenes.at("PlasmaScene").second / 1000000) + " PlasmaScene\n");
  std::filesystem::remove_all(dir);
}

TEST(RecorderSpan, AWrongSpanIsRefusedWithCode2BeforeAnythingIsOpened) {
  const std::string seconds =
      "takes a scene's name or seconds of demo time (digits, at most 3 decimals: 12 or 3.5), not ";
  struct Case {
    std::string args, message;
  } cases[] = {
      {"--from DotTunnelB --to PlasmaScene", "--from DotTunnelB (35.157 s) is not before --to PlasmaScene (29.435 s)"},
      {"--from 30 --to 12", "--from 30 is not before --to 12: the span is empty"},
      {"--from 12 --to=12.000", "--from 12 is not before --to 12.000: the span is empty"},
      {"--to Driver --from Exit", "--from Exit (84.201 s) is not before --to Driver (78.661 s)"},
      {"--from 90", "the span from --from 90 to the end holds no frame"},
      {"--to 0.014", "the span from the start to --to 0.014 holds no frame"},
      {"--from PlasmaScene --fail PlayerLoad=3", "--from PlasmaScene: that scene does not run with these keys"},
      {"--from NoSuch", "--from: no scene NoSuch (scenes: Driver, SetupScreen, "},
      {"--to plasmascene", "--to: no scene plasmascene (scenes: "},
      {"--to 1.2345", "--to " + seconds + "1.2345"},
      {"--from +3", "--from " + seconds + "+3"},
      {"--from -3", "--from " + seconds + "-3"},
      {"--from ' 3'", "--from " + seconds + " 3"},
      {"--from '3 '", "--from " + seconds + "3 "},
      {"--from 3.", "--from " + seconds + "3."},
      {"--from .5", "--from " + seconds + ".5"},
      {"--from 1e3", "--from " + seconds + "1e3"},
      {"--from 3,5", "--from " + seconds + "3,5"},
      {"--from 99999999999", "--from " + seconds + "99999999999"},
  };
  const std::string dir = TempDir("recorder-span-refused");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const RecorderRun run = RunRecorder(c.args + " --frames '" + dir + "/frames' --audio '" + dir + "/card.wav'", dir);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.rfind("voranthe-record: " + c.message, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir));
  }
  std::filesystem::remove_all(dir);
}

TEST(RecorderSpan, SecondsAreReadToTheMillisecond) {
  struct Case {
    const char* value;
    int64_t ns;
  } cases[] = {
      {"12", 12000000000}, {"3.5", 3500000000},      {"0.001", 1000000},
      {"0.25", 250000000}, {"084.200", 84200000000}, {"1000000000", 1000000000000000000},
  };
  for (const Case& c : cases) {
    const std::string from = std::string("--from=") + c.value;
    const char* argv[] = {"voranthe-record", from.c_str(), "--to", "CreditsScene"};
    RecorderOptions options;
    std::string error;
    ASSERT_TRUE(ParseRecorderOptions(4, argv, options, error)) << c.value << ": " << error;
    EXPECT_EQ(options.from.scene, "");
    EXPECT_EQ(options.from.ns, c.ns) << c.value;
    EXPECT_EQ(options.to.scene, "CreditsScene");
  }
}

}  // namespace
