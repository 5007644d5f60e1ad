// The displayed frames between the run that computes them (ahead of the wall) and the window or
// page that shows each when its demo time is due.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "machine/host.h"
#include "machine/scanout.h"

// What is known of a frame besides its picture: for the frame log and the counts.
struct FrameRecord {
  uint64_t number = 0;
  int64_t timeNs = 0;    // demo time at which the display took it
  bool changed = false;  // its picture differs from the frame before's
  std::string hash;      // its fingerprint line, when the front end keeps a log
};

// A frame waiting to be shown: its record and its picture.
struct QueuedFrame {
  FrameRecord record;
  int width = 0;
  bool textMode = false;
  // width x 400 DAC indices; empty when the raster is the frame before's.
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> dac;  // 768 six-bit components
};

class FrameQueue {
 public:
  // At most this many frames wait; a run that gets further ahead replaces the oldest.
  explicit FrameQueue(size_t capacity = 8) : capacity_(capacity) {}
  // Run: a displayed frame and its fingerprint line (or empty).
  void Push(const DisplayFrame& frame, std::string hash);
  // Output: the newest frame whose time is at or before demoNs into frame (its pixels empty
  // when the raster is the one taken before), and the records of the frames before it that
  // were never taken into replaced. False when none is due.
  bool TakeDue(int64_t demoNs, QueuedFrame& frame, std::vector<FrameRecord>& replaced);
  // The demo time of the oldest waiting frame, or INT64_MAX.
  int64_t NextDueNs() const;
  // Forgets every waiting frame (a seek); the next frame taken carries its whole picture.
  void Clear();
  // Records of frames pushed out unshown because the queue was full (since the last call).
  std::vector<FrameRecord> TakeOverflow();

 private:
  // Moves the waiting frames' raster into the next one when it has none of its own.
  void CarryRaster(QueuedFrame& from, QueuedFrame& to);

  const size_t capacity_;
  mutable std::mutex mutex_;
  std::deque<QueuedFrame> waiting_;
  std::vector<FrameRecord> overflow_;
  // Spare buffers, so that a steady run allocates nothing.
  std::vector<std::vector<uint8_t>> spare_;
  // The DAC of the frame pushed last, to tell a palette change.
  std::vector<uint8_t> lastDac_;
  // The next frame pushed carries its raster even if unchanged (after Clear).
  bool needRaster_ = true;
};

// The frame an output shows: the newest due frame taken from a queue, with the raster of the
// frame before kept for those that carry none of their own.
class DueFrame {
 public:
  // Takes the newest frame due at demoNs; the records of the frames passed over (replaced by
  // it, or pushed out of the full queue) go to passed. False when none is due.
  bool Take(FrameQueue& queue, int64_t demoNs, std::vector<FrameRecord>& passed);
  // The frame taken last, as the display gave it (valid until the next Take).
  DisplayFrame Frame() const;
  const FrameRecord& record() const { return due_.record; }

 private:
  QueuedFrame due_;
  // The raster shown: the last one a taken frame carried.
  std::vector<uint8_t> raster_;
};
