// The bounded heap: blocks from the host's memory, counted against conventional memory.
#include "runtime/heap.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "machine/program_exit.h"
#include "runtime/bios.h"
#include "runtime/console.h"
#include "runtime/pc.h"

namespace {

// The heap hands out memory in granules of 8 bytes.
size_t Granular(size_t size) { return (size + 7) & ~size_t(7); }

}  // namespace

void* TryGetMem(size_t size) {
  Pc& pc = CurrentPc();
  const size_t left = pc.heap.capacity - pc.heap.used;
  // Compared before the rounding, which would wrap for the largest sizes.
  if (size > left || Granular(size) > left) return nullptr;
  const size_t need = Granular(size);
  void* block = std::malloc(need ? need : 1);
  if (!block) return nullptr;
  pc.heap.used += need;
  pc.heap.blocks[block] = need;
  if (pc.heap.used > pc.heap.peak) pc.heap.peak = pc.heap.used;
  return block;
}

void* GetMem(size_t size) {
  void* block = TryGetMem(size);
  if (!block) RunTimeError(203);
  return block;
}

void FreeMem(void* block, size_t /*size*/) {
  if (!block) return;
  Pc& pc = CurrentPc();
  const auto it = pc.heap.blocks.find(block);
  if (it == pc.heap.blocks.end()) return;  // not a block of this heap: nothing to release
  pc.heap.used -= it->second;
  pc.heap.blocks.erase(it);
  std::free(block);
}

void RunTimeError(int code) {
  Pc& pc = CurrentPc();
  pc.runtimeErrorText = "Runtime error " + std::to_string(code);
  // The report goes to the screen like any DOS output; in graphics mode it is only kept.
  if (BiosVideoMode() <= 3) WriteLn(pc.runtimeErrorText);
  throw ProgramExit{code};
}
