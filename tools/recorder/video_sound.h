// The video's sound track: the card's stream placed on the video's clock, resampled to 48 kHz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "machine/host.h"

// The card's stream as the headless host pulled it, placed on the video's clock and resampled
// to 48 kHz stereo; silence wherever the card was not playing.
class SoundTrack {
 public:
  static constexpr int kRate = 48000;
  // zeroNs: the demo time of the video's time 0.
  explicit SoundTrack(int64_t zeroNs);
  ~SoundTrack();
  SoundTrack(const SoundTrack&) = delete;
  SoundTrack& operator=(const SoundTrack&) = delete;

  // Takes what the host has pulled of the card's stream by nowNs (all of it since the output
  // was last opened, in format). A stream that stops growing was closed; one that starts over
  // was opened again.
  void Update(bool opened, const AudioFormat& format, const std::vector<uint8_t>& bytes, int64_t nowNs);
  // Ends the track at exactly totalFrames sample frames: the resampler's rest, then silence.
  void Finish(int64_t totalFrames);

  // The samples ready for the encoder, interleaved stereo; Consume drops frames from the front.
  const float* Ready() const { return ready_.data() + readAt_ * 2; }
  size_t ReadyFrames() const { return ready_.size() / 2 - readAt_; }
  void Consume(size_t frames);
  // Sample frames placed so far (consumed or not).
  int64_t Placed() const { return placed_; }
  // The sample frame of the video's sound that demo time ns falls on.
  int64_t FrameAt(int64_t ns) const;

 private:
  struct Segment;
  void StartSegment(const AudioFormat& format, int64_t startNs);
  void EndSegment();
  void Feed(const uint8_t* bytes, size_t frames);
  void Place(const float* samples, size_t frames, int channels);
  void SilenceTo(int64_t frame);

  int64_t zeroNs_;                    // the demo time of the video's time 0
  std::unique_ptr<Segment> segment_;  // the latest opening of the card's output
  std::vector<float> ready_;          // placed, not yet consumed
  size_t readAt_ = 0;                 // frames of ready_ consumed
  int64_t placed_ = 0;                // frames placed since the video's time 0
  int64_t skip_ = 0;                  // frames of the segment still to drop (it began before 0)
};
