// The window's keyboard: which PC key, or which of the window's own actions, a key press is.
#include "hosts/sdl/sdl_keyboard.h"

#include <SDL.h>

#include "machine/cp437.h"
#include "hosts/sdl/pc_keys.h"

namespace {

// A key that acts when pressed, not when it repeats.
KeyDown Act(KeyAction action, bool repeat) { return {repeat ? KeyAction::kNone : action, {}}; }

KeyDown Pc(uint8_t character, uint8_t scanCode, bool ctrlBreak = false) {
  return {KeyAction::kPcKey, KeyPress{character, scanCode, ctrlBreak}};
}

}  // namespace

KeyDown SdlKeyboard::Press(const SDL_KeyboardEvent& event, bool scenesRunning) {
  const SDL_Keysym& key = event.keysym;
  const int code = key.scancode;
  const bool repeat = event.repeat != 0;
  const uint8_t scan = pc_keys::PcScanCode(code);
  // Right Alt may be AltGr, which types characters of its own (and comes as Ctrl+Alt on some
  // systems): only the left Alt is Alt here, and Ctrl is no Ctrl together with it.
  const bool alt = (key.mod & KMOD_LALT) != 0;
  const bool ctrl = (key.mod & KMOD_CTRL) != 0 && (key.mod & KMOD_RALT) == 0;
  textScanCode_ = scan;
  dropText_ = true;
  if ((key.mod & KMOD_ALT) != 0 && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER))
    return Act(KeyAction::kToggleFullScreen, repeat);
  // Pause alone (Ctrl+Pause is the PC's Ctrl+Break, for the program).
  if (key.sym == SDLK_PAUSE && (key.mod & KMOD_CTRL) == 0) return Act(KeyAction::kTogglePause, repeat);
  if (scenesRunning && key.sym == SDLK_ESCAPE) return Act(KeyAction::kQuit, repeat);
  if (scenesRunning && key.sym == SDLK_F12)
    return Act((key.mod & KMOD_SHIFT) != 0 ? KeyAction::kScreenshotAsSeen : KeyAction::kScreenshot, repeat);
  if (scenesRunning && key.sym == SDLK_PAGEDOWN) return Act(KeyAction::kSeekNext, repeat);
  if (scenesRunning && key.sym == SDLK_PAGEUP) return Act(KeyAction::kSeekPrevious, repeat);
  if (scenesRunning && key.sym == SDLK_HOME) return Act(KeyAction::kSeekFirst, repeat);
  // Ctrl+C ends the program at once, as closing the window does; Ctrl+Pause (Ctrl+Break on a
  // PC keyboard) is the PC's Ctrl+Break, which only the console's key reading sees.
  if ((key.mod & KMOD_CTRL) != 0 && key.sym == SDLK_c) return Act(KeyAction::kQuit, repeat);
  if (key.sym == SDLK_PAUSE) return Pc(0, 0, true);
  if (pc_keys::IsKeyWithoutCharacter(code) || (pc_keys::IsKeypadCursorKey(code) && (key.mod & KMOD_NUM) == 0))
    return Pc(0, scan);
  switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Pc(13, scan);
    case SDLK_ESCAPE:
      return Pc(27, scan);
    case SDLK_BACKSPACE:
      return Pc(8, scan);
    case SDLK_TAB:
      return Pc(uint8_t((key.mod & KMOD_SHIFT) ? 0 : 9), scan);
    default:
      break;
  }
  if (scan != 0 && (ctrl || alt)) {
    // Ctrl gives the letter's control code, Alt the letter's scan code alone.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) return Pc(uint8_t(alt ? 0 : key.sym - SDLK_a + 1), scan);
    if (alt && code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) return Pc(0, uint8_t(0x78 + (code - SDL_SCANCODE_1)));
  }
  // Any other key types what its text event says.
  dropText_ = false;
  return {KeyAction::kText, {}};
}

void SdlKeyboard::Type(const char* text, std::vector<KeyPress>& keys) const {
  if (dropText_) return;
  for (char32_t c : pc_keys::DecodeUtf8(text)) {
    uint8_t character;
    if (Cp437FromUnicode(c, character)) keys.push_back(KeyPress{character, textScanCode_, false});
  }
}
