// What goes to the PC thread on the SDL host: the key presses (the user's and a script's), the
// user's wish to end (the window closed, Ctrl+C, Escape, a signal) and the pause, with the clock
// that stands still in it. The window's thread puts in, the PC thread takes out.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "hosts/common/keyscript.h"
#include "hosts/sdl/sdl_clock.h"
#include "machine/host.h"

class Machine;

class SdlInput {
 public:
  // wake wakes the window's thread (from either thread); holdAudio holds the sound still for a
  // pause (true) and lets it go on (false), on the PC thread.
  SdlInput(std::function<void()> wake, std::function<void(bool)> holdAudio)
      : wake_(std::move(wake)), holdAudio_(std::move(holdAudio)) {}

  // SIGINT, SIGTERM and SIGHUP end the program as closing the window does. Call before SDL starts.
  static void InstallSignalHandlers();
  // A signal asked to end since the last call.
  static bool TakeSignal();

  // Keys typed at their times on the clock, besides the user's (before the program runs).
  void SetKeyScript(std::vector<ScriptedKey> keys) { script_.Set(std::move(keys)); }
  // The clock's zero is now: the window is ready.
  void StartClock() { clock_.Start(); }
  double StartTimeOfDay() const { return clock_.StartTimeOfDay(); }

  // PC thread: the Host interface's clock and input.
  int64_t NowNs() const { return clock_.NowNs(); }
  // One sleep to the deadline; keys, the user's wish to end and a signal cut it short, and a
  // pause holds it (throws ProgramExit{255} once the user has asked to end).
  void SleepUntil(int64_t ns);
  int64_t NextInputNs();
  // Types the script's due keys and then the user's; throws ProgramExit{255} once asked to end.
  void PollInput(Machine& machine);

  // Window's thread: a key for the PC; Pause pressed.
  void PushKey(const KeyPress& key);
  void TogglePause();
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

  // Wakes the window's thread; holds the sound for a pause.
  std::function<void()> wake_;
  std::function<void(bool)> holdAudio_;
  // The PC's clock (PC thread only, but for its start).
  SdlClock clock_;
  // Key presses on their way to the PC, and the user's wish to end; guarded by inputMutex_,
  // with inputArrived_ told of each change.
  std::mutex inputMutex_;
  std::condition_variable inputArrived_;
  std::deque<KeyPress> keys_;
  bool quitRequested_ = false;
  // The ProgramExit for that wish has been thrown (it is thrown only once).
  bool exitThrown_ = false;
  // Pause was pressed (and not again); changed with inputMutex_ held.
  std::atomic<bool> pauseRequested_{false};
  // The key script (PC thread only).
  KeyScriptPump script_;
  // When the wish was made (steady clock, ns; 0: not yet), to give up on a program that does
  // not stop.
  std::atomic<int64_t> quitAtNs_{0};
};
