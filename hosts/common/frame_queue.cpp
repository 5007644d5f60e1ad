// The frames on their way from the run to the screen, each shown when its demo time is due.
#include "hosts/common/frame_queue.h"

#include <climits>
#include <utility>

// Called when from is dropped unshown, with mutex_ held. A raster that to lacks moves over; if to
// has its own, from's buffer goes to spare_ for reuse.
void FrameQueue::CarryRaster(QueuedFrame& from, QueuedFrame& to) {
  if (to.pixels.empty() && !from.pixels.empty()) {
    to.pixels.swap(from.pixels);
    to.record.changed = true;
  } else if (!from.pixels.empty()) {
    spare_.push_back(std::move(from.pixels));
  }
  // The flag compares a frame with the one before it. Once from is gone, to must take over its
  // change: if A changed and B did not, dropping A leaves B changed.
  if (from.record.changed) to.record.changed = true;
}

void FrameQueue::Push(const DisplayFrame& frame, std::string hash) {
  std::lock_guard<std::mutex> lock(mutex_);
  QueuedFrame queued;
  queued.record.number = frame.number;
  queued.record.timeNs = frame.timeNs;
  queued.record.changed = frame.rasterChanged;
  queued.record.hash = std::move(hash);
  queued.width = frame.width;
  queued.textMode = frame.textMode;
  if (frame.rasterChanged || needRaster_) {
    if (!spare_.empty()) {
      queued.pixels = std::move(spare_.back());
      spare_.pop_back();
    }
    queued.pixels.assign(frame.pixels, frame.pixels + size_t(frame.width) * size_t(frame.height));
    needRaster_ = false;
  }
  queued.dac.assign(frame.dac, frame.dac + 768);
  // A palette change over a still raster marks the frame changed while its pixels stay empty.
  if (queued.dac != lastDac_) queued.record.changed = true;
  lastDac_ = queued.dac;
  if (waiting_.size() >= capacity_) {
    // The oldest gives way; its raster lives on in the next.
    QueuedFrame oldest = std::move(waiting_.front());
    waiting_.pop_front();
    // With a capacity of 1 nothing is left waiting, so the raster passes to the frame being
    // pushed.
    CarryRaster(oldest, waiting_.empty() ? queued : waiting_.front());
    overflow_.push_back(std::move(oldest.record));
  }
  waiting_.push_back(std::move(queued));
}

// With frames at 10, 20 and 30 waiting and demoNs 25, 10 goes to replaced, 20 is handed out and 30
// stays.
bool FrameQueue::TakeDue(int64_t demoNs, QueuedFrame& frame, std::vector<FrameRecord>& replaced) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (waiting_.empty() || waiting_.front().record.timeNs > demoNs) return false;
  while (waiting_.size() > 1 && waiting_[1].record.timeNs <= demoNs) {
    QueuedFrame older = std::move(waiting_.front());
    waiting_.pop_front();
    CarryRaster(older, waiting_.front());
    replaced.push_back(std::move(older.record));
  }
  // The caller's previous buffer is recycled before the move overwrites it.
  if (!frame.pixels.empty()) spare_.push_back(std::move(frame.pixels));
  frame = std::move(waiting_.front());
  waiting_.pop_front();
  return true;
}

int64_t FrameQueue::NextDueNs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_.empty() ? INT64_MAX : waiting_.front().record.timeNs;
}

void FrameQueue::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (QueuedFrame& f : waiting_)
    if (!f.pixels.empty()) spare_.push_back(std::move(f.pixels));
  waiting_.clear();
  // The dropped frames may have held the raster that a later unchanged frame relies on, so the
  // next push must copy its own.
  needRaster_ = true;
}

std::vector<FrameRecord> FrameQueue::TakeOverflow() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(overflow_, {});
}

bool DueFrame::Take(FrameQueue& queue, int64_t demoNs, std::vector<FrameRecord>& passed) {
  const bool due = queue.TakeDue(demoNs, due_, passed);
  // Overflow records are collected even when no frame is due, and follow TakeDue's in passed
  // although their frames were pushed earlier.
  for (FrameRecord& record : queue.TakeOverflow()) passed.push_back(std::move(record));
  // An empty raster leaves the kept one in place. After a swap, due_ holds the old buffer, which
  // the next TakeDue recycles.
  if (due && !due_.pixels.empty()) raster_.swap(due_.pixels);
  return due;
}

// The pixel and DAC pointers borrow this object's buffers; textCells is not filled in.
DisplayFrame DueFrame::Frame() const {
  DisplayFrame frame;
  frame.number = due_.record.number;
  frame.timeNs = due_.record.timeNs;
  frame.width = due_.width;
  frame.height = kRasterLines;
  frame.pixels = raster_.data();
  frame.dac = due_.dac.data();
  frame.textMode = due_.textMode;
  frame.rasterChanged = due_.record.changed;
  return frame;
}
