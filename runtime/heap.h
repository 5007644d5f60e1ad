// The bounded heap of the emulated PC: conventional memory for the program's buffers.
#pragma once

#include <cstddef>

// Allocates size bytes, counted in 8-byte granules against the heap's capacity. When the heap
// cannot supply them the program ends with run-time error 203 (heap overflow), exit code 203.
void* GetMem(size_t size);
// Releases a block from GetMem or TryGetMem; a block that is not the heap's is left alone.
// size is kept as the original call passes it (the size the block was allocated with): the heap
// knows each block's size and does not read it.
void FreeMem(void* block, size_t size);
// Allocates like GetMem but reports failure with nullptr instead of ending the program
// (for the sound kit, which maps it onto its own error code).
void* TryGetMem(size_t size);
// Ends the program with run-time error code (203: heap overflow) and exit code code.
[[noreturn]] void RunTimeError(int code);
