// Helpers of the video tests: shell commands, captured PNG frames and the frame table,
// ffprobe's answers, and pictures and sound decoded from a video file.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One refresh period in seconds.
constexpr double kPeriod = 1000.0 / 70086.0;

struct Shell {
  int code;
  std::string out;
};

// Runs a shell command; its exit code and standard output.
Shell Sh(const std::string& command);
std::string Quote(const std::string& s);
bool HaveTool(const std::string& name);

// A captured frame read back: DAC indices and the DAC (6-bit, from the palette's 8 bits).
struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels, dac;
};
bool ReadPng(const std::string& path, Png& png);

// A captured frame as the video should show it: scaled sharp, 8-bit RGB.
std::vector<uint8_t> ScaledRgb(const Png& png, int width, int height);
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// The rows of frames.tsv after its heading: frame ms scene mode width height.
struct FrameRow {
  uint64_t frame;
  int64_t ms;
  std::string scene;
  int width;
};
std::vector<FrameRow> FrameTable(const std::string& dir);
std::string PngPath(const std::string& dir, uint64_t frame);

// ffprobe's fields of one stream ("v" or "a"), with the frames counted by decoding.
std::map<std::string, std::string> Probe(const std::string& file, const std::string& stream);
double Number(const std::map<std::string, std::string>& fields, const std::string& key);

// A file's chapters as ffprobe lists them: title, start and end in seconds.
struct Chapter {
  std::string name;
  double start, end;
};
std::vector<Chapter> Chapters(const std::string& file);

// Every frame of a file decoded by ffmpeg to 8-bit RGB, in order.
std::vector<std::vector<uint8_t>> DecodeFrames(const std::string& file, int width, int height);

// The first frame whose time is at or after seconds, decoded by ffmpeg to 8-bit RGB.
std::vector<uint8_t> DecodeFrameAt(const std::string& file, double seconds, int width, int height);
// A file's sound decoded to 48 kHz 16-bit stereo, from the video's time 0.
std::vector<int16_t> DecodeSound(const std::string& file, bool resample = false);
// Where a stretch of reference (left channel, from sample `from`, `length` long) lies in track,
// searched within `reach` samples of `around`: the lag with the best normalised correlation.
int64_t FindLag(const std::vector<int16_t>& track, const std::vector<int16_t>& reference, int64_t from, int64_t length,
                int64_t around, int64_t reach);
// The number of lines of a text.
size_t Lines(const std::string& text);
