// The frame log of a real-time run (--frame-log): a line per displayed frame with its demo time,
// its fingerprint, whether it changed and when it was shown, and a line per scene start.
//
//   scene<TAB>NAME<TAB>DEMO_MS
//   seek<TAB>DEMO_MS<TAB>WALL_MS          (a seek landed there, after WALL_MS on the wall)
//   frame<TAB>NUMBER WIDTH PICTURE [TEXT]<TAB>DEMO_MS<TAB>changed|same<TAB>SHOWN_MS|replaced
//
// The second column of the frame lines is the line voranthe-frame-hashes prints for the frame;
// SHOWN_MS is the demo clock's time when the picture reached the screen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/frame_queue.h"

class FrameLog {
 public:
  // Opens path for writing; false (and error, one line) when it cannot be.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  ~FrameLog();
  // Run: a scene started at demo time ns (written before the first frame at or after it).
  void SceneStarted(std::string_view name, int64_t ns);
  // Run: a seek landed at demo time ns, tookNs after it was asked for.
  void SeekLanded(int64_t ns, int64_t tookNs);
  // Output: a frame shown at demo time shownNs, or replaced before it was shown (shownNs < 0).
  void Frame(const FrameRecord& frame, int64_t shownNs);
  // Writes what is still held back (the scenes after the last frame) and closes the file.
  void Close();

 private:
  void WriteScenesUpTo(int64_t ns);

  std::mutex mutex_;
  std::FILE* file_ = nullptr;
  // A scene's start or a seek's landing (tookNs >= 0), written before the first frame after it.
  struct Scene {
    std::string name;
    int64_t ns;
    int64_t tookNs = -1;
  };
  std::vector<Scene> scenes_;  // not yet written
};

// Milliseconds with three decimals, as the log writes times.
std::string FormatMs(int64_t ns);
