// Key scripts: key presses typed at a steady pace from the start, written in the notation of
// the programs' --keys option. Both hosts type them, the window on the wall clock and the
// headless host on its virtual one.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/host.h"

class Keyboard;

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

// A key script as a host types it: each key pushed into the keyboard once its time has come.
class KeyScriptPump {
 public:
  // Starts typing keys from the first.
  void Set(std::vector<ScriptedKey> keys) {
    keys_ = std::move(keys);
    next_ = 0;
  }
  // When the next key is due (ns since program start); INT64_MAX when none is left.
  int64_t NextNs() const { return next_ < keys_.size() ? keys_[next_].atNs : INT64_MAX; }
  // True when every key has been typed.
  bool Exhausted() const { return next_ >= keys_.size(); }
  // Pushes every key due by nowNs into keyboard, in the script's order; each also goes to
  // typed, with nowNs, when given.
  void TypeDue(int64_t nowNs, Keyboard& keyboard, std::vector<ScriptedKey>* typed = nullptr);
  // The keys not typed yet.
  std::vector<ScriptedKey> Remaining() const {
    return std::vector<ScriptedKey>(keys_.begin() + std::ptrdiff_t(next_), keys_.end());
  }

 private:
  // The script's keys, and the next of them to type.
  std::vector<ScriptedKey> keys_;
  size_t next_ = 0;
};

// The PC scan code of the key of a US keyboard that gives a character (0: none).
uint8_t ScanCodeForCharacter(uint8_t character);
