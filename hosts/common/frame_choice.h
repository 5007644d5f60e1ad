// Which emulated frame the window shows at each of the display's refreshes, and the mode of
// presenting that decides whether it is asked at all: the rules alone, free of any library, so
// that the window follows them and the tests check them against simulated displays.
#pragma once

#include <cstdint>
#include <string>

namespace frame_choice {

// The emulated display's rate, 70.086 Hz, as the fraction 35043/500 of frames per second.
constexpr int64_t kEmulatedFrames = 35043;
constexpr int64_t kEmulatedSeconds = 500;

// The emulated frames complete ns nanoseconds after the PC's clock started: frame n (from 0)
// is complete once retrace n + 1 begins, at (n + 1) * 500/35043 s. 0 before the first.
int64_t FramesCompleteBy(int64_t ns);

// When frame n is complete (ns on the PC's clock): the first moment FramesCompleteBy passes n.
int64_t FrameCompleteNs(int64_t n);

// How the window presents the emulated frames.
enum class PresentMode {
  kAuto,      // one of the two below, chosen by ResolvePresentMode
  kEmulated,  // each frame when it is due, at 70.086 Hz (variable-refresh and fast screens)
  kDisplay,   // vsync on; each refresh shows the newest complete frame
};

// The mode's name as --present and --stats write it ("auto", "emulated", "display").
const char* PresentModeName(PresentMode mode);
// Reads a name of PresentModeName; false when text is none of them.
bool ParsePresentMode(const std::string& text, PresentMode& mode);

// The refresh from which the display shows every emulated frame by itself (Hz).
constexpr int kEmulatedRateHz = 70;

// The mode that runs for asked on a display of refreshHz (0: not known) with or without vsync:
// auto is emulated where the display runs at 70 Hz or more, where its rate is not known or
// where vsync cannot be had, and display elsewhere. display without vsync is emulated too, as
// it has no refreshes to follow; emulated stays.
PresentMode ResolvePresentMode(PresentMode asked, int refreshHz, bool vsync);

// The frame each refresh of the display shows in display mode, and what became of the frames:
// at each refresh the newest complete frame, never one older than the last shown. Main thread
// only; the caller says which frame is newest (from the PC's clock or the frame's number).
class FrameChooser {
 public:
  // The frame for a refresh at which newest is the newest complete frame (-1: none yet):
  // newest, or the frame shown last when newest is older than it (a clock read late must not
  // step back); -1 while there is none.
  int64_t Refresh(int64_t newest);

  // Refreshes asked about so far.
  uint64_t Refreshes() const { return refreshes_; }
  // Refreshes that showed the same frame as the refresh before (no newer one was complete).
  uint64_t Repeats() const { return repeats_; }
  // Frames shown (each counted once).
  uint64_t FramesShown() const { return shown_; }
  // Frames passed over, never shown: complete, but a newer one was complete by the next refresh.
  uint64_t FramesNeverShown() const { return neverShown_; }

 private:
  // The frame the last refresh showed (-1: none yet).
  int64_t last_ = -1;
  uint64_t refreshes_ = 0, repeats_ = 0, shown_ = 0, neverShown_ = 0;
};

}  // namespace frame_choice
