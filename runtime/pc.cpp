// The PC as the program runs on it: power-on, the program's memory at power-off, the current PC.
#include "runtime/pc.h"

#include <cstdlib>

#include "runtime/bios.h"

namespace {

// The PC that the program's operations act on.
Pc* current = nullptr;

}  // namespace

Pc::Pc(Host& h, size_t heapBytes) : Machine(h) {
  heap.capacity = heapBytes;
  // The machine comes up in text mode 3 at the DOS prompt.
  PcScope scope(*this);
  BiosSetVideoMode(3);
  framesDisplayed = 0;
}

Pc::~Pc() {
  // The program's memory goes with the machine, whatever the program left allocated.
  for (const auto& [block, size] : heap.blocks) std::free(block);
  heap.blocks.clear();
}

Pc& CurrentPc() { return *current; }

PcScope::PcScope(Pc& pc) : machine_(pc), previous_(current) { current = &pc; }
PcScope::~PcScope() { current = previous_; }
