// What the sound kit's own files share: entering an operation, and the audio lock.
#pragma once

#include <string>

#include "runtime/soundkitstate.h"

// The kit of the current PC.
SoundKit& CurrentKit();

// The name of one of the kit's operations, checked against kKitOperations as the program is
// compiled: a name that is not listed there does not compile.
class KitOperationName {
 public:
  consteval KitOperationName(const char* name) : name_(name) {
    if (!IsKitOperation(name)) throw "a kit operation that kKitOperations does not list";
  }
  const char* Text() const { return name_; }

 private:
  const char* name_;  // one of kKitOperations
};

// Starts the kit operation op: notes it in the call log (with what it acts on, if given)
// and returns the error code forced on it for testing, or 0 to go on.
uint16_t EnterKitOperation(SoundKit& kit, KitOperationName op, const char* subject = nullptr);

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
