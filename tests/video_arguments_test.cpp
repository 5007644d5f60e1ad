// The recorder's video options: the frame size, the container and codecs by the file's name, and
// bad arguments or a failed write that leave no file behind.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "tools/recorder/video.h"
#include "tests/testing.h"
#include "tests/video_testing.h"

namespace {

// ParseVideoSize must read the whole text as two plain numbers joined by one x, so a sign, a
// space, a missing number or a trailing x is refused. The accepted sizes reach from 320x240 to
// 7680x4320. 324x243 is exactly 4:3 but has an odd height, and 4294967296 is 2^32, which would
// wrap to 0 in 32 bits, so an overflow must be refused too.
TEST(VideoArguments, SizesMustBeEvenAndWithinLimits) {
  struct Case {
    const char* text;
    bool ok;
    int width, height;
  } cases[] = {
      {"1440x1080", true, 1440, 1080}, {"640x480", true, 640, 480},
      {"320x240", true, 320, 240},     {"1920x1080", true, 1920, 1080},
      {"7680x4320", true, 7680, 4320}, {"1280x1024", true, 1280, 1024},
      {"1440x1081", false, 0, 0},      {"160x120", false, 0, 0},
      {"7682x4320", false, 0, 0},      {"7680x4322", false, 0, 0},
      {"324x243", false, 0, 0},        {"640", false, 0, 0},
      {"640x480x", false, 0, 0},       {"x480", false, 0, 0},
      {"-640x-480", false, 0, 0},      {"", false, 0, 0},
      {" 640x480", false, 0, 0},       {"+640x480", false, 0, 0},
      {"640x 480", false, 0, 0},       {"4294967296x3221225472", false, 0, 0},
  };
  for (const Case& c : cases) {
    // Fresh values for each case, so that a size or a message left by an earlier one cannot
    // satisfy the checks.
    int width = 0, height = 0;
    std::string error;
    EXPECT_EQ(ParseVideoSize(c.text, width, height, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(width, c.width) << c.text;
      EXPECT_EQ(height, c.height) << c.text;
    } else {
      EXPECT_FALSE(error.empty()) << c.text;
      // The recorder reports a bad argument as one line on standard error, so the message must not
      // break it.
      EXPECT_EQ(error.find('\n'), std::string::npos) << c.text;
    }
  }
}

// PictureIn takes whichever side limits a 4:3 picture and halves the space left over, rounding the
// offset down to an even number. 1920x1080 is limited by its height: 1080 x 4 / 3 = 1440 wide, and
// (1920 - 1440) / 2 = 240 to the left. 1000x1000 is limited by its width: 750 high, 250 rows over,
// half of that 125, so y is 124.
TEST(VideoArguments, ThePictureIsTheLargest4By3ThatFitsCentredOnEvenOffsets) {
  struct Case {
    int width, height;
    PictureArea area;
  } cases[] = {
      {1440, 1080, {0, 0, 1440, 1080}},   {640, 480, {0, 0, 640, 480}},       {320, 240, {0, 0, 320, 240}},
      {1920, 1080, {240, 0, 1440, 1080}}, {3840, 2160, {480, 0, 2880, 2160}}, {7680, 4320, {960, 0, 5760, 4320}},
      {640, 360, {80, 0, 480, 360}},      {1280, 1024, {0, 32, 1280, 960}},   {1442, 1080, {0, 0, 1440, 1080}},
      {1000, 1000, {0, 124, 1000, 750}},  {326, 240, {2, 0, 320, 240}},
  };
  for (const Case& c : cases) {
    const PictureArea a = PictureIn(c.width, c.height);
    EXPECT_EQ(std::tie(a.x, a.y, a.width, a.height), std::tie(c.area.x, c.area.y, c.area.width, c.area.height))
        << c.width << "x" << c.height << ": " << a.x << "," << a.y << " " << a.width << "x" << a.height;
    // Cross-multiplied to stay in whole numbers: 1440 x 3 and 1080 x 4 are both 4320.
    EXPECT_EQ(a.width * 3, a.height * 4);
    // None of the expected values is negative, so the remainders add up to 0 only if all four are
    // even. In 4:2:0 a colour sample covers 2x2 pixels, and an odd edge would split one between
    // picture and bar.
    EXPECT_EQ(a.x % 2 + a.y % 2 + a.width % 2 + a.height % 2, 0);
  }
}

// Presets are names for sets of options; options given override them, in any order.
TEST(VideoArguments, PresetsSetTheirOptionsAndOptionsGivenOverrideThem) {
  // Cases that are refused leave out the fields after ok, which are compared only when the options
  // are accepted.
  struct Case {
    std::vector<std::pair<const char*, const char*>> options;
    bool ok;
    int width = 0, height = 0;
    FrameRate rate = {};
    bool fullChroma = false, lossless = false;
  } cases[] = {
      {{{"--video", "a.mp4"}}, true, 1440, 1080, kDisplayRate, false, false},
      {{{"--video", "a.mp4"}, {"--preset", "web"}}, true, 1920, 1080, {60, 1}, false, false},
      {{{"--video", "a.mkv"}, {"--preset", "archive"}}, true, 1600, 1200, kDisplayRate, false, true},
      {{{"--fps", "30"}, {"--preset", "web"}, {"--video", "a.mp4"}}, true, 1920, 1080, {30, 1}, false, false},
      {{{"--video", "a.mp4"}, {"--preset", "web"}, {"--video-size", "1280x720"}, {"--chroma", "444"}},
       true,
       1280,
       720,
       {60, 1},
       true,
       false},
      {{{"--video", "a.mkv"}, {"--video-size", "3840x2160"}, {"--preset", "archive"}, {"--fps", "60"}},
       true,
       3840,
       2160,
       {60, 1},
       false,
       true},
      {{{"--video", "a.webm"}, {"--fps", "240"}, {"--chroma", "444"}}, true, 1440, 1080, {240, 1}, true, false},
      {{{"--video", "a.webm"}, {"--fps", "24"}}, true, 1440, 1080, {24, 1}, false, false},
      {{{"--video", "a.mkv"}, {"--preset", "web"}}, false},
      {{{"--video", "a.mp4"}, {"--preset", "archive"}}, false},
      {{{"--video", "a.mp4"}, {"--preset", "tv"}}, false},
      {{{"--video", "a.mp4"}, {"--fps", "23"}}, false},
      {{{"--video", "a.mp4"}, {"--fps", "241"}}, false},
      {{{"--video", "a.mp4"}, {"--fps", "59.94"}}, false},
      {{{"--video", "a.mp4"}, {"--fps", "+60"}}, false},
      {{{"--video", "a.mp4"}, {"--fps", ""}}, false},
      {{{"--video", "a.mp4"}, {"--chroma", "422"}}, false},
      {{{"--video", "a.mkv"}, {"--lossless", ""}, {"--chroma", "444"}}, false},
      {{{"--fps", "60"}}, false},
      {{{"--preset", "web"}}, false},
  };
  for (const Case& c : cases) {
    std::string args;
    for (const auto& [option, value] : c.options) args += std::string(option) + " " + value + " ";
    VideoSettings s;
    std::string error;
    bool ok = true;
    // Options go in one by one in the order of the case, and the && stops at the first one
    // refused, so that error keeps its message.
    for (const auto& [option, value] : c.options) ok = ok && SetVideoOption(s, option, value, error);
    // What depends on several options can be judged only once all are in. --fps 30 before --preset
    // web must still give 30/1, and --fps 60 is refused for want of a --video that could have come
    // later.
    ok = ok && FinishVideoOptions(s, error);
    ASSERT_EQ(ok, c.ok) << args << error;
    if (!ok) {
      EXPECT_EQ(Lines(error + "\n"), 1u) << args;
      continue;
    }
    EXPECT_EQ(s.width, c.width) << args;
    EXPECT_EQ(s.height, c.height) << args;
    // Numerator and denominator are compared separately, so 60 per second must be held as 60/1 and
    // not as an equal fraction such as 120/2.
    EXPECT_EQ(s.rate.num, c.rate.num) << args;
    EXPECT_EQ(s.rate.den, c.rate.den) << args;
    EXPECT_EQ(s.fullChroma, c.fullChroma) << args;
    EXPECT_EQ(s.lossless, c.lossless) << args;
  }
  // --preset archive: the 320-pixel modes scaled by whole numbers (5 across, 3 down the raster's
  // 400 lines) to 4:3, once within 3840x2160.
  int width = 0, height = 0;
  // 320 x 5 = 1600 and 400 x 3 = 1200. Doubling that would give 3200x2400, which is higher than
  // 2160 lines, so the size stays at one times.
  ArchiveSize(width, height);
  EXPECT_EQ(width, 1600);
  EXPECT_EQ(height, 1200);
  // --help says what each preset sets.
  const std::string help = VideoOptionHelp("--preset");
  for (const char* part : {"web = an .mp4", "--video-size 1920x1080 --fps 60 --chroma 420", "192 kb/s",
                           "archive = an .mkv with --lossless", "--video-size 1600x1200"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
}

// Upper and lower case count the same, and only the last extension matters: demo.mp4.part is
// refused. Lossless is accepted for .mkv alone, where it changes the video codec to FFV1 and
// leaves the sound as FLAC.
TEST(VideoArguments, TheExtensionChoosesContainerAndCodecsThatThisFfmpegHas) {
  constexpr auto kMkv = Container::kMatroska, kMp4 = Container::kMp4, kWebm = Container::kWebm;
  constexpr auto kH264 = VideoCodec::kH264, kVp9 = VideoCodec::kVp9, kFfv1 = VideoCodec::kFfv1;
  constexpr auto kAac = AudioCodec::kAac, kFlac = AudioCodec::kFlac, kOpus = AudioCodec::kOpus;
  struct Case {
    const char* path;
    bool lossless;
    bool ok;  // false: refused
    VideoFormat format;
  } cases[] = {
      {"demo.mp4", false, true, {kMp4, kH264, kAac}},
      {"demo.MP4", false, true, {kMp4, kH264, kAac}},
      {"demo.mkv", false, true, {kMkv, kH264, kFlac}},
      {"demo.webm", false, true, {kWebm, kVp9, kOpus}},
      {"demo.mkv", true, true, {kMkv, kFfv1, kFlac}},
      {"demo.mp4", true, false, {}},
      {"demo.webm", true, false, {}},
      {"demo.avi", false, false, {}},
      {"demo", false, false, {}},
      {"demo.mp4.part", false, false, {}},
  };
  for (const Case& c : cases) {
    VideoSettings settings;
    settings.path = c.path;
    settings.lossless = c.lossless;
    VideoFormat format{};
    std::string error;
    const bool ok = ChooseVideoFormat(settings, format, error);
    ASSERT_EQ(ok, c.ok) << c.path;
    if (!ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(format.container, c.format.container) << c.path;
    EXPECT_EQ(format.video, c.format.video) << c.path;
    EXPECT_EQ(format.audio, c.format.audio) << c.path;
  }
  // FFmpeg's names of what the recorder writes.
  EXPECT_STREQ(MuxerName(kMkv), "matroska");
  EXPECT_STREQ(MuxerName(kMp4), "mp4");
  EXPECT_STREQ(MuxerName(kWebm), "webm");
  // Debian's FFmpeg has every encoder that the recorder may choose.
  const Shell encoders = Sh("ffmpeg -hide_banner -encoders");
  // The spaces around the name make it match as a whole word in the listing, not as part of a
  // longer encoder name.
  for (const char* name : {EncoderName(kH264), EncoderName(kVp9), EncoderName(kFfv1), EncoderName(kAac),
                           EncoderName(kFlac), EncoderName(kOpus)})
    EXPECT_NE(encoders.out.find(std::string(" ") + name + " "), std::string::npos) << name;
}

TEST(VideoArguments, BadArgumentsStopBeforeAnythingRuns) {
  const std::string dir = TempDir("video-args");
  std::filesystem::create_directories(dir + "/readonly");
  // Without write permission the folder can be entered and listed, but no file can be created in
  // it.
  std::filesystem::permissions(dir + "/readonly",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool root = Sh("test -w " + Quote(dir + "/readonly")).code == 0;  // root writes anywhere
  struct Case {
    // The file is the one that must not exist afterwards; it is empty where the arguments name
    // none.
    std::string args, file;
  } cases[] = {
      {"--video '" + dir + "/demo.avi'", dir + "/demo.avi"},
      {"--video '" + dir + "/demo'", dir + "/demo"},
      {"--video '" + dir + "/missing/demo.mp4'", dir + "/missing/demo.mp4"},
      {"--video '" + dir + "/demo.mp4' --video-size 1921x1080", dir + "/demo.mp4"},
      {"--video '" + dir + "/demo.mp4' --fps 300", dir + "/demo.mp4"},
      {"--video '" + dir + "/demo.mkv' --preset web", dir + "/demo.mkv"},
      {"--video '" + dir + "/demo.mp4' --video-size 160x120", dir + "/demo.mp4"},
      {"--video '" + dir + "/demo.mp4' --video-size big", dir + "/demo.mp4"},
      {"--video '" + dir + "/demo.mp4' --lossless", dir + "/demo.mp4"},
      {"--video-size 640x480", ""},
      {"--lossless", ""},
      {"--preset archive", ""},
      {"--video", ""},
  };
  for (const Case& c : cases) {
    // Every run also asks for --frames, so a run that got started would show itself by that folder
    // even where no video is named.
    const RecorderRun run = RunRecorder("--frames '" + dir + "/frames' " + c.args);
    // 2 stands for arguments refused before the run; a write that fails during the run gives 1, as
    // the next test expects.
    EXPECT_EQ(run.exitCode, 2) << c.args;
    EXPECT_EQ(Lines(run.err), 1u) << c.args << ": " << run.err;
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix.
    EXPECT_EQ(run.err.rfind("voranthe-record: ", 0), 0u) << run.err;
    // Nothing ran: no final screen, no frame, no file.
    EXPECT_EQ(run.out, "") << c.args;
    EXPECT_FALSE(std::filesystem::exists(dir + "/frames")) << c.args;
    if (!c.file.empty()) {
      EXPECT_FALSE(std::filesystem::exists(c.file)) << c.args;
    }
  }
  // For root the folder is writable, so the recorder would have nothing to refuse.
  if (!root) {
    const RecorderRun run = RunRecorder("--video '" + dir + "/readonly/demo.mp4'");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
  }
  // Deleting an entry needs write permission on its folder, so this comes before the removal in
  // case a file was left there.
  std::filesystem::permissions(dir + "/readonly", std::filesystem::perms::owner_all);
  std::filesystem::remove_all(dir);
}

TEST(VideoArguments, AFailureWhileWritingRemovesThePartialFile) {
  const std::string dir = TempDir("video-full-disk");
  // A file-size limit of 256 KiB makes the writes fail part-way through the run (the signal that
  // would end the process is ignored, so the write reports the error).
  const std::string file = dir + "/demo.mkv";
  // The ignored signal and the limit are both set before exec, since the recorder inherits them
  // from the shell it replaces. Through exec the exit code is also the recorder's own.
  const Shell run = Sh("cd " + Quote(VORANTHE_BUILD_DIR) + " && sh -c \"trap '' XFSZ; ulimit -f 256; exec " +
                       RecorderPath() + " --video " + file + " --video-size 320x240\" >/dev/null 2>" +
                       Quote(dir + "/err"));
  std::ifstream in(dir + "/err");
  std::stringstream err;
  err << in.rdbuf();
  EXPECT_EQ(run.code, 1);
  // The whole of standard error is compared, so the system's reason must appear once, with nothing
  // before or after it.
  EXPECT_EQ(err.str(), "voranthe-record: cannot write " + file + ": File too large\n");
  EXPECT_FALSE(std::filesystem::exists(file));
  std::filesystem::remove_all(dir);
}

}  // namespace
