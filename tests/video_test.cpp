// The recorder's video files: arguments, the sharp scaling, the sound track's clock, and what
// ffprobe, ffmpeg, vpxdec and mediainfo read from files of real runs.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/testing.h"
#include "tools/recorder/video.h"

namespace {

// One refresh period in seconds.
constexpr double kPeriod = 1000.0 / 70086.0;

// ---------------------------------------------------------------------------------------------
// Helpers: shell commands, PNG frames, ffprobe's answers, decoded pictures and sound.

struct Shell {
  int code;
  std::string out;
};

// Runs a shell command; its standard output.
Shell Sh(const std::string& command) {
  Shell result{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  const int status = pclose(pipe);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

bool HaveTool(const std::string& name) { return Sh("command -v " + name + " >/dev/null 2>&1").code == 0; }

// A captured frame read back: DAC indices and the DAC (6-bit, from the palette's 8 bits).
struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels, dac;
};

bool ReadPng(const std::string& path, Png& png) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(read);
  if (setjmp(png_jmpbuf(read))) {
    png_destroy_read_struct(&read, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(read, file);
  png_read_info(read, info);
  png.width = int(png_get_image_width(read, info));
  png.height = int(png_get_image_height(read, info));
  png_colorp palette = nullptr;
  int count = 0;
  png_get_PLTE(read, info, &palette, &count);
  png.dac.assign(768, 0);
  for (int i = 0; i < count && i < 256; ++i) {
    png.dac[size_t(i) * 3] = palette[i].red >> 2;
    png.dac[size_t(i) * 3 + 1] = palette[i].green >> 2;
    png.dac[size_t(i) * 3 + 2] = palette[i].blue >> 2;
  }
  png.pixels.resize(size_t(png.width) * png.height);
  for (int y = 0; y < png.height; ++y) png_read_row(read, png.pixels.data() + size_t(y) * png.width, nullptr);
  png_destroy_read_struct(&read, &info, nullptr);
  std::fclose(file);
  return true;
}

// A captured frame as the video should show it: scaled sharp, 8-bit RGB.
std::vector<uint8_t> ScaledRgb(const Png& png, int width, int height) {
  SharpScaler scaler(width, height);
  std::vector<uint8_t> bgr0(size_t(width) * height * 4);
  scaler.Scale(png.pixels.data(), png.width, png.height, png.dac.data(), bgr0.data(), ptrdiff_t(width) * 4);
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (size_t i = 0; i < size_t(width) * height; ++i)
    for (int c = 0; c < 3; ++c) rgb[i * 3 + size_t(c)] = bgr0[i * 4 + size_t(2 - c)];
  return rgb;
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += double(a[i] - b[i]) * double(a[i] - b[i]);
  if (sum == 0) return INFINITY;
  return 10 * std::log10(255.0 * 255.0 / (sum / double(a.size())));
}

// The rows of frames.tsv after its heading: frame ms scene mode width height.
struct FrameRow {
  uint64_t frame;
  int64_t ms;
  std::string scene;
  int width;
};

std::vector<FrameRow> FrameTable(const std::string& dir) {
  std::vector<FrameRow> rows;
  std::ifstream in(dir + "/frames.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    FrameRow row;
    std::string mode;
    int height;
    fields >> row.frame >> row.ms >> row.scene >> mode >> row.width >> height;
    rows.push_back(row);
  }
  return rows;
}

std::string PngPath(const std::string& dir, uint64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(frame));
  return dir + name;
}

// ffprobe's fields of one stream ("v" or "a"), with the frames counted by decoding.
std::map<std::string, std::string> Probe(const std::string& file, const std::string& stream) {
  const Shell probe = Sh("ffprobe -v error -count_frames -select_streams " + stream +
                          " -show_entries stream=codec_name,width,height,pix_fmt,time_base,r_frame_rate,"
                          "nb_read_frames,duration,start_time,sample_rate,channels,color_space,color_range "
                          "-of default=noprint_wrappers=1 " +
                          Quote(file));
  std::map<std::string, std::string> fields;
  std::istringstream lines(probe.out);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return fields;
}

double Number(const std::map<std::string, std::string>& fields, const std::string& key) {
  const auto it = fields.find(key);
  return it == fields.end() ? NAN : std::atof(it->second.c_str());
}

// The first frame whose time is at or after seconds, decoded by ffmpeg to 8-bit RGB.
std::vector<uint8_t> DecodeFrameAt(const std::string& file, double seconds, int width, int height) {
  // Seeks to a second before (keeping the file's own times), then takes the frame.
  char options[160];
  std::snprintf(options, sizeof options, "-ss %.6f -copyts -i %s -vf 'select=gte(t\\,%.6f)'",
                std::max(0.0, seconds - 1), Quote(file).c_str(), seconds);
  const Shell decoded = Sh(std::string("ffmpeg -v error ") + options + " -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
  std::vector<uint8_t> rgb(decoded.out.begin(), decoded.out.end());
  if (rgb.size() != size_t(width) * height * 3) rgb.clear();
  return rgb;
}

// A file's sound decoded to 48 kHz 16-bit stereo, from the video's time 0.
std::vector<int16_t> DecodeSound(const std::string& file, bool resample = false) {
  const Shell decoded = Sh("ffmpeg -v error -i " + Quote(file) + " -map 0:a " +
                            (resample ? "-af aresample=48000:resampler=soxr " : "") + "-f s16le -ac 2 -ar 48000 -");
  std::vector<int16_t> samples(decoded.out.size() / 2);
  std::memcpy(samples.data(), decoded.out.data(), samples.size() * 2);
  return samples;
}

// Where a stretch of reference (left channel, from sample `from`, `length` long) lies in track,
// searched within `reach` samples of `around`: the lag with the best normalised correlation.
int64_t FindLag(const std::vector<int16_t>& track, const std::vector<int16_t>& reference, int64_t from,
                int64_t length, int64_t around, int64_t reach) {
  int64_t best = INT64_MIN;
  double bestScore = -2;
  for (int64_t lag = around - reach; lag <= around + reach; ++lag) {
    double dot = 0, a2 = 0, b2 = 0;
    for (int64_t i = from; i < from + length; ++i) {
      const int64_t j = i + lag;
      if (j < 0 || size_t(j) * 2 >= track.size() || size_t(i) * 2 >= reference.size()) continue;
      const double a = track[size_t(j) * 2], b = reference[size_t(i) * 2];
      dot += a * b, a2 += a * a, b2 += b * b;
    }
    const double score = a2 > 0 && b2 > 0 ? dot / std::sqrt(a2 * b2) : -1;
    if (score > bestScore) bestScore = score, best = lag;
  }
  return best;
}

size_t Lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

// ---------------------------------------------------------------------------------------------
// Arguments.

TEST(VideoArguments, SizesMustBe4By3EvenAndWithinLimits) {
  struct Case {
    const char* text;
    bool ok;
    int width, height;
  } cases[] = {
      {"1440x1080", true, 1440, 1080}, {"640x480", true, 640, 480},   {"320x240", true, 320, 240},
      {"4096x3072", true, 4096, 3072}, {"1920x1080", false, 0, 0},    {"1440x1081", false, 0, 0},
      {"160x120", false, 0, 0},        {"4104x3078", false, 0, 0},    {"324x243", false, 0, 0},
      {"640", false, 0, 0},            {"640x480x", false, 0, 0},     {"x480", false, 0, 0},
      {"-640x-480", false, 0, 0},      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    int width = 0, height = 0;
    std::string error;
    EXPECT_EQ(ParseVideoSize(c.text, width, height, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(width, c.width) << c.text;
      EXPECT_EQ(height, c.height) << c.text;
    } else {
      EXPECT_FALSE(error.empty()) << c.text;
      EXPECT_EQ(error.find('\n'), std::string::npos) << c.text;
    }
  }
}

TEST(VideoArguments, TheExtensionChoosesContainerAndCodecsThatThisFfmpegHas) {
  struct Case {
    const char* path;
    bool lossless;
    const char *muxer, *video, *audio;  // nullptr: refused
  } cases[] = {
      {"demo.mp4", false, "mp4", "libx264", "aac"},
      {"demo.MP4", false, "mp4", "libx264", "aac"},
      {"demo.mkv", false, "matroska", "libx264", "flac"},
      {"demo.webm", false, "webm", "libvpx-vp9", "libopus"},
      {"demo.mkv", true, "matroska", "ffv1", "flac"},
      {"demo.mp4", true, nullptr, nullptr, nullptr},
      {"demo.webm", true, nullptr, nullptr, nullptr},
      {"demo.avi", false, nullptr, nullptr, nullptr},
      {"demo", false, nullptr, nullptr, nullptr},
      {"demo.mp4.part", false, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    VideoSettings settings;
    settings.path = c.path;
    settings.lossless = c.lossless;
    VideoFormat format{};
    std::string error;
    const bool ok = ChooseVideoFormat(settings, format, error);
    ASSERT_EQ(ok, c.muxer != nullptr) << c.path;
    if (!ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_STREQ(format.muxer, c.muxer) << c.path;
    EXPECT_STREQ(format.videoEncoder, c.video) << c.path;
    EXPECT_STREQ(format.audioEncoder, c.audio) << c.path;
  }
  // Debian's FFmpeg has every encoder that the recorder may choose.
  const Shell encoders = Sh("ffmpeg -hide_banner -encoders");
  for (const char* name : {"libx264", "aac", "flac", "libvpx-vp9", "libopus", "ffv1"})
    EXPECT_NE(encoders.out.find(std::string(" ") + name + " "), std::string::npos) << name;
}

TEST(VideoArguments, BadArgumentsStopBeforeAnythingRuns) {
  const std::string dir = TempDir("video-args");
  std::filesystem::create_directories(dir + "/readonly");
  std::filesystem::permissions(dir + "/readonly", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool root = Sh("test -w " + Quote(dir + "/readonly")).code == 0;  // root writes anywhere
  struct Case {
    std::string args, file;
  } cases[] = {
      {"--video '" + dir + "/demo.avi'", dir + "/demo.avi"},
      {"--video '" + dir + "/demo'", dir + "/demo"},
      {"--video '" + dir + "/missing/demo.mp4'", dir + "/missing/demo.mp4"},
      {"--video '" + dir + "/demo.mp4' --video-size 1920x1080", dir + "/demo.mp4"},
      {"--video '" + dir + "/demo.mp4' --video-size 160x120", dir + "/demo.mp4"},
      {"--video '" + dir + "/demo.mp4' --video-size big", dir + "/demo.mp4"},
      {"--video '" + dir + "/demo.mp4' --lossless", dir + "/demo.mp4"},
      {"--video-size 640x480", ""},
      {"--lossless", ""},
      {"--video", ""},
  };
  for (const Case& c : cases) {
    const RecorderRun run = RunRecorder("--frames '" + dir + "/frames' " + c.args);
    EXPECT_EQ(run.exitCode, 2) << c.args;
    EXPECT_EQ(Lines(run.err), 1u) << c.args << ": " << run.err;
    EXPECT_EQ(run.err.rfind("voranthe-record: ", 0), 0u) << run.err;
    // Nothing ran: no final screen, no frame, no file.
    EXPECT_EQ(run.out, "") << c.args;
    EXPECT_FALSE(std::filesystem::exists(dir + "/frames")) << c.args;
    if (!c.file.empty()) {
      EXPECT_FALSE(std::filesystem::exists(c.file)) << c.args;
    }
  }
  if (!root) {
    const RecorderRun run = RunRecorder("--video '" + dir + "/readonly/demo.mp4'");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
  }
  std::filesystem::permissions(dir + "/readonly", std::filesystem::perms::owner_all);
  std::filesystem::remove_all(dir);
}

TEST(VideoArguments, AFailureWhileWritingRemovesThePartialFile) {
  const std::string dir = TempDir("video-full-disk");
  // A file-size limit of 256 KiB makes the writes fail part-way through the run (the signal that
  // would end the process is ignored, so the write reports the error).
  const std::string file = dir + "/demo.mkv";
  const Shell run = Sh("cd " + Quote(VORANTHE_BUILD_DIR) + " && sh -c \"trap '' XFSZ; ulimit -f 256; exec " +
                        RecorderPath() + " --video " + file + " --video-size 320x240\" >/dev/null 2>" +
                        Quote(dir + "/err"));
  std::ifstream in(dir + "/err");
  std::stringstream err;
  err << in.rdbuf();
  EXPECT_NE(run.code, 0);
  EXPECT_NE(err.str().find("--video " + file), std::string::npos) << err.str();
  EXPECT_FALSE(std::filesystem::exists(file));
  std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------------------------------------
// The sharp scaling.

TEST(SharpScaling, EveryOutputPixelTakesWholeSharesOfAtMostTwoNeighbours) {
  // Raster sides (320 and 720 across, 400 down) onto the sides of common frames.
  const std::pair<int, int> cases[] = {{320, 1440}, {720, 1440}, {400, 1080}, {320, 640}, {720, 640},
                                       {400, 480},  {320, 960},  {720, 960},  {400, 720}, {320, 320},
                                       {720, 320},  {400, 240},  {720, 4096}, {400, 3072}};
  for (const auto& [source, target] : cases) {
    const SharpScaler::Axis axis = SharpScaler::MakeAxis(source, target);
    std::vector<int> covered(size_t(source), 0);
    int lastFirst = 0;
    for (int i = 0; i < target; ++i) {
      int sum = 0, first = source, last = -1;
      for (int t = 0; t < axis.taps; ++t) {
        const uint16_t w = axis.weight[size_t(i) * axis.taps + t];
        const int j = axis.index[size_t(i) * axis.taps + t];
        if (w == 0) continue;
        sum += w;
        covered[size_t(j)] += w;
        first = std::min(first, j);
        last = std::max(last, j);
      }
      ASSERT_EQ(sum, 256) << source << "->" << target << " at " << i;
      // Neighbouring source pixels, in order: nothing is skipped or mirrored.
      EXPECT_GE(first, lastFirst) << source << "->" << target;
      lastFirst = first;
      // Magnified first, so a frame pixel spans at most two raster pixels when the frame is
      // at least as large as the raster (and a few more when it shrinks the 720 columns).
      if (target >= source) {
        EXPECT_LE(last - first, 1) << source << "->" << target << " at " << i;
      }
    }
    // Every raster pixel covers the same area, to rounding.
    const double share = 256.0 * target / source;
    for (int j = 0; j < source; ++j)
      EXPECT_NEAR(covered[size_t(j)], share, axis.taps + 1.0) << source << "->" << target << " pixel " << j;
  }
  // A whole factor is plain nearest-neighbour: 720 -> 1440 doubles, 400 -> 1200 triples.
  for (const auto& [source, target] : {std::pair{720, 1440}, std::pair{400, 1200}, std::pair{320, 320}}) {
    const SharpScaler::Axis axis = SharpScaler::MakeAxis(source, target);
    for (int i = 0; i < target; ++i) {
      EXPECT_EQ(axis.weight[size_t(i) * axis.taps], 256);
      EXPECT_EQ(axis.index[size_t(i) * axis.taps], i * source / target);
    }
  }
}

TEST(SharpScaling, BothRastersFillTheFrameWithTheirOwnColours) {
  // A raster of one colour with a white border one pixel wide, in both widths.
  for (const int rasterWidth : {320, 720}) {
    std::vector<uint8_t> raster(size_t(rasterWidth) * 400, 1);
    for (int x = 0; x < rasterWidth; ++x) raster[size_t(x)] = raster[size_t(399) * rasterWidth + x] = 15;
    for (int y = 0; y < 400; ++y) raster[size_t(y) * rasterWidth] = raster[size_t(y) * rasterWidth + rasterWidth - 1] = 15;
    std::vector<uint8_t> dac(768, 0);
    dac[3] = 10, dac[4] = 20, dac[5] = 63;      // entry 1: (40, 81, 255) in 8 bits
    dac[45] = dac[46] = dac[47] = 63;           // entry 15: white
    for (const auto& [width, height] : {std::pair{1440, 1080}, std::pair{640, 480}, std::pair{320, 240}}) {
      SharpScaler scaler(width, height);
      std::vector<uint8_t> out(size_t(width) * height * 4, 0xAA);
      scaler.Scale(raster.data(), rasterWidth, 400, dac.data(), out.data(), ptrdiff_t(width) * 4);
      auto at = [&](int x, int y) {
        const uint8_t* p = &out[(size_t(y) * width + x) * 4];
        return uint32_t(p[2] << 16 | p[1] << 8 | p[0]);
      };
      const std::string what = std::to_string(rasterWidth) + " on " + std::to_string(width);
      // The border reaches all four edges of the frame.
      for (int x = 0; x < width; x += 7) {
        EXPECT_GT(at(x, 0) & 0xFF0000, 0x280000u) << what;
        EXPECT_GT(at(x, height - 1) & 0xFF0000, 0x280000u) << what;
      }
      for (int y = 0; y < height; y += 7) {
        EXPECT_GT(at(0, y) & 0xFF0000, 0x280000u) << what;
        EXPECT_GT(at(width - 1, y) & 0xFF0000, 0x280000u) << what;
      }
      // Inside, the colour exactly; and the spare byte of every pixel is 0.
      EXPECT_EQ(at(width / 2, height / 2), 0x2851FFu) << what;
      EXPECT_EQ(at(width / 3, height / 4), 0x2851FFu) << what;
      for (size_t i = 3; i < out.size(); i += 4) ASSERT_EQ(out[i], 0) << what;
    }
  }
}

TEST(SharpScaling, YuvPlanesHoldTheSameColoursInBt709) {
  // Colour bars: eight vertical stripes of pure colours, 40 pixels each.
  std::vector<uint8_t> raster(size_t(320) * 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 320; ++x) raster[size_t(y) * 320 + x] = uint8_t(x / 40);
  std::vector<uint8_t> dac(768, 0);
  for (int i = 0; i < 8; ++i) {
    dac[size_t(i) * 3] = (i & 4) ? 63 : 0;
    dac[size_t(i) * 3 + 1] = (i & 2) ? 63 : 0;
    dac[size_t(i) * 3 + 2] = (i & 1) ? 63 : 0;
  }
  // BT.709 limited range of black, blue, green, cyan, red, magenta, yellow, white.
  const int expected[8][3] = {{16, 128, 128},  {32, 240, 118},  {173, 42, 26},   {188, 154, 16},
                              {63, 102, 240},  {78, 214, 230},  {219, 16, 138},  {235, 128, 128}};
  const int width = 640, height = 480;
  SharpScaler scaler(width, height);
  std::vector<uint8_t> y(size_t(width) * height), u(y.size()), v(y.size());
  uint8_t* planes[3] = {y.data(), u.data(), v.data()};
  const int strides[3] = {width, width, width};
  scaler.ScaleYuv(raster.data(), 320, 400, dac.data(), planes, strides);
  for (int i = 0; i < 8; ++i) {
    const size_t at = size_t(240) * width + size_t(i) * 80 + 40;  // the middle of stripe i on the frame
    EXPECT_EQ(y[at], expected[i][0]) << i;
    EXPECT_EQ(u[at], expected[i][1]) << i;
    EXPECT_EQ(v[at], expected[i][2]) << i;
  }
}

// ---------------------------------------------------------------------------------------------
// The sound track's clock, on a stream pulled as the headless host pulls it.

// A card's stream as the host pulls it: opened at openNs, floor((t - open) x rate) frames by t.
struct PulledStream {
  AudioFormat format;
  int64_t openNs;
  std::vector<int64_t> clicks;  // sample frames (from the opening) that are loud; the rest is silent
  std::vector<uint8_t> bytes;
  void PullTo(int64_t ns) {
    const int64_t due = (ns - openNs) * format.rate / 1000000000;
    const size_t frameBytes = size_t(format.channels * format.bits / 8);
    const int64_t have = int64_t(bytes.size() / frameBytes);
    for (int64_t i = have; i < due; ++i)
      for (int ch = 0; ch < format.channels; ++ch) {
        const bool loud = std::find(clicks.begin(), clicks.end(), i) != clicks.end();
        if (format.bits == 8) {
          bytes.push_back(loud ? 255 : 128);
        } else {
          const int16_t value = loud ? 30000 : 0;
          bytes.push_back(uint8_t(value & 0xFF));
          bytes.push_back(uint8_t(value >> 8));
        }
      }
  }
};

// The frames of a finished track, left channel.
std::vector<float> Left(SoundTrack& track) {
  std::vector<float> left;
  for (size_t i = 0; i < track.ReadyFrames(); ++i) left.push_back(track.Ready()[i * 2]);
  return left;
}

int64_t Loudest(const std::vector<float>& left, int64_t from, int64_t to) {
  int64_t best = from;
  for (int64_t i = from; i < to && size_t(i) < left.size(); ++i)
    if (std::fabs(left[size_t(i)]) > std::fabs(left[size_t(best)])) best = i;
  return best;
}

TEST(SoundTrackClock, NeverOpenedIsSilenceOfTheWholeLength) {
  SoundTrack track(Pc::RetraceStartNs(1));
  for (int k = 1; k <= 100; ++k) track.Update(false, AudioFormat{}, {}, Pc::RetraceStartNs(k));
  track.Finish(68493);
  ASSERT_EQ(track.ReadyFrames(), 68493u);
  for (size_t i = 0; i < track.ReadyFrames() * 2; ++i) ASSERT_EQ(track.Ready()[i], 0.0f);
}

TEST(SoundTrackClock, ClicksLandAtTheirTimeThroughOpeningsClosingsAndFormats) {
  const int64_t zero = Pc::RetraceStartNs(1);
  struct Case {
    const char* name;
    AudioFormat format;
    int64_t openNs;
  } cases[] = {
      {"44100 Hz stereo 16-bit, opened at 250 ms", {44100, 2, 16}, 250000000},
      {"10280 Hz mono 8-bit, opened at 250 ms", {10280, 1, 8}, 250000000},
      {"48000 Hz stereo 16-bit, opened at 0", {48000, 2, 16}, 0},
      {"22050 Hz stereo 8-bit, opened at 3.3 ms (before the first frame)", {22050, 2, 8}, 3300000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundTrack track(zero);
    // Clicks at 1 s and 2.5 s after the opening; the stream closes at 4 s, and opens again
    // (at 44100 Hz) at 5 s with a click 0.5 s later; the run ends at 7 s.
    PulledStream first{c.format, c.openNs, {c.format.rate, c.format.rate * 5 / 2}, {}};
    PulledStream second{{44100, 2, 16}, 5000000000, {22050}, {}};
    const int64_t closeNs = c.openNs + 4000000000;
    for (uint64_t k = 1; Pc::RetraceStartNs(k) < 7000000000; ++k) {
      const int64_t now = Pc::RetraceStartNs(k);
      if (now < c.openNs) {
        track.Update(false, c.format, {}, now);
      } else if (now < second.openNs) {
        first.PullTo(std::min(now, closeNs));
        track.Update(true, c.format, first.bytes, now);
      } else {
        second.PullTo(now);
        track.Update(true, second.format, second.bytes, now);
      }
    }
    const int64_t end = track.FrameAt(7000000000);
    track.Finish(end);
    ASSERT_EQ(track.Placed(), end);
    const std::vector<float> left = Left(track);
    const int64_t clicks[] = {track.FrameAt(c.openNs + 1000000000), track.FrameAt(c.openNs + 2500000000),
                              track.FrameAt(5500000000)};
    for (const int64_t at : clicks) {
      // Within one sample of the card's rate, plus the resampler's own spread.
      const int64_t found = Loudest(left, at - 2000, at + 2000);
      EXPECT_NEAR(double(found), double(at), 48000.0 / c.format.rate + 2) << "click at " << at;
      EXPECT_GT(std::fabs(left[size_t(found)]), 0.3f);
    }
    // Silence before the opening, between the closing and the second opening, at the end.
    auto quiet = [&](int64_t from, int64_t to) {
      float loudest = 0;
      for (int64_t i = std::max<int64_t>(from, 0); i < to; ++i) loudest = std::max(loudest, std::fabs(left[size_t(i)]));
      return loudest;
    };
    EXPECT_LT(quiet(0, track.FrameAt(c.openNs) - 1), 1e-6f);
    EXPECT_LT(quiet(track.FrameAt(closeNs) + 100, track.FrameAt(5000000000) - 1), 1e-6f);
    EXPECT_LT(quiet(clicks[2] + 2000, end), 1e-3f);
    // Mono plays on both sides alike.
    for (size_t i = 0; i < track.ReadyFrames(); ++i) ASSERT_EQ(track.Ready()[i * 2], track.Ready()[i * 2 + 1]);
  }
}

// ---------------------------------------------------------------------------------------------
// Files of real runs.

// Short runs: the setup screen, then Ctrl+Break (exit code 255), 18 frames in text mode.
TEST(VideoFiles, EachContainerHoldsItsCodecsEveryFrameAndTheSoundOfTheRun) {
  struct Case {
    const char* name;
    const char* args;
    const char *video, *audio;
  } cases[] = {
      {"demo.mp4", "", "h264", "aac"},
      {"demo.mkv", "", "h264", "flac"},
      {"demo.webm", "", "vp9", "opus"},
      {"silent.mp4", "--no-audio-device", "h264", "aac"},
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
    EXPECT_EQ(Number(video, "nb_read_frames"), double(rows));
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
  w.run = RunRecorder("--video '" + w.file + "' --video-size 640x480 --frames '" + w.frames + "' --audio '" + w.dir +
                 "/card.wav' --timeline --stats");
  ASSERT_EQ(w.run.exitCode, 0) << w.run.err;
  w.rows = FrameTable(w.frames);
  ASSERT_GT(w.rows.size(), 5000u);
  {
    SCOPED_TRACE("every displayed frame once, at the display's rate");
    EveryDisplayedFrameOnceAtTheDisplaysRate(w);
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
  std::set<std::vector<uint8_t>> distinct;
  for (const FrameRow& row : rows) {
    if (std::fread(decoded.data(), 1, decoded.size(), pipe) != decoded.size()) break;
    Png png;
    ASSERT_TRUE(ReadPng(PngPath(dir + "/frames", row.frame), png));
    if (decoded != ScaledRgb(png, 640, 480)) {
      ADD_FAILURE() << "frame " << row.frame << " (" << row.scene << ") differs";
      break;
    }
    distinct.insert(decoded);
    ++matched;
  }
  pclose(pipe);
  EXPECT_EQ(matched, rows.size());
  // The run shows more than one picture (the menu is drawn, the cursor blinks).
  EXPECT_GT(distinct.size(), 2u);
  std::filesystem::remove_all(dir);
}

}  // namespace
