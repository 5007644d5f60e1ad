// The SDL host's keys: the machine's keys and typed text as PC key presses, on their way to the
// PC thread with the user's wish to end (the window closed, Ctrl+C, a signal).
#include <SDL.h>

#include <climits>
#include <csignal>

#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/pc_keys.h"
#include "machine/cp437.h"
#include "machine/machine.h"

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

void SdlHost::InstallSignalHandlers() {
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

bool SdlHost::TakeSignal() {
  if (!signalled) return false;
  signalled = 0;
  return true;
}

void SdlHost::ThrowIfQuitRequested() {
  if (quitRequested_ && !exitThrown_) {
    exitThrown_ = true;
    throw ProgramExit{255};
  }
}

int64_t SdlHost::NextInputNs() {
  std::lock_guard<std::mutex> lock(inputMutex_);
  if (!keys_.empty() || (quitRequested_ && !exitThrown_)) return NowNs();
  return scriptNext_ < script_.size() ? script_[scriptNext_].atNs : INT64_MAX;
}

void SdlHost::PollInput(Machine& machine) {
  if (TakeSignal()) RequestQuit();
  std::lock_guard<std::mutex> lock(inputMutex_);
  // The script's keys come before the user's of the same moment.
  const int64_t now = NowNs();
  while (scriptNext_ < script_.size() && script_[scriptNext_].atNs <= now)
    machine.keyboard.Push(script_[scriptNext_++].key);
  while (!keys_.empty()) {
    machine.keyboard.Push(keys_.front());
    keys_.pop_front();
  }
  ThrowIfQuitRequested();
}

void SdlHost::RequestQuit() {
  {
    std::lock_guard<std::mutex> lock(inputMutex_);
    if (quitRequested_) return;
    quitRequested_ = true;
  }
  quitAtNs_.store(SteadyNs());
  inputArrived_.notify_all();
  WakeMainThread();
}

int64_t SdlHost::QuitGraceLeftMs() const {
  const int64_t at = quitAtNs_.load();
  if (at == 0) return -1;
  const int64_t left = at + kQuitGraceNs - SteadyNs();
  return left <= 0 ? 0 : left / 1000000 + 1;
}

void SdlHost::PushKey(const KeyPress& key) {
  {
    std::lock_guard<std::mutex> lock(inputMutex_);
    keys_.push_back(key);
  }
  inputArrived_.notify_all();
}

void SdlHost::HandleKeyDown(const SDL_Event& event) {
  const SDL_Keysym& key = event.key.keysym;
  const int code = key.scancode;
  const uint8_t scan = pc_keys::PcScanCode(code);
  // Right Alt may be AltGr, which types characters of its own (and comes as Ctrl+Alt on some
  // systems): only the left Alt is Alt here, and Ctrl is no Ctrl together with it.
  const bool alt = (key.mod & KMOD_LALT) != 0;
  const bool ctrl = (key.mod & KMOD_CTRL) != 0 && (key.mod & KMOD_RALT) == 0;
  textScanCode_ = scan;
  dropText_ = true;
  if ((key.mod & KMOD_ALT) != 0 && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER)) {
    if (!event.key.repeat) ToggleFullScreen();
    return;
  }
  if (HandleWindowKey(key.sym, key.mod, event.key.repeat != 0)) return;
  // Ctrl+C ends the program at once, as closing the window does; Ctrl+Pause (Ctrl+Break on a
  // PC keyboard) is the PC's Ctrl+Break, which only the console's key reading sees.
  if ((key.mod & KMOD_CTRL) != 0 && key.sym == SDLK_c) {
    if (!event.key.repeat) RequestQuit();
    return;
  }
  if (key.sym == SDLK_PAUSE) {
    PushKey(KeyPress{0, 0, true});
    return;
  }
  if (pc_keys::IsKeyWithoutCharacter(code) ||
      (pc_keys::IsKeypadCursorKey(code) && (key.mod & KMOD_NUM) == 0)) {
    PushKey(KeyPress{0, scan, false});
    return;
  }
  switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      PushKey(KeyPress{13, scan, false});
      return;
    case SDLK_ESCAPE:
      PushKey(KeyPress{27, scan, false});
      return;
    case SDLK_BACKSPACE:
      PushKey(KeyPress{8, scan, false});
      return;
    case SDLK_TAB:
      PushKey(KeyPress{uint8_t((key.mod & KMOD_SHIFT) ? 0 : 9), scan, false});
      return;
    default:
      break;
  }
  if (scan != 0 && (ctrl || alt)) {
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
      // Ctrl gives the letter's control code, Alt the letter's scan code alone.
      PushKey(KeyPress{uint8_t(alt ? 0 : key.sym - SDLK_a + 1), scan, false});
      return;
    }
    if (alt && code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) {
      PushKey(KeyPress{0, uint8_t(0x78 + (code - SDL_SCANCODE_1)), false});
      return;
    }
  }
  // Any other key types what its text event says.
  dropText_ = false;
}

void SdlHost::HandleText(const char* text) {
  if (dropText_) return;
  for (char32_t c : pc_keys::DecodeUtf8(text)) {
    uint8_t character;
    if (!Cp437FromUnicode(c, character)) continue;
    PushKey(KeyPress{character, textScanCode_, false});
  }
}
