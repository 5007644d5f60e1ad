// The video writer over a span of the demo: the emulated frame that each output frame shows at
// 60 frames per second, the sound cut on the same instant as the frames and equal at every rate,
// the chapters of the span, the black bars of a 16:9 frame, and a file left without a frame.
#include <filesystem>
#include <map>
#include <tuple>

#include <gtest/gtest.h>

#include "machine/program_exit.h"
#include "driver/program.h"
#include "tools/recorder/video.h"
#include "tests/testing.h"
#include "tests/video_testing.h"

namespace {

constexpr int64_t kMs = 1000000;

// One scene on the timeline, in demo ns.
struct Scene {
  std::string name;
  int64_t start, end = -1;
};

// A run of the demo into several video files at once, stopped once every span has ended:
// the frames given to the writers that fall within [keepFrom, keepTo), by their index, and
// the timeline.
struct SpanRun {
  std::map<uint64_t, Png> frames;
  std::vector<Scene> scenes;
};

SpanRun RecordSpans(const std::vector<VideoSettings>& files, int64_t keepFrom, int64_t keepTo) {
  SpanRun run;
  std::vector<std::unique_ptr<VideoFile>> videos;
  std::string error;
  for (const VideoSettings& settings : files) {
    videos.push_back(VideoFile::Open(settings, error));
    if (!videos.back()) ADD_FAILURE() << error;
  }
  if (error.size()) return run;
  HeadlessHost host;
  std::vector<HeadlessHost::ScriptedKey> keys;
  ParseKeyScript("6", keys, error);
  host.SetKeys(keys);
  uint64_t given = 0;
  host.onFrame = [&](const DisplayFrame& frame) {
    for (auto& video : videos) video->AddFrame(frame, host);
    if (frame.timeNs >= keepFrom && frame.timeNs < keepTo) {
      Png& png = run.frames[given];
      png.width = frame.width;
      png.height = frame.height;
      png.pixels.assign(frame.pixels, frame.pixels + size_t(frame.width) * frame.height);
      png.dac.assign(frame.dac, frame.dac + 768);
    }
    ++given;
    if (frame.timeNs >= keepTo) throw ProgramExit{0};
  };
  host.onScene = [&](std::string_view name, int64_t ns, bool starting) {
    for (auto& video : videos) video->Scene(name, ns, starting);
    if (starting) {
      run.scenes.push_back({std::string(name), ns});
    } else {
      for (auto it = run.scenes.rbegin(); it != run.scenes.rend(); ++it)
        if (it->name == name && it->end < 0) {
          it->end = ns;
          break;
        }
    }
  };
  {
    Pc pc(host);
    RunVoranthe(pc);
  }
  for (auto& video : videos) EXPECT_TRUE(video->Finish(host, error)) << error;
  return run;
}

// From the end of ShadedCube into DotTunnelC, where every frame moves: 60 frames per second and
// the display's own rate, both lossless in a 16:9 frame.
TEST(VideoSpan, EachOutputFrameShowsTheNewestFrameBegunBeforeItsMomentAndTheSoundIsCutWithIt) {
  const std::string dir = TempDir("video-span");
  const int64_t from = 26500 * kMs, to = 28000 * kMs;
  VideoSettings sixty;
  sixty.path = dir + "/sixty.mkv";
  sixty.width = 640;
  sixty.height = 360;
  sixty.lossless = true;
  sixty.rate = {60, 1};
  sixty.fromNs = from;
  sixty.toNs = to;
  VideoSettings native = sixty;
  native.path = dir + "/native.mkv";
  native.rate = kDisplayRate;
  const SpanRun run = RecordSpans({sixty, native}, from - 100 * kMs, to + 100 * kMs);
  ASSERT_FALSE(run.frames.empty());

  // The rule, from the display's timing: emulated frame k is taken at the start of retrace
  // k + 1, at (k + 1) x 1e12 / 70086 ns, and shown from then on; output frame j of a file at
  // rate num/den is at demo time from + j x den / num s and shows the newest frame begun by then.
  auto expected = [&](const FrameRate& rate, int64_t j) {
    uint64_t k = 0;
    auto begunBy = [&](uint64_t n) {
      return static_cast<__int128>(n + 1) * 1000000000000LL * rate.num <=
             (static_cast<__int128>(from) * rate.num + static_cast<__int128>(j) * rate.den * 1000000000) * 70086;
    };
    while (begunBy(k + 1)) ++k;
    return k;
  };
  const std::vector<uint8_t> black(size_t(80) * 3, 0);
  for (const VideoSettings* file : {&sixty, &native}) {
    SCOPED_TRACE(file->path);
    const auto video = Probe(file->path, "v");
    const int64_t count = file == &sixty ? 90 : 106;  // 1.5 s x 60, and x 70.086 rounded up
    EXPECT_EQ(Number(video, "nb_read_frames"), double(count));
    // Matroska counts in milliseconds and nanoseconds: the display's rate as its frame duration.
    EXPECT_NEAR(Number(video, "r_frame_rate"), double(file->rate.num) / file->rate.den, 1e-3);
    const auto frames = DecodeFrames(file->path, 640, 360);
    ASSERT_EQ(int64_t(frames.size()), count);
    for (int64_t j = 0; j < count; ++j) {
      const uint64_t k = expected(file->rate, j);
      ASSERT_TRUE(run.frames.count(k)) << "frame " << k;
      const std::vector<uint8_t>& decoded = frames[size_t(j)];
      // Black bars of 80 columns each side, the picture 480x360 between them.
      const std::vector<uint8_t> picture = ScaledRgb(run.frames.at(k), 480, 360);
      bool bars = true, same = true;
      for (int y = 0; y < 360; ++y) {
        const uint8_t* row = decoded.data() + size_t(y) * 640 * 3;
        bars = bars && std::equal(black.begin(), black.end(), row) &&
               std::equal(black.begin(), black.end(), row + 560 * 3);
        same = same && std::equal(row + 80 * 3, row + 560 * 3, picture.data() + size_t(y) * 480 * 3);
      }
      EXPECT_TRUE(bars) << "output frame " << j;
      EXPECT_TRUE(same) << "output frame " << j << " is not emulated frame " << k;
      // Its neighbours differ, so the frame is that one and no other.
      if (j == 10) {
        EXPECT_NE(ScaledRgb(run.frames.at(k + 1), 480, 360), picture);
        EXPECT_NE(ScaledRgb(run.frames.at(k - 1), 480, 360), picture);
      }
    }
    // The sound from the span's start to its end, to the sample; video within one frame of it.
    EXPECT_EQ(DecodeSound(file->path).size(), size_t(72000) * 2);
    const Shell duration = Sh("ffprobe -v error -show_entries format=duration -of csv=p=0 " + Quote(file->path));
    EXPECT_NEAR(std::atof(duration.out.c_str()), 1.5, 1.0 / 60);
    // The chapters: each scene within the span, cut to it, on the video's clock.
    std::vector<Chapter> want;
    for (const Scene& scene : run.scenes) {
      const int64_t end = scene.end < 0 ? to : std::min(scene.end, to);
      if (end > from && scene.start < to)
        want.push_back({scene.name, double(std::max(scene.start, from) - from) / 1e9, double(end - from) / 1e9});
    }
    ASSERT_EQ(want.size(), 2u);  // ShadedCube, DotTunnelC
    const std::vector<Chapter> chapters = Chapters(file->path);
    ASSERT_EQ(chapters.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(chapters[i].name, want[i].name);
      EXPECT_NEAR(chapters[i].start, want[i].start, 1e-6);
      EXPECT_NEAR(chapters[i].end, want[i].end, 1e-6);
    }
  }
  // The same sound at both rates, sample for sample (FLAC keeps it exactly).
  EXPECT_EQ(DecodeSound(sixty.path), DecodeSound(native.path));
  std::filesystem::remove_all(dir);
}

// Interrupted before its first frame, or given a span that the run never reaches, a file is
// removed rather than left without a frame, and says so.
TEST(VideoSpan, AFileWithoutAFrameIsRemovedAndSaysSo) {
  const std::string dir = TempDir("video-empty");
  for (const char* name : {"z.mkv", "z.mp4", "z.webm"}) {
    for (const bool framesBefore : {false, true}) {
      SCOPED_TRACE(std::string(name) + (framesBefore ? ", frames before the span" : ", no frame"));
      VideoSettings settings;
      settings.path = dir + "/" + name;
      settings.width = 640;
      settings.height = 480;
      settings.fromNs = framesBefore ? 3600000 * kMs : 0;
      std::string error;
      std::unique_ptr<VideoFile> video = VideoFile::Open(settings, error);
      ASSERT_TRUE(video) << error;
      ASSERT_TRUE(std::filesystem::exists(settings.path));
      HeadlessHost host;
      if (framesBefore) {
        TestPc test;
        test.host.onFrame = [&](const DisplayFrame& frame) { video->AddFrame(frame, test.host); };
        test.Advance(200);
        EXPECT_TRUE(video->Finish(test.host, error)) << error;
      } else {
        EXPECT_TRUE(video->Finish(host, error)) << error;
      }
      EXPECT_EQ(video->frames(), 0u);
      EXPECT_FALSE(std::filesystem::exists(settings.path));
      EXPECT_EQ(video->Outcome(), settings.path + " removed: it had no frame yet");
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
