// The SDL host's keys: the machine's keys and typed text as PC key presses, on their way to the
// PC thread with the user's wish to end.
#include <SDL.h>

#include <climits>

#include "hosts/host_sdl.h"
#include "hosts/sdl_keys.h"
#include "machine/machine.h"

void SdlHost::ThrowIfQuitRequested() {
  if (quitRequested_ && !exitThrown_) {
    exitThrown_ = true;
    throw ProgramExit{255};
  }
}

int64_t SdlHost::NextInputNs() {
  std::lock_guard<std::mutex> lock(inputMutex_);
  return keys_.empty() && !(quitRequested_ && !exitThrown_) ? INT64_MAX : NowNs();
}

void SdlHost::PollInput(Machine& machine) {
  std::lock_guard<std::mutex> lock(inputMutex_);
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
  quitAt_ = std::chrono::steady_clock::now();
  inputArrived_.notify_all();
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
  const uint8_t scan = sdl_keys::PcScanCode(code);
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
  if (key.sym == SDLK_PAUSE || ((key.mod & KMOD_CTRL) != 0 && key.sym == SDLK_c)) {
    PushKey(KeyPress{0, 0, true});
    return;
  }
  if (sdl_keys::IsKeyWithoutCharacter(code) ||
      (sdl_keys::IsKeypadCursorKey(code) && (key.mod & KMOD_NUM) == 0)) {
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
  for (char32_t c : sdl_keys::DecodeUtf8(text)) {
    uint8_t character;
    if (!sdl_keys::Cp437FromUnicode(c, character)) continue;
    PushKey(KeyPress{character, textScanCode_, false});
  }
}
