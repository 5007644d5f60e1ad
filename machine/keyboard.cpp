// The BIOS keyboard buffer.
#include "machine/keyboard.h"

void Keyboard::Push(const KeyPress& key) {
  if (key.ctrlBreak) {
    breakPending = true;
    return;
  }
  if (count_ == kCapacity) return;  // the BIOS beeps and drops the key
  keys_[(head_ + count_) % kCapacity] = key;
  ++count_;
}

KeyPress Keyboard::Pop() {
  KeyPress key = keys_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}
