// What a real-time front end adds to the headless host's virtual clock: the wall clock that the
// run may be only a little ahead of, the user's keys, and the picture and sound that are due.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/host.h"

// The run's demo time may be ahead of the wall by this much at most: three frames, so that a key
// still takes effect within a frame or two of its press.
inline constexpr int64_t kDemoLeadNs = 43000000;

class Pacer {
 public:
  virtual ~Pacer() = default;
  // The run is about to let demo time pass to demoNs. Returns true when it may (the wall has
  // come near enough, or the front end is seeking ahead), false when the wait was cut short by
  // the user (a key, a pause, a seek) and the run should look at its input first. May throw
  // ProgramExit when the user ends the program.
  virtual bool Release(int64_t demoNs) = 0;
  // The keys the user pressed since the last call, for the machine at its present time.
  virtual void TakeKeys(std::vector<KeyPress>& keys) = 0;
  // The program waits for a key and the script has none left: only the user can type it.
  virtual void KeysRanOut() {}
};
