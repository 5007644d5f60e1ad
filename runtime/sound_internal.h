// What the sound kit's own files share: entering an operation, and the audio lock.
#pragma once

#include <string>

#include "runtime/soundkitstate.h"

// The kit of the current PC.
SoundKit& CurrentKit();

// Starts the kit operation op: notes it in the call log (with what it acts on, if given)
// and returns the error code forced on it for testing, or 0 to go on.
uint16_t EnterKitOperation(SoundKit& kit, const char* op, const char* subject = nullptr);

// Holds off the card stream for its lifetime: the host's audio lock, then the kit's mutex.
class KitAudioLock {
 public:
  explicit KitAudioLock(SoundKit& kit);
  ~KitAudioLock();
  KitAudioLock(const KitAudioLock&) = delete;
  KitAudioLock& operator=(const KitAudioLock&) = delete;

 private:
  SoundKit& kit_;
};
