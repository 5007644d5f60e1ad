// The frame each refresh shows, and the mode of presenting: the rules of frame_choice.h.
#include "hosts/common/frame_choice.h"

#include <iterator>

namespace frame_choice {

namespace {

// Nanoseconds in the emulated rate's seconds: a frame lasts kPeriodNs / kEmulatedFrames ns.
constexpr int64_t kPeriodNs = kEmulatedSeconds * 1000000000LL;

// The names of the modes, in the order of PresentMode.
constexpr const char* kModeNames[] = {"auto", "emulated", "display"};

}  // namespace

int64_t FramesCompleteBy(int64_t ns) {
  if (ns <= 0) return 0;
  // 128 bits: ns * 35043 passes 63 bits after 73 hours.
  return int64_t(static_cast<__int128>(ns) * kEmulatedFrames / kPeriodNs);
}

int64_t FrameCompleteNs(int64_t n) {
  return int64_t((static_cast<__int128>(n + 1) * kPeriodNs + kEmulatedFrames - 1) / kEmulatedFrames);
}

const char* PresentModeName(PresentMode mode) { return kModeNames[int(mode)]; }

bool ParsePresentMode(const std::string& text, PresentMode& mode) {
  for (int i = 0; i < int(std::size(kModeNames)); ++i)
    if (text == kModeNames[i]) {
      mode = PresentMode(i);
      return true;
    }
  return false;
}

PresentMode ResolvePresentMode(PresentMode asked, int refreshHz, bool vsync) {
  if (asked == PresentMode::kEmulated || !vsync) return PresentMode::kEmulated;
  if (asked == PresentMode::kDisplay) return PresentMode::kDisplay;
  return refreshHz > 0 && refreshHz < kEmulatedRateHz ? PresentMode::kDisplay : PresentMode::kEmulated;
}

int64_t FrameChooser::Refresh(int64_t newest) {
  ++refreshes_;
  if (newest <= last_) {
    // Nothing newer complete (or a clock that stepped back): the same frame again.
    if (last_ >= 0) ++repeats_;
    return last_;
  }
  neverShown_ += uint64_t(newest - last_ - 1);
  ++shown_;
  last_ = newest;
  return last_;
}

}  // namespace frame_choice
