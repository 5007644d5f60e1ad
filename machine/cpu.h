// The CPU's instructions that reach the hardware, acting on the current machine: its port
// instructions, its moves into the A000h window of video memory, and the timer calls.
#pragma once

#include <cstddef>
#include <cstdint>

// Port instructions.
// Writes one byte to an I/O port of the current machine.
void OutPortB(uint16_t port, uint8_t value);
// Writes a 16-bit word: the low byte to the port, the high byte to port + 1.
void OutPortW(uint16_t port, uint16_t value);
// Reads one byte from an I/O port. Each read of the input status port 3DAh takes one
// microsecond of machine time, as a read over the ISA bus does.
uint8_t InPortB(uint16_t port);

// Video memory at segment A000h.
// Writes a byte at A000:offset through the sequencer's memory mode and map mask:
// chained (mode 13h) the low two bits pick the plane, unchained every enabled plane
// takes the byte at that offset.
void PokeVideo(uint16_t offset, uint8_t value);
// Reads the byte at A000:offset (chained: from the plane the low bits pick; unchained:
// from the plane that the graphics controller's read map select names, plane 0 by default).
uint8_t PeekVideo(uint16_t offset);
// Copies count bytes to A000:offset onwards, as a REP MOVSB would.
void PokeVideoBlock(uint16_t offset, const uint8_t* source, size_t count);
// Writes count 16-bit words (low byte first) from A000:offset onwards, as a REP STOSW would.
void FillVideoWords(uint16_t offset, uint16_t value, size_t count);

// The timer.
// The 16-bit tick counter: floor(t x 1193182 / 65536) mod 65536, t in seconds since start.
uint16_t TickCount();
// Waits exactly ms milliseconds; the interrupts (music, display) go on meanwhile.
void Delay(uint32_t ms);
// Halts the processor until the next timer interrupt (the next change of TickCount).
void HaltUntilInterrupt();
