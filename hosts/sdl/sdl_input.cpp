// The SDL host's input: keys and the user's wish to end on their way to the PC thread, the
// pause, and the PC thread's waits on the clock.
#include "hosts/sdl/sdl_input.h"

#include <SDL.h>

#include <climits>
#include <csignal>

#include "machine/machine.h"
#include "machine/program_exit.h"

namespace {

// Set by SIGINT, SIGTERM and SIGHUP; either thread turns it into a quit request.
volatile std::sig_atomic_t signalled = 0;

void OnSignal(int) { signalled = 1; }

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void SdlInput::InstallSignalHandlers() {
  // SDL's own handlers would turn these into a quit event only while its events are pumped;
  // ours work from the first moment. A hang-up (the terminal closed) ends the program as a
  // request to terminate does, with its final screen.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

bool SdlInput::TakeSignal() {
  if (!signalled) return false;
  signalled = 0;
  return true;
}

void SdlInput::SleepUntil(int64_t ns) {
  // One sleep to the deadline (the machine's timer may wake it a little late); keys, the
  // user's wish to end and a signal cut it short. The PC wakes at every retrace, so a signal
  // is taken within one refresh.
  for (;;) {
    if (TakeSignal()) RequestQuit();
    std::unique_lock<std::mutex> lock(inputMutex_);
    WaitWhilePaused(lock);
    ThrowIfQuitRequested();
    const auto deadline = clock_.Deadline(ns);
    if (!keys_.empty() || std::chrono::steady_clock::now() >= deadline) return;
    inputArrived_.wait_until(lock, deadline);
  }
}

void SdlInput::ThrowIfQuitRequested() {
  if (quitRequested_ && !exitThrown_) {
    exitThrown_ = true;
    throw ProgramExit{255};
  }
}

int64_t SdlInput::NextInputNs() {
  std::lock_guard<std::mutex> lock(inputMutex_);
  if (!keys_.empty() || (quitRequested_ && !exitThrown_)) return NowNs();
  return script_.NextNs();
}

void SdlInput::PollInput(Machine& machine) {
  if (TakeSignal()) RequestQuit();
  std::lock_guard<std::mutex> lock(inputMutex_);
  // The script's keys come before the user's of the same moment.
  script_.TypeDue(NowNs(), machine.keyboard);
  while (!keys_.empty()) {
    machine.keyboard.Push(keys_.front());
    keys_.pop_front();
  }
  ThrowIfQuitRequested();
}

void SdlInput::RequestQuit() {
  {
    std::lock_guard<std::mutex> lock(inputMutex_);
    if (quitRequested_) return;
    quitRequested_ = true;
  }
  quitAtNs_.store(SteadyNs());
  inputArrived_.notify_all();
  wake_();
}

int64_t SdlInput::QuitGraceLeftMs() const {
  const int64_t at = quitAtNs_.load();
  if (at == 0) return -1;
  const int64_t left = at + kQuitGraceNs - SteadyNs();
  return left <= 0 ? 0 : left / 1000000 + 1;
}

void SdlInput::PushKey(const KeyPress& key) {
  {
    std::lock_guard<std::mutex> lock(inputMutex_);
    keys_.push_back(key);
  }
  inputArrived_.notify_all();
}

void SdlInput::TogglePause() {
  {
    std::lock_guard<std::mutex> lock(inputMutex_);
    pauseRequested_ = !pauseRequested_.load();
  }
  inputArrived_.notify_all();
}

void SdlInput::WaitWhilePaused(std::unique_lock<std::mutex>& lock) {
  if (!pauseRequested_.load()) return;
  // The machine stops here, its clock and its sound with it; the window goes on showing the
  // last picture.
  const auto pausedAt = std::chrono::steady_clock::now();
  holdAudio_(true);
  while (pauseRequested_.load() && !quitRequested_) inputArrived_.wait(lock);
  clock_.LeaveOut(std::chrono::steady_clock::now() - pausedAt);
  holdAudio_(false);
}
