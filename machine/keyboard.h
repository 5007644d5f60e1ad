// The BIOS keyboard buffer: up to 15 key presses, each a character and a scan code.
#pragma once

#include <array>
#include <cstdint>

#include "machine/host.h"

class Keyboard {
 public:
  static constexpr int kCapacity = 15;
  // Puts a key press into the buffer; a full buffer drops it, as the BIOS does.
  void Push(const KeyPress& key);
  bool Empty() const { return count_ == 0; }
  // Takes the oldest key press. The buffer must not be empty.
  KeyPress Pop();
  int Count() const { return count_; }
  // A Ctrl+Break seen and not yet acted on.
  bool breakPending = false;
  // The scan code of an extended key whose 0 has been read and whose code is still due.
  int pendingScan = -1;

 private:
  std::array<KeyPress, kCapacity> keys_{};
  int head_ = 0;
  int count_ = 0;
};
