// Key scripts: key presses typed at a steady pace from the start, written in the notation of
// the programs' --keys option. Both hosts type them, the window on the wall clock and the
// headless host on its virtual one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/host.h"

// Nanoseconds between two scripted key presses: the first comes this long after the start.
inline constexpr int64_t kKeyScriptIntervalNs = 250 * 1000000LL;

// One key press of a script and when it is typed (ns since program start).
struct ScriptedKey {
  int64_t atNs;
  KeyPress key;
};

// Parses the notation: each character one key, ^C Ctrl+Break, \xNN a key giving that
// character, \x00\xNN a key without a character whose scan code is NN. The n-th key (from 1)
// is typed at n x 250 ms. Returns false, and error (one line), on bad notation.
bool ParseKeyScript(const std::string& text, std::vector<ScriptedKey>& keys, std::string& error);

// The PC scan code of the key of a US keyboard that gives a character (0: none).
uint8_t ScanCodeForCharacter(uint8_t character);
