// What goes to the PC thread on the SDL host: the user's key presses, the user's wish to end (the
// window closed, Ctrl+C, Escape, a signal), the pause and the seeks; and the pace of the demo's
// clock, which may run only a little ahead of the wall. The window's thread puts in, the PC
// thread takes out.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "machine/host.h"
#include "hosts/common/demo_clock.h"
#include "hosts/common/pacer.h"
#include "hosts/common/seek.h"

class SdlInput : public Pacer {
 public:
  // wake wakes the window's thread (from either thread); holdAudio holds the sound still for a
  // pause (true) and lets it go on (false), on the PC thread; demoNow tells the run's present
  // demo time (PC thread); landed is called on the PC thread when a seek has landed.
  struct Hooks {
    std::function<void()> wake;
    std::function<void(bool)> holdAudio;
    std::function<int64_t()> demoNow;
    std::function<void(int64_t)> landed;
  };
  explicit SdlInput(Hooks hooks) : hooks_(std::move(hooks)) {}

  // SIGINT, SIGTERM and SIGHUP end the program as closing the window does. Call before SDL starts.
  static void InstallSignalHandlers();
  // A signal asked to end since the last call.
  static bool TakeSignal();

  // The demo's time begins now: the window is ready.
  void StartClock();
  const DemoClock& clock() const { return clock_; }
  Seeker& seeker() { return seeker_; }

  // PC thread: the Pacer. Release waits for the wall (cut short by a key, a seek, the wish to
  // end), holds a pause, and throws ProgramExit{255} once the user has asked to end.
  bool Release(int64_t demoNs) override;
  void TakeKeys(std::vector<KeyPress>& keys) override;
  void KeysRanOut() override;

  // Window's thread: a key for the PC; Pause pressed; a seek asked for.
  void PushKey(const KeyPress& key);
  void TogglePause();
  void Seek(SeekTarget target);
  // Either thread: the user asks to end the program.
  void RequestQuit();
  // Milliseconds left of the grace given to a program asked to end; -1 before it was asked.
  int64_t QuitGraceLeftMs() const;

 private:
  // inputMutex_ held by lock: while a pause is asked for, the machine, its clock and its
  // sound stand still; returns when it is to go on or to end.
  void WaitWhilePaused(std::unique_lock<std::mutex>& lock);
  // Throws ProgramExit{255} once, when the user has asked to end (inputMutex_ held).
  void ThrowIfQuitRequested();
  // How long a program that was asked to end may take to get there.
  static constexpr int64_t kQuitGraceNs = 5000000000;

  Hooks hooks_;
  // The demo's time against the wall, and the seek the run pursues.
  DemoClock clock_;
  Seeker seeker_;
  // Key presses on their way to the PC, and the user's wish to end; guarded by inputMutex_.
  std::mutex inputMutex_;
  std::condition_variable inputArrived_;
  std::deque<KeyPress> keys_;
  bool quitRequested_ = false;
  // The ProgramExit for that wish has been thrown (it is thrown only once).
  bool exitThrown_ = false;
  // Pause was pressed (and not again); changed with inputMutex_ held.
  std::atomic<bool> pauseRequested_{false};
  // When the wish was made (steady clock, ns; 0: not yet), to give up on a program that does
  // not stop.
  std::atomic<int64_t> quitAtNs_{0};
};
