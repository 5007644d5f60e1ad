// Test support: a fresh headless PC made current, its displayed frames, the text screen, scripted
// keys, and running the recorder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "machine/screen.h"
#include "runtime/pc.h"
#include "hosts/headless/headless_host.h"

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

// The 80x25 text screen: a character and an attribute per cell, rows and columns from 1.
struct TextScreen {
  std::vector<uint8_t> cells = std::vector<uint8_t>(kTextCells * 2);

  // The screen as the PC's video memory holds it now.
  static TextScreen Of(const Pc& pc) {
    TextScreen screen;
    for (int i = 0; i < kTextCells; ++i) {
      screen.cells[i * 2] = pc.vga.planes[0][i * 2];
      screen.cells[i * 2 + 1] = pc.vga.planes[1][i * 2];
    }
    return screen;
  }
  // A screen of blanks in one attribute.
  static TextScreen Blank(uint8_t attr) {
    TextScreen screen;
    for (int i = 0; i < kTextCells; ++i) screen.cells[i * 2] = ' ', screen.cells[i * 2 + 1] = attr;
    return screen;
  }
  uint8_t Char(int row, int col) const { return cells[((row - 1) * kTextColumns + col - 1) * 2]; }
  uint8_t Attr(int row, int col) const { return cells[((row - 1) * kTextColumns + col - 1) * 2 + 1]; }
  std::string Text(int row, int col, int length) const {
    std::string out;
    for (int i = 0; i < length; ++i) out += char(Char(row, col + i));
    return out;
  }
  // A whole row without its trailing blanks.
  std::string Line(int row) const {
    std::string out = Text(row, 1, kTextColumns);
    while (!out.empty() && (out.back() == ' ' || out.back() == 0)) out.pop_back();
    return out;
  }
  // Paints text at row, col in attr.
  void Put(int row, int col, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size(); ++i) {
      const size_t at = size_t((row - 1) * kTextColumns + col - 1 + int(i)) * 2;
      cells[at] = uint8_t(text[i]);
      cells[at + 1] = attr;
    }
  }
  // Blanks the rectangle of columns x1..x2, rows y1..y2 in attr.
  void Clear(int x1, int y1, int x2, int y2, uint8_t attr) {
    for (int row = y1; row <= y2; ++row) Put(row, x1, std::string(size_t(x2 - x1 + 1), ' '), attr);
  }
};

// Where two screens first differ, or empty when they are the same.
inline std::string FirstDifference(const TextScreen& actual, const TextScreen& expected) {
  for (int row = 1; row <= kTextRows; ++row)
    for (int col = 1; col <= kTextColumns; ++col)
      if (actual.Char(row, col) != expected.Char(row, col) || actual.Attr(row, col) != expected.Attr(row, col)) {
        char text[160];
        std::snprintf(text, sizeof text, "row %d col %d: char %02X attr %02X, expected char %02X attr %02X", row, col,
                      actual.Char(row, col), actual.Attr(row, col), expected.Char(row, col), expected.Attr(row, col));
        return text;
      }
  return {};
}

// Gives the host the keys of the recorder's --keys notation, one every 250 ms.
inline void TypeKeys(HeadlessHost& host, const std::string& keys) {
  std::vector<HeadlessHost::ScriptedKey> scripted;
  std::string error;
  ParseKeyScript(keys, scripted, error);
  host.SetKeys(std::move(scripted));
}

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
