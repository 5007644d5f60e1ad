// The video's sound track: its clock, on a stream pulled as the headless host pulls it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "tools/recorder/video.h"
#include "tests/testing.h"
#include "tests/video_testing.h"

namespace {

// A card's stream as the host pulls it: opened at openNs, floor((t - open) x rate) frames by t.
struct PulledStream {
  AudioFormat format;
  int64_t openNs;
  std::vector<int64_t> clicks;  // sample frames (from the opening) that are loud; the rest is silent
  std::vector<uint8_t> bytes;
  void PullTo(int64_t ns) {
    const int64_t due = (ns - openNs) * format.rate / 1000000000;
    const size_t frameBytes = size_t(format.channels * format.bits / 8);
    const int64_t have = int64_t(bytes.size() / frameBytes);
    for (int64_t i = have; i < due; ++i)
      for (int ch = 0; ch < format.channels; ++ch) {
        const bool loud = std::find(clicks.begin(), clicks.end(), i) != clicks.end();
        if (format.bits == 8) {
          bytes.push_back(loud ? 255 : 128);
        } else {
          const int16_t value = loud ? 30000 : 0;
          bytes.push_back(uint8_t(value & 0xFF));
          bytes.push_back(uint8_t(value >> 8));
        }
      }
  }
};

// The frames of a finished track, left channel.
std::vector<float> Left(SoundTrack& track) {
  std::vector<float> left;
  for (size_t i = 0; i < track.ReadyFrames(); ++i) left.push_back(track.Ready()[i * 2]);
  return left;
}

int64_t Loudest(const std::vector<float>& left, int64_t from, int64_t to) {
  int64_t best = from;
  for (int64_t i = from; i < to && size_t(i) < left.size(); ++i)
    if (std::fabs(left[size_t(i)]) > std::fabs(left[size_t(best)])) best = i;
  return best;
}

TEST(SoundTrackClock, NeverOpenedIsSilenceOfTheWholeLength) {
  SoundTrack track(Pc::RetraceStartNs(1));
  for (int k = 1; k <= 100; ++k) track.Update(false, AudioFormat{}, {}, Pc::RetraceStartNs(k));
  track.Finish(68493);
  ASSERT_EQ(track.ReadyFrames(), 68493u);
  for (size_t i = 0; i < track.ReadyFrames() * 2; ++i) ASSERT_EQ(track.Ready()[i], 0.0f);
}

TEST(SoundTrackClock, ClicksLandAtTheirTimeThroughOpeningsClosingsAndFormats) {
  const int64_t zero = Pc::RetraceStartNs(1);
  struct Case {
    const char* name;
    AudioFormat format;
    int64_t openNs;
  } cases[] = {
      {"44100 Hz stereo 16-bit, opened at 250 ms", {44100, 2, 16}, 250000000},
      {"10280 Hz mono 8-bit, opened at 250 ms", {10280, 1, 8}, 250000000},
      {"48000 Hz stereo 16-bit, opened at 0", {48000, 2, 16}, 0},
      {"22050 Hz stereo 8-bit, opened at 3.3 ms (before the first frame)", {22050, 2, 8}, 3300000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundTrack track(zero);
    // Clicks at 1 s and 2.5 s after the opening; the stream closes at 4 s, and opens again
    // (at 44100 Hz) at 5 s with a click 0.5 s later; the run ends at 7 s.
    PulledStream first{c.format, c.openNs, {c.format.rate, c.format.rate * 5 / 2}, {}};
    PulledStream second{{44100, 2, 16}, 5000000000, {22050}, {}};
    const int64_t closeNs = c.openNs + 4000000000;
    for (uint64_t k = 1; Pc::RetraceStartNs(k) < 7000000000; ++k) {
      const int64_t now = Pc::RetraceStartNs(k);
      if (now < c.openNs) {
        track.Update(false, c.format, {}, now);
      } else if (now < second.openNs) {
        first.PullTo(std::min(now, closeNs));
        track.Update(true, c.format, first.bytes, now);
      } else {
        second.PullTo(now);
        track.Update(true, second.format, second.bytes, now);
      }
    }
    const int64_t end = track.FrameAt(7000000000);
    track.Finish(end);
    ASSERT_EQ(track.Placed(), end);
    const std::vector<float> left = Left(track);
    const int64_t clicks[] = {track.FrameAt(c.openNs + 1000000000), track.FrameAt(c.openNs + 2500000000),
                              track.FrameAt(5500000000)};
    for (const int64_t at : clicks) {
      // Within one sample of the card's rate, plus the resampler's own spread.
      const int64_t found = Loudest(left, at - 2000, at + 2000);
      EXPECT_NEAR(double(found), double(at), 48000.0 / c.format.rate + 2) << "click at " << at;
      EXPECT_GT(std::fabs(left[size_t(found)]), 0.3f);
    }
    // Silence before the opening, between the closing and the second opening, at the end.
    auto quiet = [&](int64_t from, int64_t to) {
      float loudest = 0;
      for (int64_t i = std::max<int64_t>(from, 0); i < to; ++i) loudest = std::max(loudest, std::fabs(left[size_t(i)]));
      return loudest;
    };
    EXPECT_LT(quiet(0, track.FrameAt(c.openNs) - 1), 1e-6f);
    EXPECT_LT(quiet(track.FrameAt(closeNs) + 100, track.FrameAt(5000000000) - 1), 1e-6f);
    EXPECT_LT(quiet(clicks[2] + 2000, end), 1e-3f);
    // Mono plays on both sides alike.
    for (size_t i = 0; i < track.ReadyFrames(); ++i) ASSERT_EQ(track.Ready()[i * 2], track.Ready()[i * 2 + 1]);
  }
}

}  // namespace
