// The recorder's video file: every displayed frame once at the display's refresh, scaled sharp
// to 4:3, with the card's sound on the same clock, through FFmpeg's libraries.
//
// The video's clock: frame k of the run (taken at the start of retrace k + 1) is shown from
// k / 70.086 s on, so video time v is demo time v + one refresh period, for the picture and the
// sound alike. The frame the recorder takes at exit follows the last displayed one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "machine/host.h"

class HeadlessHost;

// What the recorder was asked to write.
struct VideoSettings {
  std::string path;
  int width = 1440;  // the video frame, 4:3
  int height = 1080;
  bool lossless = false;  // FFV1 with FLAC in Matroska
};

// The containers and codecs the recorder writes.
enum class Container { kMatroska, kMp4, kWebm };
enum class VideoCodec { kH264, kVp9, kFfv1 };
enum class AudioCodec { kAac, kFlac, kOpus };

// The container and codecs a file name asks for.
struct VideoFormat {
  Container container;
  VideoCodec video;
  AudioCodec audio;
};

// FFmpeg's names of the container's muxer and of the codecs' encoders.
const char* MuxerName(Container container);
const char* EncoderName(VideoCodec codec);
const char* EncoderName(AudioCodec codec);

// Smallest and largest video frames the recorder writes.
constexpr int kMinVideoWidth = 320, kMinVideoHeight = 240;
constexpr int kMaxVideoWidth = 4096, kMaxVideoHeight = 3072;

// The container and codecs for settings (by the file's extension); false and a one-line error
// for an extension the recorder does not write or --lossless outside Matroska.
bool ChooseVideoFormat(const VideoSettings& settings, VideoFormat& format, std::string& error);

// Reads --video-size's "WxH": 4:3, even sides, between the smallest and largest frame.
bool ParseVideoSize(const std::string& text, int& width, int& height, std::string& error);

// The window's sharp scaling, in software: each raster pixel blown up by a whole number in each
// direction (the smallest that reaches the frame), then shrunk to the frame by area averaging, so
// every raster pixel covers the same area and the edges stay crisp. 320x400 and 720x400 rasters
// both fill the whole frame.
class SharpScaler {
 public:
  SharpScaler(int width, int height);
  // Scales a raster of DAC indices with its DAC (768 six-bit components, each c shown as
  // (c << 2) | (c >> 4)) into out: width x height pixels of 4 bytes, blue, green, red, 0,
  // stride bytes apart.
  void Scale(const uint8_t* pixels, int rasterWidth, int rasterHeight, const uint8_t* dac, uint8_t* out,
             ptrdiff_t stride);
  // The same picture as BT.709 limited-range YUV 4:4:4: planes Y, Cb, Cr with their strides.
  // (Chroma at full resolution: halved, it would smear the raster's sharp coloured edges.)
  void ScaleYuv(const uint8_t* pixels, int rasterWidth, int rasterHeight, const uint8_t* dac,
                   uint8_t* const planes[3], const int strides[3]);
  int width() const { return width_; }
  int height() const { return height_; }

  // One direction of the scaling: for each output pixel, taps source pixels with their shares
  // of 256 (the shares of one output pixel add up to 256 exactly).
  struct Axis {
    int source = 0, target = 0, taps = 0;
    std::vector<int> index;        // output pixel x tap -> source pixel
    std::vector<uint16_t> weight;  // output pixel x tap -> share
  };
  static Axis MakeAxis(int source, int target);

 private:
  const Axis& AxisFor(int source, int target);
  // Scales one plane (kLanes values per pixel, from palette by DAC index) to outWidth x outHeight.
  template <int kLanes>
  void Resample(const uint8_t* pixels, int rasterWidth, int rasterHeight, const uint16_t* palette, int outWidth,
                int outHeight, uint8_t* out, ptrdiff_t stride);

  int width_, height_;
  std::deque<Axis> axes_;                     // by source and target size, made on first use
  std::vector<uint16_t> rows_;                // each raster row scaled across, in 256ths
  std::vector<const uint16_t*> rowOf_;        // raster row -> its scaled row (repeated rows share one)
};

// The video's sound: the card's stream as the headless host pulled it, placed on the video's
// clock and resampled to 48 kHz stereo; silence wherever the card was not playing.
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

  int64_t zeroNs_;
  std::unique_ptr<Segment> segment_;  // the latest opening of the card's output
  std::vector<float> ready_;          // placed, not yet consumed
  size_t readAt_ = 0;                 // frames of ready_ consumed
  int64_t placed_ = 0;                // frames placed since the video's time 0
  int64_t skip_ = 0;                  // frames of the segment still to drop (it began before 0)
};

// The video file being written: opened before the run, fed every frame, finished after it.
class VideoFile {
 public:
  // Checks the settings, opens the file and its encoders and writes the header; nullptr and a
  // one-line error when it cannot (nothing is left behind then).
  static std::unique_ptr<VideoFile> Open(const VideoSettings& settings, std::string& error);
  // A file that was not finished is removed.
  ~VideoFile();
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  // Shows a progress bar on standard error while frames come in.
  void ShowProgress(bool on) { progress_ = on; }
  // Adds a displayed frame, and the sound that the host has pulled by then.
  void AddFrame(const DisplayFrame& frame, const HeadlessHost& host);
  // Writes the rest of the sound and the file's end. False and a one-line error when writing
  // failed at any point; the partial file has been removed then.
  bool Finish(HeadlessHost& host, std::string& error);
  // Frames written so far.
  uint64_t frames() const { return frames_; }
  // True once writing has failed (the run should end; Finish then says why).
  bool Failed() const { return failed_; }

 private:
  struct Codecs;
  VideoFile();
  // The steps of Open, each an empty string or what failed.
  std::string OpenPictureEncoder(const VideoFormat& format, const VideoSettings& settings);
  std::string OpenSoundEncoder(const VideoFormat& format);
  std::string AddStreams();
  std::string WriteHeader(const VideoFormat& format);
  std::string MakeFrames(const VideoSettings& settings);
  bool WriteFrame(const DisplayFrame& frame);
  bool WriteSound(bool last);
  void Fail(const std::string& what, int code);
  void DrawProgress(int64_t demoNs, bool last);
  void Discard();

  std::unique_ptr<Codecs> codecs_;
  std::string path_;
  bool finished_ = false;
  bool failed_ = false;
  std::string error_;
  bool progress_ = false;
  bool lossless_ = false;
  uint64_t frames_ = 0;
};
