// The PC as the program runs on it: the emulated machine with the run-time's state, and the one
// current PC.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "machine/machine.h"
#include "runtime/consolestate.h"
#include "runtime/gfxstate.h"
#include "runtime/heapstate.h"

struct SoundKit;  // the sound kit's state, owned by the kit (runtime/soundkitstate.h)

class Pc : public Machine {
 public:
  // Powers the machine on: it comes up in text mode 3 at the DOS prompt.
  explicit Pc(Host& host, size_t heapBytes = kDefaultHeapBytes);
  ~Pc() override;

  HeapState heap;
  ConsoleState console;
  GfxState gfx;
  std::shared_ptr<SoundKit> sound;            // created by the kit on first use
  std::map<std::string, uint16_t> kitFaults;  // sound-kit operation -> forced error code
  uint32_t randSeed = 0;                      // the run-time's random seed
  std::string runtimeErrorText;               // the run-time's last fatal error report
};

// The PC that the program's operations act on.
Pc& CurrentPc();

// Makes a PC current for its lifetime, and its machine with it (the previous ones are current
// again afterwards).
class PcScope {
 public:
  explicit PcScope(Pc& pc);
  ~PcScope();
  PcScope(const PcScope&) = delete;
  PcScope& operator=(const PcScope&) = delete;

 private:
  MachineScope machine_;
  Pc* previous_;
};
