// The frame each refresh of a display shows, against simulated displays of several rates: the
// newest complete frame, in order, with the frames never shown spread evenly; and the mode of
// presenting that auto chooses.
#include "hosts/common/frame_choice.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine/machine.h"

namespace {

using frame_choice::FrameChooser;
using frame_choice::FramesCompleteBy;
using frame_choice::PresentMode;

// A simulated display: refresh k (from 1) at phaseNs + k / rate seconds, rate = hz / per Hz,
// except the refreshes it skips (every skipEvery-th, counting from skipFrom; 0: none).
struct Display {
  const char* name;
  int64_t hz, per;
  int64_t phaseNs = 0;
  int skipEvery = 0, skipFrom = 0;

  bool Skips(int64_t k) const { return skipEvery > 0 && k >= skipFrom && (k - skipFrom) % skipEvery == 0; }
  int64_t RefreshNs(int64_t k) const { return phaseNs + int64_t(static_cast<__int128>(k) * per * 1000000000 / hz); }
};

// What a display showed over some seconds: the frame of each refresh it made, with its time.
struct Showing {
  std::vector<int64_t> times, frames;
  FrameChooser chooser;
};

Showing Show(const Display& display, int seconds) {
  Showing run;
  for (int64_t k = 1; display.RefreshNs(k) <= int64_t(seconds) * 1000000000; ++k) {
    if (display.Skips(k)) continue;
    const int64_t t = display.RefreshNs(k);
    run.times.push_back(t);
    run.frames.push_back(run.chooser.Refresh(FramesCompleteBy(t) - 1));
  }
  return run;
}

// The frames after the first shown and before the last that no refresh showed.
std::vector<int64_t> NeverShown(const Showing& run) {
  std::vector<int64_t> missed;
  for (size_t i = 1; i < run.frames.size(); ++i)
    for (int64_t f = run.frames[i - 1] + 1; f < run.frames[i]; ++f) missed.push_back(f);
  return missed;
}

TEST(FrameClock, AgreesWithTheEmulatedDisplaysRetraces) {
  // Frame n is complete when retrace n + 1 begins; also after days, past 64-bit products.
  for (int64_t n : {int64_t(0), int64_t(1), int64_t(6), int64_t(70), int64_t(35042), int64_t(35043), int64_t(123456789),
                    int64_t(70086) * 3600 * 24 * 10}) {
    const int64_t start = Machine::RetraceStartNs(uint64_t(n + 1));
    EXPECT_EQ(frame_choice::FrameCompleteNs(n), start) << n;
    EXPECT_EQ(FramesCompleteBy(start), n + 1) << n;
    EXPECT_EQ(FramesCompleteBy(start - 1), n) << n;
  }
  EXPECT_EQ(FramesCompleteBy(0), 0);
  EXPECT_EQ(FramesCompleteBy(-5), 0);
  EXPECT_EQ(FramesCompleteBy(1000000000), 70);  // 70.086 frames in a second
  EXPECT_EQ(FramesCompleteBy(500000000000), 35043);
}

TEST(FrameChoice, ASixtyHertzDisplayPassesOverOneFrameInSeven) {
  // Refresh k at k/60 s: frames complete floor(k * 35043 / 30000); frames 5 and 12 never shown.
  const Showing run = Show({"60 Hz", 60, 1}, 1);
  const std::vector<int64_t> first(run.frames.begin(), run.frames.begin() + 12);
  EXPECT_EQ(first, (std::vector<int64_t>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 13}));
}

TEST(FrameChoice, EachRefreshShowsTheNewestCompleteFrameInOrder) {
  struct Case {
    Display display;
    // Over 10 s: the frames never shown and, between two of them, how many frames there are
    // (the gap's fewest and most; 0 0 with none never shown); refreshes that repeat a frame.
    int neverShownLeast, neverShownMost, gapLeast, gapMost;
    int repeatsLeast, repeatsMost;
  };
  const Case cases[] = {
      // 10.086 frames a second are never shown, one in 6.95: every sixth or seventh.
      {{"60 Hz", 60, 1}, 100, 101, 6, 7, 0, 0},
      {{"60 Hz, late", 60, 1, 7777777}, 100, 101, 6, 7, 0, 0},
      // 60000/1001 Hz: 10.146 a second, one in 6.91.
      {{"59.94 Hz", 60000, 1001}, 101, 102, 6, 7, 0, 0},
      // Faster displays show every frame; some refreshes show a frame again, spread as evenly.
      {{"75 Hz", 75, 1}, 0, 0, 0, 0, 49, 50},
      {{"120 Hz", 120, 1}, 0, 0, 0, 0, 499, 500},
      {{"144 Hz", 144, 1}, 0, 0, 0, 0, 738, 739},
  };
  for (const Case& c : cases) {
    const Showing run = Show(c.display, 10);
    SCOPED_TRACE(c.display.name);
    for (size_t i = 0; i < run.frames.size(); ++i) {
      ASSERT_EQ(run.frames[i], FramesCompleteBy(run.times[i]) - 1) << "refresh " << i;
      if (i > 0) {
        ASSERT_GE(run.frames[i], run.frames[i - 1]) << "refresh " << i;
      }
    }
    const std::vector<int64_t> missed = NeverShown(run);
    EXPECT_GE(int(missed.size()), c.neverShownLeast);
    EXPECT_LE(int(missed.size()), c.neverShownMost);
    EXPECT_EQ(run.chooser.FramesNeverShown(), missed.size());
    for (size_t i = 1; i < missed.size(); ++i) {
      EXPECT_GE(missed[i] - missed[i - 1], c.gapLeast) << "after frame " << missed[i - 1];
      EXPECT_LE(missed[i] - missed[i - 1], c.gapMost) << "after frame " << missed[i - 1];
    }
    EXPECT_GE(int(run.chooser.Repeats()), c.repeatsLeast);
    EXPECT_LE(int(run.chooser.Repeats()), c.repeatsMost);
    EXPECT_EQ(run.chooser.Refreshes(), run.frames.size());
    // The refreshes before the first frame was complete show nothing.
    const size_t blank = size_t(std::count(run.frames.begin(), run.frames.end(), -1));
    EXPECT_EQ(run.chooser.FramesShown() + run.chooser.Repeats() + blank, run.frames.size());
  }
}

TEST(FrameChoice, ADisplayThatSkipsRefreshesShowsTheSameFramesAtTheOthers) {
  // A 60 Hz display that misses every 50th refresh from the 25th (a busy compositor): the frames
  // of the refreshes it made are those of the full display, so nothing goes out of order, and it
  // passes over the frames of the missed refreshes too, two in a row where a drop was due.
  const Display full = {"60 Hz", 60, 1};
  Display skipping = full;
  skipping.skipEvery = 50;
  skipping.skipFrom = 25;
  const Showing all = Show(full, 10), some = Show(skipping, 10);
  ASSERT_EQ(some.frames.size(), all.frames.size() - 12);
  std::vector<int64_t> kept;
  for (size_t i = 0; i < all.frames.size(); ++i)
    if (!skipping.Skips(int64_t(i) + 1)) kept.push_back(all.frames[i]);
  EXPECT_EQ(some.frames, kept);
  EXPECT_EQ(some.chooser.Repeats(), 0u);
  // Each missed refresh's frame is never shown, and it never stands next to a drop by more than one.
  const std::vector<int64_t> missed = NeverShown(some);
  EXPECT_EQ(missed.size(), NeverShown(all).size() + 12);
  for (size_t i = 2; i < missed.size(); ++i) EXPECT_GT(missed[i] - missed[i - 2], 2) << missed[i];
}

TEST(FrameChooser, NeverStepsBackAndCountsWhatItPassedOver) {
  FrameChooser chooser;
  struct Step {
    int64_t newest, shown;
  };
  // None yet; the first frames; a clock read late (3 after 5) keeps 5; a jump past 6 and 7.
  const Step steps[] = {{-1, -1}, {1, 1}, {1, 1}, {5, 5}, {3, 5}, {8, 8}};
  for (const Step& s : steps) EXPECT_EQ(chooser.Refresh(s.newest), s.shown) << s.newest;
  EXPECT_EQ(chooser.Refreshes(), 6u);
  EXPECT_EQ(chooser.FramesShown(), 3u);
  EXPECT_EQ(chooser.Repeats(), 2u);
  EXPECT_EQ(chooser.FramesNeverShown(), 6u);  // 0 before the first refresh, 2 to 4, 6 and 7
}

TEST(PresentMode, AutoFollowsTheDisplayOnlyBelowTheEmulatedRateWithVsync) {
  struct Case {
    PresentMode asked;
    int refreshHz;
    bool vsync;
    PresentMode runs;
  };
  const Case cases[] = {
      {PresentMode::kAuto, 60, true, PresentMode::kDisplay},
      {PresentMode::kAuto, 69, true, PresentMode::kDisplay},
      {PresentMode::kAuto, 70, true, PresentMode::kEmulated},
      {PresentMode::kAuto, 144, true, PresentMode::kEmulated},
      {PresentMode::kAuto, 60, false, PresentMode::kEmulated},  // no vsync to follow
      {PresentMode::kAuto, 0, true, PresentMode::kEmulated},    // a rate not known
      {PresentMode::kDisplay, 144, true, PresentMode::kDisplay},
      {PresentMode::kDisplay, 60, false, PresentMode::kEmulated},
      {PresentMode::kEmulated, 60, true, PresentMode::kEmulated},
  };
  for (const Case& c : cases)
    EXPECT_EQ(frame_choice::ResolvePresentMode(c.asked, c.refreshHz, c.vsync), c.runs)
        << frame_choice::PresentModeName(c.asked) << " at " << c.refreshHz << " Hz, vsync " << c.vsync;
}

TEST(PresentMode, NamesReadBackAndOthersAreRefused) {
  for (PresentMode mode : {PresentMode::kAuto, PresentMode::kEmulated, PresentMode::kDisplay}) {
    PresentMode read = PresentMode::kAuto;
    EXPECT_TRUE(frame_choice::ParsePresentMode(frame_choice::PresentModeName(mode), read));
    EXPECT_EQ(read, mode);
  }
  PresentMode read = PresentMode::kDisplay;
  for (const char* text : {"", "Auto", "vsync", "display "}) EXPECT_FALSE(frame_choice::ParsePresentMode(text, read));
  EXPECT_EQ(read, PresentMode::kDisplay);
}

}  // namespace
