// The bookkeeping of the bounded heap: capacity, bytes in use and the peak.
#pragma once

#include <cstddef>
#include <unordered_map>

// The conventional memory left for the program's heap when nothing else is said (400 KiB).
constexpr size_t kDefaultHeapBytes = 400 * 1024;

struct HeapState {
  size_t capacity = kDefaultHeapBytes;  // conventional memory left for the program's heap
  size_t used = 0;                      // bytes allocated now (in 8-byte granules)
  size_t peak = 0;                      // the most ever allocated at once
  // The blocks handed out and not yet released, with their sizes: what the PC's memory
  // still holds when the program ends.
  std::unordered_map<void*, size_t> blocks;
};
