// The newest displayed picture on its way from the PC thread to the window's thread, and the
// counts of what became of the frames.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "machine/host.h"
#include "machine/palette.h"

// A picture as the window shows it.
struct SlotPicture {
  std::vector<uint8_t> pixels;  // width x 400 DAC indices
  Palette dac{};                // the DAC, 6-bit components
  int width = 0;                // 0: no picture yet
};

class FrameSlot {
 public:
  // What became of the displayed frames.
  struct Counts {
    uint64_t displayed = 0;  // frames the display showed
    uint64_t changed = 0;    // of them, those whose picture differed from the frame before
    uint64_t lost = 0;       // of those, the ones replaced in the slot before the window took them
  };

  // PC thread: keeps the frame's picture when it differs from the slot's (its raster or its
  // DAC). True when the window's thread is to be woken for it: no wake-up is on its way.
  bool Put(const DisplayFrame& frame);
  // Window's thread: copies the picture into picture when the window has not taken it yet;
  // false when there is nothing new.
  bool Take(SlotPicture& picture);
  // Any thread: copies the newest picture; false before the first.
  bool Newest(SlotPicture& picture) const;
  // Window's thread: the wake-up on its way has been taken in.
  void WakeTaken() { wakePending_.store(false); }
  Counts counts() const;

 private:
  mutable std::mutex mutex_;  // guards what follows, but wakePending_
  SlotPicture picture_;       // the newest picture
  bool fresh_ = false;        // the window has not taken picture_ yet
  Counts counts_;
  // An event to wake the window's thread is on its way (not yet taken in).
  std::atomic<bool> wakePending_{false};
};
