// The window's keyboard: SDL's key presses and typed text as PC keys, or as what they ask of
// the window (Alt+Enter, Pause, Ctrl+C, and once the scenes run Escape, F12, Shift+F12, Page Down,
// Page Up and Home, which no scene reads).
#pragma once

#include <cstdint>
#include <vector>

#include "machine/host.h"

struct SDL_KeyboardEvent;

// What a key pressed in the window asks for.
enum class KeyAction {
  kNone,              // nothing: a held window key repeating
  kText,              // the text event that follows says what it types
  kPcKey,             // the PC key given with it
  kToggleFullScreen,  // Alt+Enter
  kTogglePause,       // Pause: the whole machine stops until it is pressed again
  kQuit,              // Ctrl+C, and Escape once the scenes run: the program ends at once
  kScreenshot,        // F12 once the scenes run: the raster's own pixels
  kScreenshotAsSeen,  // Shift+F12 once the scenes run: the picture at 4:3 as the window shows it
  kSeekNext,          // Page Down once the scenes run: the next scene
  kSeekPrevious,      // Page Up once the scenes run: the scene before
  kSeekFirst,         // Home once the scenes run: the first scene
};

// A key press as the window takes it.
struct KeyDown {
  KeyAction action = KeyAction::kNone;
  KeyPress key;  // kPcKey: the key for the PC
};

class SdlKeyboard {
 public:
  // Takes a key press. On the setup screen (scenesRunning false) Escape and F12 are keys like
  // any other, which the screen reads.
  KeyDown Press(const SDL_KeyboardEvent& event, bool scenesRunning);
  // Appends to keys the PC keys that typed text gives (none when the key that gave it was acted
  // on when pressed).
  void Type(const char* text, std::vector<KeyPress>& keys) const;

 private:
  // The PC scan code of the last key pressed, for the text it types.
  uint8_t textScanCode_ = 0;
  // The last key was acted on when pressed, so the text it may also give is dropped.
  bool dropText_ = false;
};
