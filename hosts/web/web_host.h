// The web host: the program in a browser page, with the page's canvas, keys, Web Audio and clock.
//
// The program runs on the page's own thread. Its waits give the thread back to the browser
// (emscripten_sleep, through Asyncify), so the page draws, takes keys and plays sound in between;
// nothing here waits by spinning. The page's half (web/voranthe-page.js, the object VorantheWeb)
// owns the canvas, queues the keys and plays what this half hands it.
//
// The demo runs on the headless host's virtual clock, held to the page's clock by the web Pacer:
// the run computes at most a little ahead, each frame goes on the canvas when its demo time is
// due, and the card's stream goes to the page as it is computed, stamped with its demo time.
//
// The page's own keys, as the window's: Pause (P and space once the scenes run, the pause control,
// a hidden tab) stops the program, its clock and its sound until it is pressed again (the program
// waits on a promise meanwhile, so the page sleeps too); Ctrl+C, the end control and, once the
// scenes run, Escape end the program at once (exit code 255).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host.h"
#include "machine/palette.h"
#include "hosts/common/frame_hash.h"
#include "hosts/common/frame_queue.h"
#include "hosts/common/seek.h"
#include "hosts/headless/headless_host.h"

// A text the page gives the program, or nullopt: "record-keys" (the keys of the deterministic
// mode, ?record&keys=), "keys" (&keys= of a real-time run), "scene" (#scene=), "time" (?time=)
// and "seek" (the next seek asked for: "next", "previous" or a scene's name).
std::optional<std::string> PageText(const char* what);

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

class WebHost : public HeadlessHost {
 public:
  WebHost();

  void PollInput(Machine& machine) override;
  void FrameDisplayed(const DisplayFrame& frame) override;
  // The page shows which procedure runs (and the browser test waits on it).
  void SceneStarted(std::string_view name, int64_t ns) override;
  // The setup screen is over: Escape is the page's key from then on.
  void SetupEnded() override;
  bool OpenAudio(const AudioFormat& format, AudioSource* source) override;
  void CloseAudio() override;
  // The program has returned: the frames still waiting are shown at their moments.
  void ShowRemainingFrames();
  // Asks for a seek (the page's chapters, its keys, #scene=).
  void SeekTo(SeekTarget target);
  // A run starts anew from its beginning (after RestartRun), with the keys typed so far.
  void RestartRun();

 private:
  // The page as the run's Pacer: the run waits for the page's clock (in emscripten_sleep, so
  // the page draws, takes keys and plays sound meanwhile) and shows the frames that fall due.
  class WebPacer : public Pacer {
   public:
    explicit WebPacer(WebHost& host) : host_(host) {}
    bool Release(int64_t demoNs) override;
    void TakeKeys(std::vector<KeyPress>& keys) override;
    void KeysRanOut() override;

   private:
    WebHost& host_;
  };

  // While the page is paused the program stands still here, its clock with it.
  void WaitWhilePaused();
  // Throws ProgramExit{255} once, when the user has asked the page to end the program.
  void ThrowIfEndRequested();
  // Takes the seeks the page asked for.
  void TakeSeekRequests();
  // Shows the newest frame that is due on the page's clock (the ones before it are replaced).
  void ShowDueFrame();
  // Sleeps until the page's clock reaches demo time ns (or a key comes, or ns has passed).
  void SleepToward(int64_t ns);
  // Shows the frame on the canvas.
  void Present(const DisplayFrame& frame);
  // Hands a frame line or a scene line of the frame log to the page.
  void LogFrame(const FrameRecord& record, int64_t shownNs);

  // The page's clock since program start (ns), the pauses left out: the demo time due now.
  int64_t WallNs() const;

  WebPacer webPacer_{*this};
  // The machine the keys go to (a tap on a menu is read off its text screen).
  Machine* machine_ = nullptr;
  // The page's clock (ms) at program start.
  double startMs_ = 0;
  // The page's clock has been set to the demo's at its first picture.
  bool clockAnchored_ = false;
  // How long the program has stood still in pauses (ns).
  int64_t pausedNs_ = 0;
  // The ProgramExit for the user's wish to end has been thrown (it is thrown only once).
  bool exitThrown_ = false;

  // Seeking: the scenes' starts, the seek asked for or run ahead, and when the last one was
  // asked (the page's clock, ms) and when the seek last gave the page a moment.
  Seeker seeker_;
  double seekAskedMs_ = 0;
  double seekBreathMs_ = 0;
  // The frames computed ahead of the page's clock, each shown when its demo time is due.
  FrameQueue queue_;
  // The newest frame taken from the queue.
  DueFrame due_;
  // The frames' fingerprints for the page's frame log, and the scene starts not yet logged.
  framehash::FrameHasher hasher_;
  struct PendingScene {
    std::string name;
    int64_t ns;
  };
  std::vector<PendingScene> scenes_;

  // The picture on the canvas: its width and DAC, and the frame in RGBA for the canvas.
  int shownWidth_ = 0;
  Palette shownDac_{};
  std::array<uint32_t, 256> colours_{};
  std::vector<uint32_t> rgba_;

  // The sound output: the page can play sound, and the open stream's format and start.
  bool audioAvailable_ = false;
  AudioFormat format_;
  int64_t openedAtNs_ = 0;
};
