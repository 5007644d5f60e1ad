// The video's clock: the emulated frame for each output frame, in exact integer arithmetic.
#include "tools/recorder/video_clock.h"

#include <algorithm>

#include "runtime/pc.h"

namespace {

// The display's refresh period as a fraction of a second: 500/35043 s (1000/70086).
constexpr int64_t kPeriodNum = 500, kPeriodDen = 35043;
constexpr int64_t kNsPerSecond = 1000000000;

}  // namespace

VideoClock::VideoClock(FrameRate rate, int64_t fromNs, int64_t toNs) : rate_(rate) {
  const int64_t firstRetrace = Pc::RetraceStartNs(1);
  fromClockNs_ = std::max<int64_t>(0, fromNs - firstRetrace);
  zeroNs_ = firstRetrace + fromClockNs_;
  endNs_ = toNs;
}

uint64_t VideoClock::SourceOf(int64_t j) const {
  // Clock time of output frame j in seconds: from + j x den / num; the frame shown then is
  // floor(that / period) = floor((from x num + j x den x 1e9) x 35043 / (1e9 x num x 500)).
  const __int128 at = static_cast<__int128>(fromClockNs_) * rate_.num +
                      static_cast<__int128>(j) * rate_.den * kNsPerSecond;
  return uint64_t(at * kPeriodDen / (static_cast<__int128>(kNsPerSecond) * rate_.num * kPeriodNum));
}

bool VideoClock::InSpan(int64_t j) const {
  if (endNs_ == INT64_MAX) return true;
  // zero + j x den / num s < end, in ns times num.
  return static_cast<__int128>(zeroNs_) * rate_.num + static_cast<__int128>(j) * rate_.den * kNsPerSecond <
         static_cast<__int128>(endNs_) * rate_.num;
}

bool VideoClock::PastSpan(uint64_t k) const { return endNs_ != INT64_MAX && Pc::RetraceStartNs(k + 1) >= endNs_; }

int64_t VideoClock::FrameEndNs(uint64_t k) { return Pc::RetraceStartNs(k + 2); }
