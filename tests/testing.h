// Test support: a fresh headless PC made current, its displayed frames, and running the recorder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "runtime/pc.h"

// One displayed frame as a test keeps it.
struct CapturedFrame {
  uint64_t number;
  int64_t timeNs;
  int width, height;
  std::vector<uint8_t> pixels;  // width x height DAC indices
  std::vector<uint8_t> dac;     // 768 six-bit components
  std::vector<uint8_t> cells;   // text mode: 80x25 character and attribute pairs
  std::string scene;
  // The colour a pixel of the raster shows, as the DAC entry's three components.
  uint32_t Rgb(int x, int y) const {
    const uint8_t i = pixels[size_t(y) * width + x];
    return uint32_t(dac[i * 3] << 16 | dac[i * 3 + 1] << 8 | dac[i * 3 + 2]);
  }
  // Screen pixel (x, y) of a 320x200 mode (the raster shows row y on lines 2y, 2y + 1).
  uint8_t Pixel(int x, int y) const { return pixels[size_t(2 * y) * width + x]; }
};

// A headless PC, current for the test's lifetime, with the graphics kit started.
class TestPc {
 public:
  explicit TestPc(size_t heapBytes = kDefaultHeapBytes, bool keepFrames = true);
  HeadlessHost host;
  Pc pc;
  std::vector<CapturedFrame> frames;

  // Screen pixel (x, y) of mode 13h as video memory holds it now.
  uint8_t ScreenPixel(int x, int y) const;
  // The DAC entry's components now.
  uint32_t Dac(int index) const;
  // Lets virtual time pass.
  void Advance(int64_t ms);

 private:
  PcScope scope_;
};

// The result of running the recorder.
struct RecorderRun {
  int exitCode;
  std::string out, err;
};

// Runs voranthe-record from the build directory (or the program given) with arguments in
// directory cwd.
RecorderRun RunRecorder(const std::string& args, const std::string& cwd = VORANTHE_BUILD_DIR,
                        const std::string& program = {});
// A file's bytes; empty when it cannot be read.
std::string Slurp(const std::string& path);
// A fresh empty directory for a test.
std::string TempDir(const std::string& name);
// The path of the built recorder and of the composed module.
std::string RecorderPath();
std::string ModulePath();
