// The real-time front ends' clock: the frames and the sound stream computed ahead of the wall and
// handed on by demo time, so that the wall's pace, keys and seeks never move them.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine/machine.h"
#include "runtime/pc.h"
#include "driver/program.h"
#include "driver/scene_names.h"
#include "cli/demo_time.h"
#include "hosts/common/frame_hash.h"
#include "hosts/common/frame_queue.h"
#include "hosts/common/seek.h"
#include "hosts/common/sound_stream.h"
#include "hosts/headless/headless_host.h"
#include "testing.h"

namespace {

constexpr int64_t kMs = 1000000;

// A mono 16-bit stream at 1000 frames a second, so that frame f is due at f ms; its samples
// count up by 10.
constexpr AudioFormat kMilliFormat{1000, 1, 16};
std::vector<uint8_t> Ramp(int first, int count) {
  std::vector<uint8_t> bytes;
  for (int i = first; i < first + count; ++i) {
    const auto v = uint16_t(int16_t(i * 10));
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  return bytes;
}
std::vector<int> Play(SoundStream& stream, size_t frames, int64_t demoNs) {
  std::vector<uint8_t> out(frames * 2);
  stream.Fill(out.data(), frames, demoNs);
  std::vector<int> samples;
  for (size_t i = 0; i < frames; ++i) samples.push_back(int16_t(uint16_t(out[2 * i] | out[2 * i + 1] << 8)));
  return samples;
}

TEST(SoundStream, PlaysEachFrameWhenDueAndRunsOnAcrossTheOutputsJitter) {
  SoundStream stream;
  stream.Open(kMilliFormat, 0);
  const std::vector<uint8_t> ramp = Ramp(0, 1000);
  stream.Append(ramp.data(), 1000, 0);
  // The first buffer fades in over 4 ms from frame 100 on.
  EXPECT_EQ(Play(stream, 8, 100 * kMs), (std::vector<int>{250, 505, 765, 1030, 1040, 1050, 1060, 1070}));
  // The next buffer goes on at frame 108 though the output's clock says 109.5 ms.
  EXPECT_EQ(Play(stream, 3, 109 * kMs + kMs / 2), (std::vector<int>{1080, 1090, 1100}));
  EXPECT_EQ(stream.Underruns(), 0u);
}

TEST(SoundStream, AJumpFadesOutAndInWithoutAStep) {
  SoundStream stream;
  stream.Open(kMilliFormat, 0);
  const std::vector<uint8_t> ramp = Ramp(0, 1000);
  stream.Append(ramp.data(), 1000, 0);
  std::vector<int> heard = Play(stream, 20, 100 * kMs);
  const std::vector<int> after = Play(stream, 20, 600 * kMs);  // a seek, or the end of a stall
  heard.insert(heard.end(), after.begin(), after.end());
  // Frame 119 (1190) fades out over four frames, then frames 604 on fade in.
  EXPECT_EQ(std::vector<int>(after.begin(), after.begin() + 9),
            (std::vector<int>{892, 595, 297, 0, 1510, 3025, 4545, 6070, 6080}));
  for (size_t i = 1; i < heard.size(); ++i) EXPECT_LE(std::abs(heard[i] - heard[i - 1]), 1530) << i;
}

TEST(SoundStream, ArunBehindTheWallIsHeardAsSilenceAndItsLateFramesAreDropped) {
  SoundStream stream;
  stream.Open(kMilliFormat, 0);
  const std::vector<uint8_t> early = Ramp(0, 104);
  stream.Append(early.data(), 104, 0);
  Play(stream, 4, 100 * kMs);
  // Frames 104.. are not computed yet when they are due: silence, counted.
  EXPECT_EQ(Play(stream, 8, 104 * kMs), (std::vector<int>{772, 515, 257, 0, 0, 0, 0, 0}));
  EXPECT_EQ(stream.Underruns(), 8u);
  // They come late: the output takes up the stream where it is now, frame 112.
  const std::vector<uint8_t> late = Ramp(104, 20);
  stream.Append(late.data(), 20, 104);
  EXPECT_EQ(Play(stream, 5, 112 * kMs), (std::vector<int>{280, 565, 855, 1150, 1160}));
}

// A displayed frame of a 320x400 raster filled with one value.
struct FakeFrame {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 400);
  std::vector<uint8_t> dac = std::vector<uint8_t>(768);
  DisplayFrame Make(uint64_t number, bool changed, uint8_t fill) {
    std::fill(pixels.begin(), pixels.end(), fill);
    DisplayFrame frame;
    frame.number = number;
    frame.timeNs = int64_t(number + 1) * 10 * kMs;
    frame.width = 320;
    frame.height = 400;
    frame.pixels = pixels.data();
    frame.dac = dac.data();
    frame.rasterChanged = changed;
    return frame;
  }
};

TEST(FrameQueue, TheNewestDueFrameIsShownAndCarriesTheRasterOfTheFramesItReplaced) {
  FrameQueue queue;
  FakeFrame fake;
  // Frames 0..4 at 10..50 ms; 0 and 2 change the raster.
  const bool changed[] = {true, false, true, false, false};
  const char* hashes[] = {"h0", "h1", "h2", "h3", "h4"};
  for (uint64_t i = 0; i < 5; ++i) queue.Push(fake.Make(i, changed[i], uint8_t(i)), hashes[i]);
  QueuedFrame shown;
  std::vector<FrameRecord> replaced;
  EXPECT_FALSE(queue.TakeDue(9 * kMs, shown, replaced));
  ASSERT_TRUE(queue.TakeDue(35 * kMs, shown, replaced));
  EXPECT_EQ(shown.record.number, 2u);
  EXPECT_EQ(shown.record.hash, "h2");
  EXPECT_TRUE(shown.record.changed);
  ASSERT_EQ(shown.pixels.size(), 320u * 400u);
  EXPECT_EQ(shown.pixels[0], 2);
  ASSERT_EQ(replaced.size(), 2u);
  EXPECT_EQ(replaced[0].number, 0u);
  EXPECT_EQ(replaced[1].number, 1u);
  EXPECT_EQ(queue.NextDueNs(), 40 * kMs);
  replaced.clear();
  ASSERT_TRUE(queue.TakeDue(55 * kMs, shown, replaced));
  EXPECT_EQ(shown.record.number, 4u);
  EXPECT_FALSE(shown.record.changed);
  EXPECT_TRUE(shown.pixels.empty());  // the screen keeps frame 2's raster
  // A changed frame replaced by an unchanged one hands its raster on.
  queue.Push(fake.Make(5, true, 5), "");
  queue.Push(fake.Make(6, false, 6), "");
  replaced.clear();
  ASSERT_TRUE(queue.TakeDue(70 * kMs, shown, replaced));
  EXPECT_EQ(shown.record.number, 6u);
  EXPECT_TRUE(shown.record.changed);
  ASSERT_FALSE(shown.pixels.empty());
  EXPECT_EQ(shown.pixels[0], 5);
}

// A wall that is sometimes slow to come: every third wait is cut short, as by a key or a busy
// machine, and the user types the given keys at their demo times.
class JitteryPacer : public Pacer {
 public:
  std::vector<ScriptedKey> userKeys;
  HeadlessHost* host = nullptr;
  int64_t restartAtNs = -1;  // throws RestartRun there, once
  struct RestartRun {};
  bool Release(int64_t demoNs) override {
    if (restartAtNs >= 0 && demoNs >= restartAtNs) {
      restartAtNs = -1;
      throw RestartRun{};
    }
    return ++calls_ % 3 != 0;
  }
  void TakeKeys(std::vector<KeyPress>& keys) override {
    while (next_ < userKeys.size() && userKeys[next_].atNs <= host->NowNs()) keys.push_back(userKeys[next_++].key);
  }

 private:
  uint64_t calls_ = 0;
  size_t next_ = 0;
};

// A whole run's frame fingerprints and sound stream.
struct DemoRun {
  std::vector<std::string> frames;
  std::vector<uint8_t> sound;
};

DemoRun RunDemo(HeadlessHost& host) {
  DemoRun run;
  framehash::FrameHasher hasher;
  host.onFrame = [&](const DisplayFrame& frame) { run.frames.push_back(hasher.Line(frame)); };
  for (;;) {
    try {
      Pc pc(host);
      RunVoranthe(pc, ModuleChoice{ModulePath(), {}});
      break;
    } catch (const JitteryPacer::RestartRun&) {
      host.Restart(host.KeysToReplay());
      hasher = {};
      run = {};
    }
  }
  if (!host.onAudio) run.sound = host.AudioBytes();
  return run;
}

std::vector<ScriptedKey> Keys(const std::string& text) {
  std::vector<ScriptedKey> keys;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(text, keys, error)) << error;
  return keys;
}

TEST(PacedRun, TheWallsPaceTheUsersKeysAndARestartLeaveFramesAndSoundAsTheRecordersRun) {
  HeadlessHost recorder;
  recorder.SetKeys(Keys("6"));
  const DemoRun expected = RunDemo(recorder);
  ASSERT_GT(expected.frames.size(), 5000u);

  // The script types the 6 and the user a key during the scenes (which no scene reads); the
  // run is cut short and restarted half-way with the keys typed so far; the stream goes out
  // through onAudio.
  HeadlessHost paced;
  paced.SetKeys(Keys("6"));
  JitteryPacer pacer;
  pacer.host = &paced;
  pacer.userKeys = {{20000 * kMs, KeyPress{'x', 0x2D, false}}};
  pacer.restartAtNs = 30000 * kMs;
  paced.pacer = &pacer;
  std::vector<uint8_t> sound;
  paced.onAudio = [&](const uint8_t* bytes, size_t frames, uint64_t first) {
    const size_t frameBytes = size_t(paced.Format().channels * paced.Format().bits / 8);
    if (first == 0) sound.clear();
    ASSERT_EQ(sound.size(), first * frameBytes);
    sound.insert(sound.end(), bytes, bytes + frames * frameBytes);
  };
  DemoRun run = RunDemo(paced);
  EXPECT_EQ(pacer.restartAtNs, -1);
  const std::vector<ScriptedKey> typed = paced.KeysToReplay();
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_EQ(typed[1].key.character, 'x');
  EXPECT_GE(typed[1].atNs, 20000 * kMs);
  EXPECT_EQ(run.frames, expected.frames);
  EXPECT_TRUE(sound == expected.sound);
}

}  // namespace

namespace {

// A front end that never waits for a wall, seeks when told, and keeps what it would show: the
// frames and the card's stream from the landing on, for a while.
class SeekingFront : public Pacer {
 public:
  explicit SeekingFront(HeadlessHost& host) : host_(host) {
    host.pacer = this;
    host.onScene = [this](std::string_view name, int64_t ns, bool started) {
      if (started) seeker.SceneStarted(name, ns);
      if (started && name == seekAtScene) {
        seekAtScene.clear();
        seeker.Request(target);
      }
    };
    host.onFrame = [this](const DisplayFrame& frame) {
      if (landed < 0) return;
      if (frame.timeNs >= landed + kKeepNs) throw Enough{};
      frames.push_back(hasher_.Line(frame));
    };
    host.onAudio = [this](const uint8_t* bytes, size_t count, uint64_t first) {
      const size_t frameBytes = size_t(host_.Format().channels * host_.Format().bits / 8);
      if (first == 0) sound.clear();
      sound.resize(first * frameBytes);
      sound.insert(sound.end(), bytes, bytes + count * frameBytes);
    };
  }
  static constexpr int64_t kKeepNs = 2000 * kMs;
  struct Enough {};
  Seeker seeker;
  SeekTarget target;
  std::string seekAtScene;  // the seek is asked for when this scene starts ("" at once)
  int64_t landed = -1;
  std::vector<std::string> frames;
  std::vector<uint8_t> sound;

  bool Release(int64_t) override {
    if (seeker.Seeking(host_.NowNs())) return true;
    const int64_t landing = seeker.TakeLanding();
    if (landing >= 0) {
      landed = landing;
      frames.clear();
      hasher_ = {};
    }
    return true;
  }
  void TakeKeys(std::vector<KeyPress>&) override {}

  // Runs until two seconds after the landing; restarts the run when the seek goes back.
  void Run() {
    for (;;) {
      try {
        Pc pc(host_);
        RunVoranthe(pc, ModuleChoice{ModulePath(), {}});
        return;
      } catch (const RestartRun&) {
        host_.Restart(host_.KeysToReplay());
        seeker.NewRun();
      } catch (const Enough&) {
        return;
      }
    }
  }

 private:
  HeadlessHost& host_;
  framehash::FrameHasher hasher_;
};

// The whole run of keys 6: its frames' fingerprints and times, its stream, its scenes' starts.
struct WholeRun {
  std::vector<std::pair<std::string, int64_t>> scenes;
  std::vector<std::string> lines;
  std::vector<int64_t> times;
  std::vector<uint8_t> stream;
};

const WholeRun& Whole() {
  static const WholeRun run = [] {
    WholeRun r;
    HeadlessHost host;
    host.SetKeys(Keys("6"));
    framehash::FrameHasher hasher;
    host.onScene = [&](std::string_view name, int64_t ns, bool started) {
      if (started) r.scenes.emplace_back(std::string(name), ns);
    };
    host.onFrame = [&](const DisplayFrame& frame) {
      r.lines.push_back(hasher.Line(frame));
      r.times.push_back(frame.timeNs);
    };
    Pc pc(host);
    RunVoranthe(pc, ModuleChoice{ModulePath(), {}});
    r.stream = host.AudioBytes();
    return r;
  }();
  return run;
}

// The scenes a seek can go to: every name the captures show that starts as a scene (all but the
// main procedure and the exit frame).
std::vector<std::string> SeekableScenes() {
  std::vector<std::string> names;
  for (std::string_view name : CaptureSceneNames())
    if (name != kMainProcedureName && name != kExitCaptureName) names.emplace_back(name);
  return names;
}

class Seek : public testing::TestWithParam<std::string> {};

TEST_P(Seek, ToAScenesStartFromTheStartBackwardsAndForwardsLandsOnTheWholeRunsFramesAndSound) {
  const WholeRun& whole = Whole();
  size_t i = 0;
  while (i < whole.scenes.size() && whole.scenes[i].first != GetParam()) ++i;
  ASSERT_LT(i, whole.scenes.size()) << GetParam() << " does not start in the whole run";
  const auto& [name, start] = whole.scenes[i];
  // From the start; back from the scene after; forward from the scene before.
  const std::string from[] = {"", i + 1 < whole.scenes.size() ? whole.scenes[i + 1].first : "",
                              i > 0 ? whole.scenes[i - 1].first : ""};
  size_t first = 0;
  while (first < whole.times.size() && whole.times[first] < start) ++first;
  for (const std::string& seekAt : from) {
    HeadlessHost host;
    host.SetKeys(Keys("6"));
    SeekingFront front(host);
    front.target = SeekTarget{SeekTarget::Kind::kScene, name, 0};
    front.seekAtScene = seekAt;
    if (seekAt.empty()) front.seeker.Request(front.target);
    front.Run();
    SCOPED_TRACE(name + " from " + (seekAt.empty() ? "the start" : seekAt));
    ASSERT_EQ(front.landed, start);
    // The frames from the landing on are the whole run's from that moment, and the stream the
    // run computed up to two seconds past it is the whole run's.
    ASSERT_FALSE(front.frames.empty());
    const size_t count = std::min(front.frames.size(), whole.lines.size() - first);
    EXPECT_TRUE(std::equal(front.frames.begin(), front.frames.begin() + std::ptrdiff_t(count),
                           whole.lines.begin() + std::ptrdiff_t(first)));
    const size_t n = std::min(front.sound.size(), whole.stream.size());
    EXPECT_TRUE(std::equal(front.sound.begin(), front.sound.begin() + std::ptrdiff_t(n), whole.stream.begin()));
  }
}

// One case per scene of the run: the setup screen, the intro, the timeline's and the ending's.
INSTANTIATE_TEST_SUITE_P(EveryScene, Seek, testing::ValuesIn(SeekableScenes()),
                         [](const testing::TestParamInfo<std::string>& scene) { return scene.param; });

}  // namespace

namespace {

TEST(DemoTimes, TimesOfDayAndSecondsAreReadStrictly) {
  struct Case {
    const char* text;
    bool ok;
    double seconds;
  };
  const Case days[] = {{"12:00:00.00", true, 43200.0},  {"00:00:00.00", true, 0.0},
                       {"23:59:59.99", true, 86399.99}, {"24:00:00.00", false, 0},
                       {"12:60:00.00", false, 0},       {"12:00:00", false, 0},
                       {"1:00:00.00", false, 0},        {"12:00:00.000", false, 0},
                       {" 12:00:00.00", false, 0},      {"", false, 0}};
  for (const Case& c : days) {
    double seconds = -1;
    std::string error;
    EXPECT_EQ(ParseTimeOfDay(c.text, seconds, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.text;
    } else {
      EXPECT_NE(error.find("HH:MM:SS.cc"), std::string::npos) << c.text;
    }
  }
  struct Moment {
    const char* text;
    bool ok;
    int64_t ns;
  };
  const Moment moments[] = {{"12", true, 12000000000},
                            {"3.5", true, 3500000000},
                            {"0.125", true, 125000000},
                            {"0", true, 0},
                            {"", false, 0},
                            {"-1", false, 0},
                            {"+1", false, 0},
                            {"1.", false, 0},
                            {".5", false, 0},
                            {"1.2345", false, 0},
                            {" 1", false, 0},
                            {"99999999999", false, 0}};
  for (const Moment& m : moments) {
    int64_t ns = -1;
    std::string error;
    EXPECT_EQ(ParseDemoSeconds(m.text, ns, error), m.ok) << m.text;
    if (m.ok) {
      EXPECT_EQ(ns, m.ns) << m.text;
    }
  }
}

}  // namespace
