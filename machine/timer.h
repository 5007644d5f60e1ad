// The PC timer as the program sees it: the tick counter, the delay, halting until an interrupt.
#pragma once

#include <cstdint>

// The 16-bit tick counter: floor(t x 1193182 / 65536) mod 65536, t in seconds since start.
uint16_t TickCount();
// Waits exactly ms milliseconds; the interrupts (music, display) go on meanwhile.
void Delay(uint32_t ms);
// Halts the processor until the next timer interrupt (the next change of TickCount).
void HaltUntilInterrupt();
