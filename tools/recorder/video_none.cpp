// The recorder's video file in a build without FFmpeg's libraries (the Windows build without
// --video): --video and its options are refused in one line, and nothing else changes.
#include "tools/recorder/video_file.h"

struct VideoFile::Codecs {};

namespace {

constexpr const char* kMissing =
    "this build of voranthe-record writes no video (it is built without FFmpeg's libraries)";

}  // namespace

VideoFile::VideoFile() = default;
VideoFile::~VideoFile() = default;

const char* VideoFile::Missing() { return kMissing; }

std::unique_ptr<VideoFile> VideoFile::Open(const VideoSettings&, std::string& error) {
  error = std::string("--video: ") + kMissing;
  return nullptr;
}

void VideoFile::AddFrame(const DisplayFrame&, const HeadlessHost&) {}

void VideoFile::Scene(std::string_view, int64_t, bool) {}

bool VideoFile::Finish(HeadlessHost&, std::string&) { return true; }

std::string VideoFile::Outcome() const { return {}; }
