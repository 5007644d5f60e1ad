// The frame log of a real-time run: what the run displayed and what the screen showed of it.
#include "hosts/common/frame_log.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

// Splits whole milliseconds and microseconds by integer division, so digits below a microsecond
// are cut, not rounded: 1234567 ns gives "1.234" and -1500 ns gives "-0.001".
std::string FormatMs(int64_t ns) {
  char text[32];
  const char* sign = ns < 0 ? "-" : "";
  // Adding 1 before negating keeps INT64_MIN from overflowing; the 1 is put back once the value is
  // unsigned.
  const uint64_t a = ns < 0 ? uint64_t(-(ns + 1)) + 1 : uint64_t(ns);
  std::snprintf(text, sizeof text, "%s%" PRIu64 ".%03" PRIu64, sign, a / 1000000, a / 1000 % 1000);
  return text;
}

bool FrameLog::Open(const std::string& path, std::string& error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) error = "cannot write " + path + ": " + std::strerror(errno);
  return file_ != nullptr;
}

FrameLog::~FrameLog() { Close(); }

void FrameLog::SceneStarted(std::string_view name, int64_t ns) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_) scenes_.push_back({std::string(name), ns});
}

void FrameLog::SeekLanded(int64_t ns, int64_t tookNs) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_) scenes_.push_back({{}, ns, tookNs});
}

// Expects mutex_ held and file_ open, as Frame and Close arrange. It stops at the first entry
// later than ns, so entries leave in the order they were added.
void FrameLog::WriteScenesUpTo(int64_t ns) {
  size_t n = 0;
  while (n < scenes_.size() && scenes_[n].ns <= ns) {
    // Scene starts keep the default tookNs of -1, which is what tells them from seeks here.
    if (scenes_[n].tookNs >= 0)
      std::fprintf(file_, "seek\t%s\t%s\n", FormatMs(scenes_[n].ns).c_str(), FormatMs(scenes_[n].tookNs).c_str());
    else std::fprintf(file_, "scene\t%s\t%s\n", scenes_[n].name.c_str(), FormatMs(scenes_[n].ns).c_str());
    ++n;
  }
  scenes_.erase(scenes_.begin(), scenes_.begin() + std::ptrdiff_t(n));
}

void FrameLog::Frame(const FrameRecord& frame, int64_t shownNs) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!file_) return;
  WriteScenesUpTo(frame.timeNs);
  std::fprintf(file_, "frame\t%s\t%s\t%s\t%s\n", frame.hash.c_str(), FormatMs(frame.timeNs).c_str(),
               frame.changed ? "changed" : "same", shownNs < 0 ? "replaced" : FormatMs(shownNs).c_str());
  // Line by line, so that the log can be followed as the demo plays.
  std::fflush(file_);
}

void FrameLog::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!file_) return;
  // The largest time lets every held entry through.
  WriteScenesUpTo(INT64_MAX);
  std::fclose(file_);
  // With the null pointer, a second Close, such as the destructor's, does nothing.
  file_ = nullptr;
}
