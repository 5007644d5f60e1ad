// The video's clock: which emulated frame each output frame shows, at every rate, over a span.
#include "tools/recorder/video_clock.h"

#include <gtest/gtest.h>

#include "runtime/pc.h"

namespace {

constexpr int64_t kMs = 1000000;

// The display's rule, counted out: emulated frame k is taken at the start of retrace k + 1 and
// shown from then on; at clock time t (s after the first retrace) the newest frame begun is the
// largest k with k x 1000 / 70086 <= t. Here t = fromClock + j x den / num, scaled by num x 70086.
uint64_t Counted(int64_t fromClockNs, const FrameRate& rate, int64_t j) {
  const __int128 t = (static_cast<__int128>(fromClockNs) * rate.num +
                      static_cast<__int128>(j) * rate.den * 1000000000) *
                     70086;
  uint64_t k = 0;
  while (static_cast<__int128>(k + 1) * 1000000000000LL * rate.num <= t) ++k;
  return k;
}

TEST(VideoClock, EachOutputFrameShowsTheNewestEmulatedFrameBegunAtOrBeforeIt) {
  struct Case {
    FrameRate rate;
    int64_t fromNs;
  } cases[] = {
      {kDisplayRate, 0},
      {{60, 1}, 0},
      {{24, 1}, 0},
      {{240, 1}, 0},
      {{50, 1}, 0},
      {{60, 1}, 26500 * kMs},
      {kDisplayRate, 26500 * kMs},
      {{144, 1}, 1234567},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate.num) + "/" + std::to_string(c.rate.den) + " from " + std::to_string(c.fromNs));
    const VideoClock clock(c.rate, c.fromNs, INT64_MAX);
    const int64_t fromClock = std::max<int64_t>(0, c.fromNs - Pc::RetraceStartNs(1));
    EXPECT_EQ(clock.ZeroNs(), Pc::RetraceStartNs(1) + fromClock);
    for (int64_t j = 0; j < 600; ++j)
      ASSERT_EQ(clock.SourceOf(j), Counted(fromClock, c.rate, j)) << "output frame " << j;
  }
  // At the display's own rate from the start, output frame j is emulated frame j, however long.
  const VideoClock native(kDisplayRate, 0, INT64_MAX);
  for (const int64_t j : {int64_t(0), int64_t(1), int64_t(5900), int64_t(1) << 32})
    EXPECT_EQ(native.SourceOf(j), uint64_t(j));
  // 60 per second shows 6 of every 7 emulated frames, none twice in a row: a 60 Hz display.
  const VideoClock sixty({60, 1}, 0, INT64_MAX);
  int repeats = 0, skipped = 0;
  for (int64_t j = 1; j <= 60; ++j) {
    const uint64_t step = sixty.SourceOf(j) - sixty.SourceOf(j - 1);
    repeats += step == 0;
    skipped += step == 2;
  }
  EXPECT_EQ(repeats, 0);
  EXPECT_EQ(skipped, 10);  // 70.086 - 60 frames a second go unseen
}

TEST(VideoClock, TheSpanStartsNoEarlierThanTheFirstRetraceAndEndsBeforeItsEnd) {
  const int64_t first = Pc::RetraceStartNs(1);
  struct Case {
    int64_t from, to;
    int64_t zero;        // demo time of video time 0
    int64_t lastInSpan;  // at 60 fps
  } cases[] = {
      {0, 1000 * kMs, first, 59},  // 1 s less the first retrace: 59/60 < 0.9857 s
      {500 * kMs, 1500 * kMs, 500 * kMs, 59},
      {500 * kMs, 500 * kMs + 1, 500 * kMs, 0},
  };
  for (const Case& c : cases) {
    const VideoClock clock({60, 1}, c.from, c.to);
    EXPECT_EQ(clock.ZeroNs(), c.zero);
    EXPECT_TRUE(clock.InSpan(c.lastInSpan));
    EXPECT_FALSE(clock.InSpan(c.lastInSpan + 1));
    // Emulated frame k begins at the start of retrace k + 1: past the span from the first one
    // at or after its end.
    uint64_t k = 0;
    while (Pc::RetraceStartNs(k + 1) < c.to) ++k;
    EXPECT_FALSE(clock.PastSpan(k - 1));
    EXPECT_TRUE(clock.PastSpan(k));
  }
  EXPECT_FALSE(VideoClock(kDisplayRate, 0, INT64_MAX).PastSpan(uint64_t(1) << 40));
}

}  // namespace
