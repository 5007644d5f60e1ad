// The video's container and codecs, by the file's extension.
#include "tools/recorder/video_format.h"

#include <cctype>
#include <filesystem>

namespace {

std::string Lower(std::string s) {
  // The cast matters: std::tolower is undefined for a negative value, which a plain char can hold
  // for bytes above 127.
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
    case Container::kMatroska:
      return "matroska";
    case Container::kMp4:
      return "mp4";
    case Container::kWebm:
      return "webm";
  }
  // Reached only by a value outside the enumerators. With no default label, a compiler that checks
  // enum switches can point out a container added without its name here.
  return "";
}

const char* EncoderName(VideoCodec codec) {
  switch (codec) {
    case VideoCodec::kH264:
      return "libx264";
    case VideoCodec::kVp9:
      return "libvpx-vp9";
    case VideoCodec::kFfv1:
      return "ffv1";
  }
  return "";
}

const char* EncoderName(AudioCodec codec) {
  switch (codec) {
    case AudioCodec::kAac:
      return "aac";
    case AudioCodec::kFlac:
      return "flac";
    case AudioCodec::kOpus:
      return "libopus";
  }
  return "";
}

bool ChooseVideoFormat(const VideoSettings& settings, VideoFormat& format, std::string& error) {
  const std::string extension = Lower(std::filesystem::path(settings.path).extension().string());
  for (const Extension& known : kExtensions) {
    if (extension != known.name) continue;
    // The whole row is copied before --lossless is looked at, so a refused call has already
    // changed format; callers must go by the return value.
    format = known.format;
    if (!settings.lossless) return true;
    if (format.container != Container::kMatroska) {
      error = "--lossless writes Matroska: give the video a .mkv name";
      return false;
    }
    // Only the video codec changes: the row's FLAC sound is lossless already, so .mkv with
    // --lossless ends as Matroska, FFV1 and FLAC.
    format.video = VideoCodec::kFfv1;
    return true;
  }
  // A name that is only a dot and letters, such as ".mkv", has no extension for std::filesystem
  // and gets the first wording.
  error = "--video: cannot write " +
          (extension.empty() ? std::string("a file without extension") : extension + " files") +
          " (use .mkv, .mp4 or .webm)";
  return false;
}
