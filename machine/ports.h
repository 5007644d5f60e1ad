// The I/O port space of the emulated PC, as the program's own code reaches the VGA.
#pragma once

#include <cstdint>

// Writes one byte to an I/O port.
void OutPortB(uint16_t port, uint8_t value);
// Writes a 16-bit word: the low byte to the port, the high byte to port + 1.
void OutPortW(uint16_t port, uint16_t value);
// Reads one byte from an I/O port. Each read of the input status port 3DAh takes one
// microsecond of machine time, as a read over the ISA bus does.
uint8_t InPortB(uint16_t port);

// The VGA ports the program uses.
constexpr uint16_t kSeqIndex = 0x3C4;      // sequencer index (data at 3C5h)
constexpr uint16_t kDacReadIndex = 0x3C7;  // DAC read index
constexpr uint16_t kDacWriteIndex = 0x3C8; // DAC write index
constexpr uint16_t kDacData = 0x3C9;       // DAC data: red, green, blue in turn
constexpr uint16_t kCrtcIndex = 0x3D4;     // CRT controller index (data at 3D5h)
constexpr uint16_t kInputStatus = 0x3DA;   // input status 1: bit 3 vertical retrace
