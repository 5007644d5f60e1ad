// The video's settings from the command line: the container and codecs by the file's extension,
// and the frame size.
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "cli/values.h"
#include "tools/recorder/video.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The extensions the recorder writes and what each holds (Matroska's lossless choice aside).
struct Extension {
  const char* name;
  VideoFormat format;
};
constexpr Extension kExtensions[] = {
    {".mkv", {Container::kMatroska, VideoCodec::kH264, AudioCodec::kFlac}},
    {".mp4", {Container::kMp4, VideoCodec::kH264, AudioCodec::kAac}},
    {".webm", {Container::kWebm, VideoCodec::kVp9, AudioCodec::kOpus}},
};

}  // namespace

const char* MuxerName(Container container) {
  switch (container) {
    case Container::kMatroska: return "matroska";
    case Container::kMp4: return "mp4";
    case Container::kWebm: return "webm";
  }
  return "";
}

const char* EncoderName(VideoCodec codec) {
  switch (codec) {
    case VideoCodec::kH264: return "libx264";
    case VideoCodec::kVp9: return "libvpx-vp9";
    case VideoCodec::kFfv1: return "ffv1";
  }
  return "";
}

const char* EncoderName(AudioCodec codec) {
  switch (codec) {
    case AudioCodec::kAac: return "aac";
    case AudioCodec::kFlac: return "flac";
    case AudioCodec::kOpus: return "libopus";
  }
  return "";
}

bool ChooseVideoFormat(const VideoSettings& settings, VideoFormat& format, std::string& error) {
  const std::string extension = Lower(std::filesystem::path(settings.path).extension().string());
  for (const Extension& known : kExtensions) {
    if (extension != known.name) continue;
    format = known.format;
    if (!settings.lossless) return true;
    if (format.container != Container::kMatroska) {
      error = "--lossless writes Matroska: give the video a .mkv name";
      return false;
    }
    format.video = VideoCodec::kFfv1;
    return true;
  }
  error = "--video: cannot write " +
          (extension.empty() ? std::string("a file without extension") : extension + " files") +
          " (use .mkv, .mp4 or .webm)";
  return false;
}

bool ParseVideoSize(const std::string& text, int& width, int& height, std::string& error) {
  int w = 0, h = 0;
  if (!ParseSize(text, {kMinVideoWidth, kMinVideoHeight, kMaxVideoWidth, kMaxVideoHeight}, w, h, error)) {
    error = "--video-size: " + error;
    return false;
  }
  if (int64_t(w) * 3 != int64_t(h) * 4) {
    error = "--video-size " + text + " is not 4:3 (e.g. 640x480, 960x720, 1440x1080)";
    return false;
  }
  if (w % 2 || h % 2) {
    error = "--video-size " + text + " has an odd side (e.g. 640x480, 960x720, 1440x1080)";
    return false;
  }
  width = w;
  height = h;
  return true;
}
