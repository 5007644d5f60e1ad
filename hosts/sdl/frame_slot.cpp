// The frame slot between the PC thread and the window's.
#include "hosts/sdl/frame_slot.h"

#include <cstring>

bool FrameSlot::Put(const DisplayFrame& frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++counts_.displayed;
  const size_t size = size_t(frame.width) * size_t(frame.height);
  // The picture changed when the raster or the DAC did (a raster written over with the same
  // pixels has not).
  bool changed = frame.width != picture_.width || picture_.pixels.size() != size;
  if (!changed && frame.rasterChanged) changed = std::memcmp(picture_.pixels.data(), frame.pixels, size) != 0;
  if (changed) {
    picture_.pixels.assign(frame.pixels, frame.pixels + size);
    picture_.width = frame.width;
  }
  if (std::memcmp(picture_.dac.data(), frame.dac, picture_.dac.size()) != 0) {
    std::memcpy(picture_.dac.data(), frame.dac, picture_.dac.size());
    changed = true;
  }
  if (!changed) return false;
  ++counts_.changed;
  if (fresh_) ++counts_.lost;
  fresh_ = true;
  return !wakePending_.exchange(true);
}

bool FrameSlot::Take(SlotPicture& picture) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!fresh_ || picture_.width == 0) return false;
  fresh_ = false;
  picture = picture_;
  return true;
}

bool FrameSlot::Newest(SlotPicture& picture) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (picture_.width == 0) return false;
  picture = picture_;
  return true;
}

FrameSlot::Counts FrameSlot::counts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return counts_;
}
