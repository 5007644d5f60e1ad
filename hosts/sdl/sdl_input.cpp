// The SDL host's input: keys, seeks and the user's wish to end on their way to the PC thread, the
// pause, and the PC thread's waits for the wall.
#include "hosts/sdl/sdl_input.h"

#include <climits>
#include <csignal>

#include <SDL.h>

#include "machine/program_exit.h"
#include "hosts/sdl/sdl_clock.h"
#include "platform/platform.h"

namespace {

// Set by SIGINT, SIGTERM and SIGHUP; either thread turns it into a quit request.
volatile std::sig_atomic_t signalled = 0;

void OnSignal(int) { signalled = 1; }

}  // namespace

void SdlInput::InstallSignalHandlers() {
  // SDL's own handlers would turn these into a quit event only while its events are pumped;
  // ours work from the first moment. A hang-up (the terminal closed) ends the program as a
  // request to terminate does, with its final screen.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  platform::OnInterrupt(OnSignal, true);
}

bool SdlInput::TakeSignal() {
  if (!signalled) return false;
  signalled = 0;
  return true;
}

void SdlInput::StartClock() { clock_.Anchor(0, WallNs()); }

bool SdlInput::Release(int64_t demoNs) {
  // The run may compute up to kDemoLeadNs ahead of the wall; it waits for the wall in one sleep
  // to that moment, which keys, a seek, the user's wish to end and a signal cut short. The PC
  // asks at every retrace, so a signal is taken within one refresh.
  for (;;) {
    if (TakeSignal()) RequestQuit();
    std::unique_lock<std::mutex> lock(inputMutex_);
    WaitWhilePaused(lock);
    ThrowIfQuitRequested();
    lock.unlock();
    if (seeker_.Seeking(hooks_.demoNow())) return true;
    const int64_t landing = seeker_.TakeLanding();
    if (landing >= 0) {
      // The seek has landed: from here the run goes on at the wall's pace.
      clock_.Anchor(landing, WallNs());
      hooks_.landed(landing);
    }
    lock.lock();
    if (!keys_.empty()) return false;
    const int64_t release = clock_.DueAt(demoNs) - kDemoLeadNs;
    const int64_t now = WallNs();
    if (now >= release) return true;
    inputArrived_.wait_for(lock, std::chrono::nanoseconds(release - now));
  }
}

void SdlInput::TakeKeys(std::vector<KeyPress>& keys) {
  if (TakeSignal()) RequestQuit();
  std::lock_guard<std::mutex> lock(inputMutex_);
  keys.insert(keys.end(), keys_.begin(), keys_.end());
  keys_.clear();
  ThrowIfQuitRequested();
}

void SdlInput::KeysRanOut() {
  // A seek that the run cannot get to without a key (the setup screen waits for the user's
  // choice): it lands where the run is, which waits for the user.
  seeker_.Cancel(hooks_.demoNow());
}

void SdlInput::Seek(SeekTarget target) {
  seeker_.Request(std::move(target));
  inputArrived_.notify_all();
}

void SdlInput::ThrowIfQuitRequested() {
  if (quitRequested_ && !exitThrown_) {
    exitThrown_ = true;
    throw ProgramExit{255};
  }
}

void SdlInput::RequestQuit() {
  {
    std::lock_guard<std::mutex> lock(inputMutex_);
    if (quitRequested_) return;
    quitRequested_ = true;
  }
  quitAtNs_.store(WallNs());
  inputArrived_.notify_all();
  hooks_.wake();
}

int64_t SdlInput::QuitGraceLeftMs() const {
  const int64_t at = quitAtNs_.load();
  if (at == 0) return -1;
  const int64_t left = at + kQuitGraceNs - WallNs();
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
  clock_.Pause(WallNs());
  hooks_.holdAudio(true);
  while (pauseRequested_.load() && !quitRequested_) inputArrived_.wait(lock);
  clock_.Resume(WallNs());
  hooks_.holdAudio(false);
}
