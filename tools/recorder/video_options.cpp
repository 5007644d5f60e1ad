// The recorder's video options and presets: each option's value read into the video's settings.
#include "tools/recorder/video_options.h"

#include <cctype>
#include <filesystem>
#include <numeric>

#include "tools/recorder/video_file.h"

namespace {

// The options given explicitly, so that a preset leaves them as they are.
enum VideoOptionBit : unsigned { kGivenSize = 1, kGivenFps = 2, kGivenChroma = 4, kGivenLossless = 8 };

// The raster of the 320-pixel modes, and the largest frame of --preset archive.
constexpr int kRasterWidth = 320, kRasterHeight = 400;
constexpr int kArchiveMaxWidth = 3840, kArchiveMaxHeight = 2160;
// --preset web's frame and rate.
constexpr int kWebWidth = 1920, kWebHeight = 1080, kWebFps = 60;

struct Help {
  std::string_view option;
  const char* text;
};
constexpr Help kHelp[] = {
    {"--video",
     "writes the run as a video: .mp4 (H.264 and AAC), .mkv (H.264 and FLAC), .webm (VP9 and Opus), "
     "4:2:0 with BT.709 colour tags, and a chapter per scene"},
    {"--video-size",
     "with --video: the frame's size, even sides up to 7680x4320 (default 1440x1080); the 4:3 "
     "picture is scaled sharp to the largest size that fits, centred between black bars"},
    {"--fps",
     "with --video: frames per second, 24 to 240; each shows the frame the display was showing then "
     "(default: the display's own 70.086 Hz, 35043/500)"},
    {"--chroma",
     "with --video: 420 (default: plays everywhere) or 444 (colour at full resolution: H.264 High "
     "4:4:4, VP9 profile 1)"},
    {"--lossless", "with --video: FFV1 RGB and FLAC in an .mkv, for archiving"},
    {"--preset",
     "with --video, a set of options that options given override: web = an .mp4 at --video-size "
     "1920x1080 --fps 60 --chroma 420 with AAC at 192 kb/s, its index at the front; archive = an "
     ".mkv with --lossless at the display's rate, --video-size 1600x1200 (the largest whole-number "
     "scale within 3840x2160)"},
};

// At most nine digits, so the largest value let through, 999999999, fits a 32-bit int and
// std::stoi cannot throw. Signs, spaces and decimal points are refused.
bool Digits(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (const char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Keeps the dot and lowers the case, so "RUN.MP4" compares equal to ".mp4" in the preset checks.
std::string Extension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace

void ArchiveSize(int& width, int& height) {
  // A raster pixel a wide and b high shows the raster at 4:3 when 320a x 3 = 400b x 4.
  const int across = kRasterHeight * 4, down = kRasterWidth * 3;
  // With 320x400, across is 1600 and down is 960, so common is 320 and a raster pixel becomes 5
  // wide and 3 high: one step is 1600x1200, the smallest whole-number scale at exactly 4:3.
  const int common = std::gcd(across, down);
  const int stepWidth = kRasterWidth * across / common, stepHeight = kRasterHeight * down / common;
  // Whole divisions give 3840 / 1600 = 2 and 2160 / 1200 = 1; the smaller one keeps both sides
  // within the limits. The lower bound of 1 prevents an empty frame.
  const int steps = std::max(1, std::min(kArchiveMaxWidth / stepWidth, kArchiveMaxHeight / stepHeight));
  width = stepWidth * steps;
  height = stepHeight * steps;
}

const char* VideoOptionHelp(std::string_view option) {
  for (const Help& help : kHelp)
    if (help.option == option) return help.text;
  return "";
}

bool SetVideoOption(VideoSettings& s, std::string_view option, const std::string& value, std::string& error) {
  // Asked before the value is read, so a build that writes no video gives the same reason for good
  // and bad values alike.
  if (const char* missing = VideoFile::Missing()) {
    error = std::string(option) + ": " + missing;
    return false;
  }
  if (option == "--video") {
    // Sets no bit in given: FinishVideoOptions tells from the path itself whether a video was
    // asked for.
    s.path = value;
  } else if (option == "--video-size") {
    if (!ParseVideoSize(value, s.width, s.height, error)) return false;
    s.given |= kGivenSize;
  } else if (option == "--fps") {
    // Text that is not a plain number becomes 0, which lies below kMinFps, so "59.94" and "abc"
    // get the same error as a rate out of range.
    const int fps = Digits(value) ? std::stoi(value) : 0;
    if (fps < kMinFps || fps > kMaxFps) {
      error = "--fps takes a whole number of frames per second from " + std::to_string(kMinFps) + " to " +
              std::to_string(kMaxFps);
      return false;
    }
    s.rate = {fps, 1};
    s.given |= kGivenFps;
  } else if (option == "--chroma") {
    if (value != "420" && value != "444") {
      error = "--chroma takes 420 or 444";
      return false;
    }
    s.fullChroma = value == "444";
    s.given |= kGivenChroma;
  } else if (option == "--lossless") {
    s.lossless = true;
    // No preset tests this bit; it makes given nonzero, so that --lossless without --video is
    // refused.
    s.given |= kGivenLossless;
  } else if (option == "--preset") {
    if (value != "web" && value != "archive") {
      error = "--preset takes web or archive";
      return false;
    }
    // Only the name is kept here. FinishVideoOptions applies it once all options are known, so
    // --fps 30 wins whether it comes before or after --preset; a later --preset replaces an
    // earlier one.
    s.preset = value;
  }
  return true;
}

bool FinishVideoOptions(VideoSettings& s, std::string& error) {
  if (s.path.empty()) {
    // Without a path, any option bit or preset is an error; with none of them there is simply no
    // video, which is a success.
    if (s.given || !s.preset.empty()) {
      error = "--video-size, --fps, --chroma, --lossless and --preset need --video FILE";
      return false;
    }
    return true;
  }
  if (s.preset == "web") {
    if (Extension(s.path) != ".mp4") {
      error = "--preset web writes MP4: give the video an .mp4 name";
      return false;
    }
    // The comma joins both assignments under the one condition, so width and height are replaced
    // together or not at all.
    if (!(s.given & kGivenSize)) s.width = kWebWidth, s.height = kWebHeight;
    if (!(s.given & kGivenFps)) s.rate = {kWebFps, 1};
    // The preset leaves lossless alone: --preset web with --lossless passes this function, and
    // ChooseVideoFormat refuses it because the file is an .mp4.
    if (!(s.given & kGivenChroma)) s.fullChroma = false;
  } else if (s.preset == "archive") {
    if (Extension(s.path) != ".mkv") {
      error = "--preset archive writes lossless Matroska: give the video an .mkv name";
      return false;
    }
    if (!(s.given & kGivenSize)) ArchiveSize(s.width, s.height);
    if (!(s.given & kGivenFps)) s.rate = kDisplayRate;
    // Set whatever was given, since the preset has no lossy form.
    s.lossless = true;
  }
  // Comes after the presets so that it also catches --chroma with --preset archive. It tests the
  // bit and not fullChroma, so an explicit --chroma 420 is refused as well.
  if (s.lossless && (s.given & kGivenChroma)) {
    error = "--chroma is for the lossy codecs: --lossless keeps RGB";
    return false;
  }
  return true;
}
