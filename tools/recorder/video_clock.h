// The video's clock: which emulated frame each output frame shows, at any frame rate, over a
// span of the demo.
//
// The display's clock: frame k of the run (taken at the start of retrace k + 1) is shown from
// k x 500/35043 s on, with clock time 0 at the first retrace (demo time Pc::RetraceStartNs(1)),
// for the picture and the sound alike. The video holds the span [from, to) of demo time (never
// before clock time 0), and output frame j is at video time j / rate from its start: it shows
// the newest emulated frame begun at or before that moment, as a display refreshing at that
// rate would. At the display's own rate, output frame j is emulated frame j.
#pragma once

#include <cstdint>

#include "tools/recorder/video_settings.h"

class VideoClock {
 public:
  VideoClock(FrameRate rate, int64_t fromNs, int64_t toNs);

  // The demo time of the video's time 0.
  int64_t ZeroNs() const { return zeroNs_; }
  // The demo time of the span's end (INT64_MAX: the run's end).
  int64_t EndNs() const { return endNs_; }
  // The emulated frame that output frame j shows.
  uint64_t SourceOf(int64_t j) const;
  // Whether output frame j lies before the span's end.
  bool InSpan(int64_t j) const;
  // Whether emulated frame k begins at or after the span's end.
  bool PastSpan(uint64_t k) const;
  // The demo time at which the display stops showing emulated frame k (the start of retrace k + 2).
  static int64_t FrameEndNs(uint64_t k);

 private:
  FrameRate rate_;
  int64_t fromClockNs_;  // the span's start on the display's clock
  int64_t zeroNs_;       // demo time of the span's start
  int64_t endNs_;        // demo time of the span's end
};
