// The sound card's stream between the run that computes it (ahead of the wall) and the audio
// output that plays it: each sample frame is played at the moment its demo time is due, so the
// music stays in step with the pictures whatever the run's pace.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "machine/host.h"

class SoundStream {
 public:
  // A stream in format that began at demo time openedAtNs (its frame 0). Frames computed
  // before are forgotten; the output fades in from silence.
  void Open(const AudioFormat& format, int64_t openedAtNs);
  // The run stopped its card: the output fades out what it still has, then plays silence.
  void Close();
  // Run: sample frames firstFrame.. of the stream. Frames whose moment has passed are dropped.
  void Append(const uint8_t* bytes, size_t frames, uint64_t firstFrame);
  // Output: fills frames sample frames in the stream's format, the first to be heard at demo
  // time demoNs. It goes on from the previous call where the two agree within a buffer, and
  // follows demoNs otherwise (after a pause, a seek or a stall); missing frames are silence,
  // and every such jump fades out and in over a few milliseconds, so it does not click.
  void Fill(uint8_t* out, size_t frames, int64_t demoNs);
  // Frames the output wanted before the run had computed them.
  uint64_t Underruns() const { return underruns_.load(); }

 private:
  // The ring holds this many seconds of the stream.
  static constexpr int kRingSeconds = 2;
  // A jump fades over this many ms.
  static constexpr int kFadeMs = 4;

  int64_t FrameAt(int64_t demoNs) const;
  // The sample frame at, or silence when it is not in the ring.
  bool Sample(uint64_t at, uint8_t* out) const;
  void Silence(uint8_t* out, size_t frames) const;

  mutable std::mutex mutex_;
  AudioFormat format_{};
  size_t frameBytes_ = 4;
  bool open_ = false;
  int64_t openedAtNs_ = 0;
  std::vector<uint8_t> ring_;  // frame f at (f mod capacity) x frameBytes_
  uint64_t capacity_ = 0;      // frames the ring holds
  uint64_t produced_ = 0;      // frames [ringStart_, produced_) are in the ring
  uint64_t ringStart_ = 0;
  // The output's position: the next stream frame it plays (valid when playing_).
  int64_t next_ = 0;
  bool playing_ = false;
  // The last sample frame of the stream played, which a fade out holds.
  std::vector<uint8_t> held_;
  // The output's gain in steps of a fade (0: silent, fade: the stream as it is), and the
  // frames left of a fade out that a jump forces.
  int gain_ = 0;
  int fadeOut_ = 0;
  std::atomic<uint64_t> underruns_{0};
};
