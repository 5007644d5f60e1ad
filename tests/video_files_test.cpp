// What ffprobe, ffmpeg, vpxdec and mediainfo read from video files of real runs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include <gtest/gtest.h>

#include "tools/recorder/video.h"
#include "tests/testing.h"
#include "tests/video_testing.h"

namespace {

// Short runs: the setup screen, then Ctrl+Break (exit code 255), 18 frames in text mode.
TEST(VideoFiles, EachContainerHoldsItsCodecsEveryFrameAndTheSoundOfTheRun) {
  struct Case {
    const char* name;
    const char* args;
    const char *video, *audio;
    const char *profile, *pixels;
    const char* rate;  // r_frame_rate (Matroska's counts in nanoseconds: "" for approximately)
    int fps;           // 0: the display's rate
  } cases[] = {
      {"demo.mp4", "", "h264", "aac", "High", "yuv420p", "35043/500", 0},
      {"demo.mkv", "", "h264", "flac", "High", "yuv420p", "", 0},
      {"demo.webm", "", "vp9", "opus", "Profile 0", "yuv420p", "", 0},
      {"silent.mp4", "--no-audio-device", "h264", "aac", "High", "yuv420p", "35043/500", 0},
      {"full.mp4", "--chroma 444", "h264", "aac", "High 4:4:4 Predictive", "yuv444p", "35043/500", 0},
      {"full.webm", "--chroma 444", "vp9", "opus", "Profile 1", "yuv444p", "", 0},
      {"sixty.mp4", "--fps 60", "h264", "aac", "High", "yuv420p", "60/1", 60},
      {"sixty.mkv", "--fps 60", "h264", "flac", "High", "yuv420p", "60/1", 60},
      {"sixty.webm", "--fps 60", "vp9", "opus", "Profile 0", "yuv420p", "60/1", 60},
  };
  const std::string dir = TempDir("video-short");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir + "/" + c.name, frames = dir + "/frames-" + c.name;
    const RecorderRun run = RunRecorder("--keys '^C' --video-size 320x240 --video '" + file + "' --frames '" + frames +
                                        "' " + c.args);
    ASSERT_EQ(run.exitCode, 255) << run.err;
    EXPECT_EQ(run.err, "") << "no progress bar when standard error is not a terminal";
    const size_t rows = FrameTable(frames).size();
    ASSERT_GT(rows, 10u);
    const auto video = Probe(file, "v"), audio = Probe(file, "a");
    EXPECT_EQ(video.at("codec_name"), c.video);
    EXPECT_EQ(audio.at("codec_name"), c.audio);
    EXPECT_EQ(video.at("width"), "320");
    EXPECT_EQ(video.at("height"), "240");
    EXPECT_EQ(video.at("profile"), c.profile);
    EXPECT_EQ(video.at("pix_fmt"), c.pixels);
    // BT.709 in limited range; 4:2:0's colour samples sit at the centre of their 2x2 pixels.
    EXPECT_EQ(
        video.at("color_space") + video.at("color_primaries") + video.at("color_transfer") + video.at("color_range"),
        "bt709bt709bt709tv");
    if (std::string(c.pixels) == "yuv420p") {
      EXPECT_EQ(video.at("chroma_location"), "center");
    }
    const double fps = c.fps ? c.fps : 70086.0 / 1000;
    if (*c.rate) {
      EXPECT_EQ(video.at("r_frame_rate"), c.rate);
    } else {
      EXPECT_NEAR(Number(video, "r_frame_rate"), fps, 1e-3);
    }
    // At 60 per second, a frame for every sixtieth of a second up to the end of the last one shown.
    const size_t count = c.fps ? size_t((int64_t(rows) * 1000 * c.fps + 70085) / 70086) : rows;
    EXPECT_EQ(Number(video, "nb_read_frames"), double(count));
    // One chapter: the setup screen, from the start until Ctrl+Break ends it at 250 ms (a
    // refresh earlier on the video's clock).
    const std::vector<Chapter> chapters = Chapters(file);
    ASSERT_EQ(chapters.size(), 1u);
    EXPECT_EQ(chapters[0].name, "SetupScreen");
    EXPECT_EQ(chapters[0].start, 0.0);
    EXPECT_NEAR(chapters[0].end, 0.250 - kPeriod, 0.001);
    EXPECT_EQ(audio.at("sample_rate"), "48000");
    EXPECT_EQ(audio.at("channels"), "2");
    // The first frame and the first decoded sample (after any encoder delay) both at 0.
    auto firstAt = [&](const char* stream) {
      const Shell first = Sh("ffprobe -v error -select_streams " + std::string(stream) +
                             " -show_entries frame=pts_time -read_intervals %+#4 -of csv=p=0 " + Quote(file));
      return first.out.empty() ? NAN : std::atof(first.out.c_str());
    };
    EXPECT_NEAR(firstAt("v"), 0, 0.001);
    EXPECT_NEAR(firstAt("a"), 0, 0.001);
    // The sound from 0 to the end of the last frame.
    const std::vector<int16_t> sound = DecodeSound(file);
    // AAC decodes in whole frames of 1024 samples: the last one may run past the end.
    const double slack = std::string(c.audio) == "aac" ? 1024.0 / 48000 : kPeriod;
    EXPECT_NEAR(double(sound.size() / 2) / 48000, double(rows) * kPeriod, slack);
    if (std::string(c.audio) == "aac") {
      EXPECT_NEAR(Number(audio, "duration"), double(rows) * kPeriod, kPeriod);
    }
    // Nothing played: the card was never opened.
    EXPECT_EQ(*std::max_element(sound.begin(), sound.end()), 0);
    EXPECT_EQ(*std::min_element(sound.begin(), sound.end()), 0);
    // ffmpeg decodes every packet without complaint (keeping the file's times as they are).
    const Shell decode = Sh("ffmpeg -v error -i " + Quote(file) + " -enc_time_base -1 -f null - 2>&1");
    EXPECT_EQ(decode.code, 0);
    EXPECT_EQ(decode.out, "");
  }
  // The WebM file in a decoder of its own (libvpx's, with its own WebM reader).
  if (HaveTool("vpxdec")) {
    const Shell vpx = Sh("vpxdec --summary -o /dev/null " + Quote(dir + "/demo.webm") + " 2>&1");
    EXPECT_EQ(vpx.code, 0) << vpx.out;
    EXPECT_NE(vpx.out.find(std::to_string(FrameTable(dir + "/frames-demo.webm").size()) + " decoded frames"),
              std::string::npos)
        << vpx.out;
  } else {
    ADD_FAILURE() << "vpxdec (Debian's vpx-tools) is missing: scripts/install-deps.sh installs it";
  }
  std::filesystem::remove_all(dir);
}

// --preset web: 1080p60 MP4 that starts playing before it has loaded, the 4:3 picture between
// black bars, its luma as sharp as the scaling makes it.
TEST(VideoFiles, TheWebPresetIsA1080p60Mp4WithTheSharpPictureBetweenBlackBars) {
  const std::string dir = TempDir("video-web");
  const std::string file = dir + "/web.mp4";
  const RecorderRun run = RunRecorder("--keys '^C' --preset web --video '" + file + "' --frames '" + dir + "/frames'");
  ASSERT_EQ(run.exitCode, 255) << run.err;
  const auto video = Probe(file, "v"), audio = Probe(file, "a");
  EXPECT_EQ(video.at("width") + "x" + video.at("height"), "1920x1080");
  EXPECT_EQ(video.at("r_frame_rate"), "60/1");
  EXPECT_EQ(video.at("profile"), "High");
  EXPECT_EQ(video.at("pix_fmt"), "yuv420p");
  EXPECT_EQ(audio.at("codec_name"), "aac");
  // The index before the frames.
  const std::string bytes = Slurp(file);
  ASSERT_NE(bytes.find("moov"), std::string::npos);
  EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
  // Output frame 10 (at 1/6 s) shows emulated frame 11 (begun at 11 x 1000/70086 s).
  const Shell raw = Sh("ffmpeg -v error -i " + Quote(file) +
                       " -vf 'select=eq(n\\,10)' -vframes 1 -f rawvideo -pix_fmt yuv420p -");
  ASSERT_EQ(raw.out.size(), size_t(1920) * 1080 * 3 / 2);
  Png png;
  ASSERT_TRUE(ReadPng(PngPath(dir + "/frames", 11), png));
  std::vector<uint8_t> y(size_t(1440) * 1080), u(y.size() / 4), v(y.size() / 4);
  uint8_t* planes[3] = {y.data(), u.data(), v.data()};
  const int strides[3] = {1440, 720, 720};
  SharpScaler(1440, 1080).ScaleYuv(png.pixels.data(), png.width, png.height, png.dac.data(), planes, strides, true);
  std::vector<uint8_t> luma, bars;
  for (int row = 0; row < 1080; ++row) {
    const auto* line = reinterpret_cast<const uint8_t*>(raw.out.data()) + size_t(row) * 1920;
    luma.insert(luma.end(), line + 240, line + 1680);
    // (A macroblock from the picture, the codec's ringing aside.)
    bars.insert(bars.end(), line, line + 240 - 16);
    bars.insert(bars.end(), line + 1680 + 16, line + 1920);
  }
  EXPECT_GE(Psnr(luma, y), 40.0);
  // Black: luma 16 (limited range), colour 128.
  EXPECT_EQ(*std::max_element(bars.begin(), bars.end()), 16);
  EXPECT_EQ(*std::min_element(bars.begin(), bars.end()), 16);
  const auto* chroma = reinterpret_cast<const uint8_t*>(raw.out.data()) + size_t(1920) * 1080;
  for (int row = 0; row < 540 * 2; row += 37)
    for (const int x : {0, 111, 848, 959}) EXPECT_EQ(chroma[size_t(row) * 960 + x], 128) << row << "," << x;
  std::filesystem::remove_all(dir);
}

// One run of the whole demo to MP4 at 640x480, with every frame as PNG, the card's sound as
// WAV, the timeline and the statistics: what its file holds.
struct WholeRun {
  std::string dir, file, frames;
  RecorderRun run;
  std::vector<FrameRow> rows;

  // A value of --stats ("demo time: 84.201 s").
  double Stat(const std::string& name) const {
    const size_t at = run.err.find(name + ": ");
    return at == std::string::npos ? NAN : std::atof(run.err.c_str() + at + name.size() + 2);
  }
  // The start or end (ms) of a scene in --timeline.
  int64_t SceneMs(const std::string& name, bool end) const {
    std::istringstream lines(run.err);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      int64_t start, stop;
      std::string scene;
      if (fields >> start >> stop >> scene && scene == name) return end ? stop : start;
    }
    return -1;
  }
};

void EveryDisplayedFrameOnceAtTheDisplaysRate(const WholeRun& w) {
  const auto video = Probe(w.file, "v");
  EXPECT_EQ(video.at("codec_name"), "h264");
  EXPECT_EQ(video.at("profile"), "High 4:4:4 Predictive");
  EXPECT_EQ(video.at("pix_fmt"), "yuv444p");
  EXPECT_EQ(video.at("color_space"), "bt709");
  EXPECT_EQ(video.at("color_range"), "tv");
  EXPECT_EQ(video.at("time_base"), "1/70086");
  EXPECT_EQ(video.at("r_frame_rate"), "35043/500");  // 70086/1000
  EXPECT_EQ(Number(video, "nb_read_frames"), double(w.rows.size()));
  EXPECT_EQ(Number(video, "nb_read_frames"), w.Stat("frames"));
  EXPECT_NEAR(Number(video, "duration"), double(w.rows.size()) * kPeriod, 0.001);
  // The run's length, within one frame.
  EXPECT_NEAR(Number(video, "duration"), w.Stat("demo time"), kPeriod);
  // A reader of its own (MediaInfo) counts the same.
  if (HaveTool("mediainfo")) {
    const Shell info = Sh("mediainfo --Inform='Video;%FrameCount% %FrameRate%' " + Quote(w.file));
    EXPECT_EQ(info.out, std::to_string(w.rows.size()) + " 70.086\n");
  } else {
    ADD_FAILURE() << "mediainfo is missing: scripts/install-deps.sh installs it";
  }
  // ffmpeg decodes the whole file without complaint.
  const Shell decode = Sh("ffmpeg -v error -i " + Quote(w.file) + " -enc_time_base -1 -f null - 2>&1");
  EXPECT_EQ(decode.code, 0);
  EXPECT_EQ(decode.out, "");
}

void AChapterForEachSceneOfTheTimeline(const WholeRun& w) {
  // The timeline's lines (start_ms end_ms name) after the run, on the video's clock: one refresh
  // earlier, from 0.
  std::vector<Chapter> want;
  std::istringstream lines(w.run.err);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    int64_t start, stop;
    std::string scene;
    if (fields >> start >> stop >> scene && fields.eof())
      want.push_back({scene, std::max(0.0, double(start) / 1000 - kPeriod), double(stop) / 1000 - kPeriod});
  }
  ASSERT_EQ(want.size(), 17u);
  const std::vector<Chapter> chapters = Chapters(w.file);
  ASSERT_EQ(chapters.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(chapters[i].name, want[i].name);
    // The timeline's milliseconds, and MP4's, which keeps only the starts: a chapter ends where
    // the next begins (the last, at its own end).
    EXPECT_NEAR(chapters[i].start, want[i].start, 0.002) << want[i].name;
    const double end = i + 1 < want.size() ? want[i + 1].start : want[i].end;
    EXPECT_NEAR(chapters[i].end, end, 0.002) << want[i].name;
  }
}

void FramesAtKnownTimesMatchTheCapturedPngs(const WholeRun& w) {
  // The middle frame of scenes in each mode and width, and the exit frame.
  std::vector<uint64_t> picks;
  for (const char* scene : {"SetupScreen", "IntroCaptions", "ShadedCube", "PlasmaScene", "RandomDotLogoScene",
                            "PortraitSlide", "CreditsScene", "GuruMeditationScene", "ClosingScene", "Exit"}) {
    std::vector<uint64_t> of;
    for (const FrameRow& row : w.rows)
      if (row.scene == scene) of.push_back(row.frame);
    ASSERT_FALSE(of.empty()) << scene;
    picks.push_back(of[of.size() / 2]);
  }
  for (const uint64_t k : picks) {
    SCOPED_TRACE("frame " + std::to_string(k));
    Png png;
    ASSERT_TRUE(ReadPng(PngPath(w.frames, k), png));
    // Frame k is shown from k periods on.
    const std::vector<uint8_t> decoded = DecodeFrameAt(w.file, (double(k) - 0.25) * kPeriod, 640, 480);
    ASSERT_FALSE(decoded.empty());
    EXPECT_GE(Psnr(decoded, ScaledRgb(png, 640, 480)), 40.0);
  }
  // In a scene where every frame moves, the decoded frame is that one and no neighbour.
  uint64_t moving = 0;
  for (const FrameRow& row : w.rows)
    if (row.scene == "DotTunnelC") moving = row.frame - 30;
  for (const uint64_t k : {moving, moving + 1, moving + 2}) {
    const std::vector<uint8_t> decoded = DecodeFrameAt(w.file, (double(k) - 0.25) * kPeriod, 640, 480);
    std::vector<double> psnr;
    for (const uint64_t n : {k - 1, k, k + 1}) {
      Png png;
      ASSERT_TRUE(ReadPng(PngPath(w.frames, n), png));
      psnr.push_back(Psnr(decoded, ScaledRgb(png, 640, 480)));
    }
    EXPECT_GE(psnr[1], 40.0) << "frame " << k;
    EXPECT_GT(psnr[1], psnr[0] + 3) << "frame " << k;
    EXPECT_GT(psnr[1], psnr[2] + 3) << "frame " << k;
  }
}

void TheCardsSoundKeepsTimeWithThePicture(const WholeRun& w) {
  const auto video = Probe(w.file, "v"), audio = Probe(w.file, "a");
  EXPECT_EQ(audio.at("codec_name"), "aac");
  EXPECT_EQ(audio.at("sample_rate"), "48000");
  EXPECT_NEAR(Number(audio, "duration"), Number(video, "duration"), kPeriod);
  const std::vector<int16_t> track = DecodeSound(w.file);
  EXPECT_NEAR(double(track.size() / 2) / 48000, Number(video, "duration"), 1024.0 / 48000);
  // The card's own stream, at 48 kHz; it was opened when the setup screen ended, and it is
  // in the video from there, one refresh earlier (video time 0 is the first retrace).
  const std::vector<int16_t> card = DecodeSound(w.dir + "/card.wav", true);
  ASSERT_GT(card.size(), 48000u * 2 * 60);
  const double openedAt = double(w.SceneMs("SetupScreen", true)) / 1000;
  const int64_t expected = std::llround((openedAt - kPeriod) * 48000);
  // Where stretches of the card's stream lie in the video's sound, early, midway and late: no
  // offset and no drift, to a millisecond.
  const int64_t length = int64_t(card.size() / 2);
  for (const int64_t from : {int64_t(2 * 48000), length / 2, length - 3 * 48000}) {
    const int64_t lag = FindLag(track, card, from, 4800, expected, 700);
    EXPECT_NEAR(double(lag), double(expected), 48.0) << "at " << from / 48000.0 << " s of the card's stream";
  }
  // Silence before the card opened and after it closed (the music stops with the failure screen).
  const int64_t closedAt = std::llround((double(w.SceneMs("GuruMeditationScene", false)) / 1000 - kPeriod) * 48000);
  auto loudest = [&](int64_t from, int64_t to) {
    int peak = 0;
    for (int64_t i = std::max<int64_t>(from, 0) * 2; i < to * 2 && size_t(i) < track.size(); ++i)
      peak = std::max(peak, std::abs(int(track[size_t(i)])));
    return peak;
  };
  EXPECT_LE(loudest(0, expected - 2048), 4);
  EXPECT_LE(loudest(closedAt + 4800, int64_t(track.size() / 2)), 4);
  EXPECT_GT(loudest(expected, closedAt), 4000);
}

TEST(VideoFiles, TheWholeDemoToMp4HasEveryFrameAtItsTimeWithTheSoundInStep) {
  WholeRun w;
  w.dir = TempDir("video-whole");
  w.file = w.dir + "/demo.mp4";
  w.frames = w.dir + "/frames";
  // Colour at full resolution, so that the frames can be told from their neighbours by colour too.
  w.run = RunRecorder("--video '" + w.file + "' --video-size 640x480 --chroma 444 --frames '" + w.frames +
                      "' --audio '" + w.dir + "/card.wav' --timeline --stats");
  ASSERT_EQ(w.run.exitCode, 0) << w.run.err;
  w.rows = FrameTable(w.frames);
  ASSERT_GT(w.rows.size(), 5000u);
  {
    SCOPED_TRACE("every displayed frame once, at the display's rate");
    EveryDisplayedFrameOnceAtTheDisplaysRate(w);
  }
  {
    SCOPED_TRACE("a chapter for each scene of the timeline");
    AChapterForEachSceneOfTheTimeline(w);
  }
  {
    SCOPED_TRACE("frames at known times match the captured PNGs");
    FramesAtKnownTimesMatchTheCapturedPngs(w);
  }
  {
    SCOPED_TRACE("the card's sound keeps time with the picture");
    TheCardsSoundKeepsTimeWithThePicture(w);
  }
  std::filesystem::remove_all(w.dir);
}

// Lossless Matroska: every frame of a short run decodes to exactly the captured PNG, scaled.
TEST(VideoFiles, LosslessKeepsEveryFrameExactly) {
  const std::string dir = TempDir("video-lossless");
  const std::string file = dir + "/archive.mkv";
  const RecorderRun run = RunRecorder("--keys '^C' --video '" + file + "' --lossless --video-size 640x480 --frames '" +
                                      dir + "/frames'");
  ASSERT_EQ(run.exitCode, 255) << run.err;
  const std::vector<FrameRow> rows = FrameTable(dir + "/frames");
  const auto video = Probe(file, "v");
  EXPECT_EQ(video.at("codec_name"), "ffv1");
  EXPECT_EQ(Probe(file, "a").at("codec_name"), "flac");
  ASSERT_EQ(Number(video, "nb_read_frames"), double(rows.size()));
  // Every frame, decoded in order, against every PNG.
  FILE* pipe = popen(("ffmpeg -v error -i " + Quote(file) + " -f rawvideo -pix_fmt rgb24 -").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<uint8_t> decoded(size_t(640) * 480 * 3);
  size_t matched = 0;
  std::set<size_t> distinct;  // hashes of the decoded pictures
  for (const FrameRow& row : rows) {
    if (std::fread(decoded.data(), 1, decoded.size(), pipe) != decoded.size()) break;
    Png png;
    ASSERT_TRUE(ReadPng(PngPath(dir + "/frames", row.frame), png));
    if (decoded != ScaledRgb(png, 640, 480)) {
      ADD_FAILURE() << "frame " << row.frame << " (" << row.scene << ") differs";
      break;
    }
    distinct.insert(
        std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(decoded.data()), decoded.size())));
    ++matched;
  }
  pclose(pipe);
  EXPECT_EQ(matched, rows.size());
  // The run shows more than one picture (the menu is drawn, the cursor blinks).
  EXPECT_GT(distinct.size(), 2u);
  std::filesystem::remove_all(dir);
}

// Two runs make the same bytes; both tracks are the ones a player picks; every picture carries
// its colour tags.
TEST(VideoFiles, TheSameRunMakesTheSameFileWithDefaultTracksAndColourTags) {
  struct Case {
    const char* name;
    const char* args;
    const char* colour;  // color_space, color_primaries, color_transfer, color_range
  } cases[] = {
      {"demo.mkv", "", "bt709,bt709,bt709,tv"},
      {"demo.webm", "", "bt709,bt709,bt709,tv"},
      {"demo.mp4", "", "bt709,bt709,bt709,tv"},
      {"archive.mkv", "--lossless", "gbr,bt709,bt709,pc"},
      {"full.webm", "--chroma 444", "bt709,bt709,bt709,tv"},
      {"wide.mp4", "--fps 60 --video-size 640x360", "bt709,bt709,bt709,tv"},
      {"wide.mkv", "--fps 30 --video-size 640x360 --lossless", "gbr,bt709,bt709,pc"},
  };
  const std::string dir = TempDir("video-same");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes[2];
    for (int i = 0; i < 2; ++i) {
      const std::string file = dir + "/" + std::to_string(i) + c.name;
      const RecorderRun run = RunRecorder("--keys '^C' --video-size 320x240 --video '" + file + "' " + c.args);
      ASSERT_EQ(run.exitCode, 255) << run.err;
      std::ifstream in(file, std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      bytes[i] = ss.str();
    }
    ASSERT_GT(bytes[0].size(), 1000u);
    EXPECT_TRUE(bytes[0] == bytes[1]) << "the two files differ";
    const std::string file = dir + "/0" + c.name;
    const Shell defaults = Sh("ffprobe -v error -show_entries stream_disposition=default -of csv=p=0 " + Quote(file));
    // (MP4's third track holds the chapters' names.)
    EXPECT_EQ(defaults.out.substr(0, 4), "1\n1\n");
    const Shell colour = Sh(
        "ffprobe -v error -select_streams v -show_entries "
        "stream=color_space,color_primaries,color_transfer,color_range -of csv=p=0 " +
        Quote(file));
    // ffprobe prints the fields in its own order: range, space, transfer, primaries.
    std::string range, space, transfer, primaries;
    std::stringstream fields(colour.out);
    std::getline(fields, range, ',');
    std::getline(fields, space, ',');
    std::getline(fields, transfer, ',');
    std::getline(fields, primaries, '\n');
    EXPECT_EQ(space + "," + primaries + "," + transfer + "," + range, c.colour) << colour.out;
  }
  std::filesystem::remove_all(dir);
}

// --from and --to limit the video as every other output: its frames, its sound and its chapters
// are those of the span, cut on the same instants.
TEST(VideoFiles, ASpanOfScenesIsTheVideosWholeLength) {
  const std::string dir = TempDir("video-span");
  const RecorderRun run = RunRecorder("--from PlasmaScene --to DotTunnelB --video " + Quote(dir + "/p.mp4") +
                                      " --video-size 320x240");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // PlasmaScene starts at 29.435 s and DotTunnelB at 35.157 s with the keys 6.
  const double span = 35.156871 - 29.435329;
  EXPECT_NEAR(Number(Probe(dir + "/p.mp4", "v"), "duration"), span, 0.015);
  EXPECT_NEAR(Number(Probe(dir + "/p.mp4", "a"), "duration"), span, 0.015);
  const std::vector<Chapter> chapters = Chapters(dir + "/p.mp4");
  ASSERT_EQ(chapters.size(), 1u);
  EXPECT_EQ(chapters[0].name, "PlasmaScene");
}

}  // namespace
