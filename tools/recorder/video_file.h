// The recorder's video file: the displayed frames at the chosen rate, scaled sharp into the
// frame, with the card's sound on the same clock and a chapter per scene, through FFmpeg's
// libraries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host.h"
#include "tools/recorder/video_format.h"
#include "tools/recorder/video_settings.h"

class HeadlessHost;

// The video file being written: opened before the run, fed every frame, finished after it.
// (The clock it keeps: tools/recorder/video_clock.h.)
class VideoFile {
 public:
  // Checks the settings, opens the file and its encoders and writes the header; nullptr and a
  // one-line error when it cannot (nothing is left behind then).
  static std::unique_ptr<VideoFile> Open(const VideoSettings& settings, std::string& error);
  // Why this build writes no video (video_none.cpp, a build without FFmpeg's libraries), or
  // nullptr: every video option is refused with it.
  static const char* Missing();
  // A file that was not finished is removed.
  ~VideoFile();
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  // Shows a progress bar on standard error while frames come in.
  void ShowProgress(bool on) { progress_ = on; }
  // Adds a displayed frame (every one, in order), and the sound that the host has pulled by then.
  void AddFrame(const DisplayFrame& frame, const HeadlessHost& host);
  // A scene starting or ending at demo time ns: the chapters.
  void Scene(std::string_view name, int64_t ns, bool starting);
  // Writes the rest of the sound, the chapters and the file's end. False and a one-line error
  // when writing failed at any point; the partial file has been removed then. A file without
  // a frame (the run ended before its first one) is removed too, and Finish returns true.
  bool Finish(HeadlessHost& host, std::string& error);
  // "PATH finished there", or "PATH removed: it had no frame yet" for a file that Finish removed.
  std::string Outcome() const;
  // Frames written so far.
  uint64_t frames() const { return frames_; }
  // True once writing has failed (the run should end; Finish then says why).
  bool Failed() const { return failed_; }

 private:
  struct Codecs;
  struct Chapter {
    std::string name;
    int64_t startNs, endNs;  // demo time; endNs -1 while the scene runs
  };
  VideoFile();
  // The steps of Open, each an empty string or what failed.
  std::string OpenPictureEncoder(const VideoFormat& format);
  std::string OpenSoundEncoder(const VideoFormat& format);
  std::string AddStreams();
  std::string WriteHeader(const VideoFormat& format);
  std::string MakeFrames();
  bool Picture(const DisplayFrame& frame);
  bool WriteFrame();
  bool WriteSound(bool last);
  bool AddChapters(int64_t endNs);
  void Fail(const std::string& what, int code);
  void DrawProgress(int64_t demoNs, bool last);
  void Discard();

  std::unique_ptr<Codecs> codecs_;  // FFmpeg's side, the scaler, the sound track and the clock
  VideoSettings settings_;          // as opened
  bool finished_ = false;           // Finish has run
  bool removed_ = false;            // and removed a file without frames
  bool failed_ = false;             // a write or an encoder failed
  std::string error_;               // the first failure's line
  bool progress_ = false;           // the progress bar is shown
  uint64_t given_ = 0;              // emulated frames given to AddFrame
  uint64_t frames_ = 0;             // output frames written
  bool spanEnded_ = false;          // a frame past the span's end has come
  std::vector<Chapter> chapters_;   // the scenes, in order of their start
};
