// The run-time's random numbers: the generator's formula, pinned to values worked out from it by
// hand, and the seed taken from the clock.
#include "runtime/random.h"

#include <gtest/gtest.h>

#include "tests/testing.h"

namespace {

// The formula: seed := seed * 134775813 + 1 (mod 2^32), then Random(n) = (seed * n) div 2^32.
// The headless host's day starts at 12:00:00, so Randomize at its start seeds 4320000 (the time
// of day in hundredths of a second).
struct Draw {
  uint16_t n;
  uint16_t expected;
};

TEST(Random, DrawsFollowTheFormulaFromTheClocksSeed) {
  TestPc t;
  Randomize();
  const Draw draws[] = {
      {320, 108},      // seed 1450546945
      {200, 14},       // seed 305166086
      {2, 0},          // seed 1082223391
      {100, 30},       // seed 1320883100
      {900, 438},      // seed 2091110925
      {65535, 57320},  // seed 3756641858: the widest range
      {1, 0},          // seed 1878724427: one value only
      {0, 0},          // seed 1981937784: an empty range gives 0, and the seed still moves on
  };
  for (const Draw& d : draws) EXPECT_EQ(Random(d.n), d.expected) << "Random(" << d.n << ")";
}

TEST(Random, TheSeedIsTheTimeOfDayInHundredthsOfASecond) {
  TestPc t;
  t.Advance(1234);  // 12:00:01.234, seed 4320123: the thousandths are dropped
  Randomize();
  EXPECT_EQ(Random(1000), 197);
  EXPECT_EQ(Random(1000), 120);
  EXPECT_EQ(Random(1000), 260);
  // Seeding again at the same moment starts the same sequence again.
  Randomize();
  EXPECT_EQ(Random(1000), 197);
}

}  // namespace
