// The web host: the program in a browser page, with the page's canvas, keys, Web Audio and clock.
//
// The program runs on the page's own thread. Its waits give the thread back to the browser
// (emscripten_sleep, through Asyncify), so the page draws, takes keys and plays sound in between;
// nothing here waits by spinning. The page's half (web/voranthe-page.js, the object VorantheWeb)
// owns the canvas, queues the keys and plays what this half hands it.
//
// The page's own keys, as the window's: Pause (P and space once the scenes run, the pause control,
// a hidden tab) stops the program, its clock and its sound until it is pressed again (the program
// waits on a promise meanwhile, so the page sleeps too); Ctrl+C, the end control and, once the
// scenes run, Escape end the program at once (exit code 255).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/host.h"
#include "machine/palette.h"

// A key press as the page queues it, decoded: packed is what VorantheWeb.nextKey() returns.
//   bit 26: a tap on the text screen (see MenuKeyAt, not decoded here);  bit 25: Ctrl+Break;
//   bit 24: bits 8..23 are a Unicode code point still to be turned into a code-page-437 character
//   (else they are the character itself);  bits 0..7: the PC scan code.
// False when the key gives nothing the PC can take (a character outside code page 437).
bool DecodePageKey(uint32_t packed, KeyPress& key);

// The key of the numbered choice ("1. ...") on the text screen's row nearest to column, as a tap
// on that line of a menu gives it; false when the screen is no text screen or the row holds none.
// A tap is packed as bit 26, the row in bits 8..15 and the column in bits 0..7.
bool MenuKeyAt(const Machine& machine, int row, int column, KeyPress& key);

class WebHost : public Host {
 public:
  WebHost();

  int64_t NowNs() override;
  void SleepUntil(int64_t ns) override;
  int64_t NextInputNs() override;
  void PollInput(Machine& machine) override;
  void FrameDisplayed(const DisplayFrame& frame) override;
  // The page shows which procedure runs (and the browser test waits on it).
  void SceneStarted(std::string_view name, int64_t ns) override;
  // The setup screen is over: Escape is the page's key from then on.
  void SetupEnded() override;
  double StartTimeOfDay() override { return startTimeOfDay_; }
  bool HasAudioOutput() override { return audioAvailable_; }
  bool OpenAudio(const AudioFormat& format, AudioSource* source) override;
  void CloseAudio() override;
  // The stream is rendered on this thread, in the waits: held off while the program holds it.
  void LockAudio() override { ++audioLocks_; }
  void UnlockAudio() override { --audioLocks_; }

 private:
  // While the page is paused the program stands still here, its clock with it.
  void WaitWhilePaused();
  // Throws ProgramExit{255} once, when the user has asked the page to end the program.
  void ThrowIfEndRequested();

  // Shows the frame on the canvas.
  void Present(const DisplayFrame& frame);
  // Renders the card's stream up to the clock plus the page's lead and hands it to the page.
  void PullAudio();

  // The page's clock since program start (ns), the pauses left out.
  int64_t WallNs() const;

  // The page's clock (ms) at program start, and local seconds since midnight then.
  double startMs_ = 0;
  double startTimeOfDay_ = 0;
  // How far the program's clock is behind the page's (ns). The browser's timers wake late by a
  // millisecond or more, and showing a picture takes the page's time too: the program sees
  // neither (its waits end on time, as a retrace of 64 us must be seen on time), and the host
  // gives the lag back over the following waits. Slightly negative when short waits are
  // passed at once instead of slept.
  int64_t lagNs_ = 0;
  // How long the program has stood still in pauses (ns).
  int64_t pausedNs_ = 0;
  // The ProgramExit for the user's wish to end has been thrown (it is thrown only once).
  bool exitThrown_ = false;

  // The picture on the canvas: its width and DAC, and the frame in RGBA for the canvas.
  int shownWidth_ = 0;
  Palette shownDac_{};
  std::array<uint32_t, 256> colours_{};
  std::vector<uint32_t> rgba_;

  // The sound output: the page can play sound; the open stream, its format and what was pulled.
  bool audioAvailable_ = false;
  AudioSource* source_ = nullptr;
  AudioFormat format_;
  int64_t openedAtNs_ = 0;
  uint64_t framesPulled_ = 0;
  int audioLocks_ = 0;  // LockAudio calls not yet undone
  std::vector<uint8_t> audioBytes_;
};
