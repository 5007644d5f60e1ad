// What the recorder's video file is asked to hold: its name, frame size, rate, colour and span.
#pragma once

#include <cstdint>
#include <string>

// A frame rate as an exact fraction of frames per second.
struct FrameRate {
  int num = 70086;  // the display's refresh, 70.086 Hz (kept unreduced: the files' time base is 1000/70086)
  int den = 1000;
};

// The display's own refresh rate.
constexpr FrameRate kDisplayRate = {70086, 1000};

// The settings of one video file.
struct VideoSettings {
  std::string path;
  int width = 1440;  // the video frame; the 4:3 picture is centred in it
  int height = 1080;
  bool lossless = false;    // FFV1 RGB with FLAC in Matroska
  bool fullChroma = false;  // the lossy codecs' colour at full resolution (4:4:4) instead of 4:2:0
  FrameRate rate = kDisplayRate;
  // The span of demo time that the video holds, [fromNs, toNs).
  int64_t fromNs = 0;
  int64_t toNs = INT64_MAX;
  int64_t aacBitRate = 192000;  // the sound's bit rate in MP4
  // The command line's bookkeeping: --preset's name, and which video options were given (bits
  // of VideoOptionBit), so that a preset fills in only the rest.
  std::string preset;
  unsigned given = 0;
};

// Smallest and largest video frames the recorder writes.
constexpr int kMinVideoWidth = 320, kMinVideoHeight = 240;
constexpr int kMaxVideoWidth = 7680, kMaxVideoHeight = 4320;
// The rates --fps takes.
constexpr int kMinFps = 24, kMaxFps = 240;

// Where the 4:3 picture sits in the frame: the largest 4:3 size with even sides that fits,
// centred on even offsets (so that 4:2:0's chroma blocks never straddle picture and bar).
struct PictureArea {
  int x = 0, y = 0, width = 0, height = 0;
};
PictureArea PictureIn(int frameWidth, int frameHeight);

// Reads --video-size's "WxH": even sides between the smallest and largest frame.
bool ParseVideoSize(const std::string& text, int& width, int& height, std::string& error);
