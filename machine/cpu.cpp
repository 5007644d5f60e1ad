// The CPU's instructions that reach the hardware: each finds the current machine and hands the
// access to the unit that answers it.
#include "machine/cpu.h"

#include "machine/machine.h"
#include "machine/timer.h"

namespace {

// The current machine, for one access of the CPU over the bus other than a read of the input
// status port (Machine::ReadInputStatus times those).
Machine& OverTheBus() {
  Machine& machine = CurrentMachine();
  machine.BusAccess();
  return machine;
}

}  // namespace

void OutPortB(uint16_t port, uint8_t value) { OverTheBus().ports.Write(port, value); }

void OutPortW(uint16_t port, uint16_t value) {
  OutPortB(port, uint8_t(value));
  OutPortB(uint16_t(port + 1), uint8_t(value >> 8));
}

uint8_t InPortB(uint16_t port) {
  if (port == kInputStatus) return CurrentMachine().ReadInputStatus();
  return OverTheBus().ports.Read(port);
}

void PokeVideo(uint16_t offset, uint8_t value) { OverTheBus().vga.Write(offset, value); }

// A read of video memory does not end a run of status polls.
uint8_t PeekVideo(uint16_t offset) { return CurrentMachine().vga.Read(offset); }

void PokeVideoBlock(uint16_t offset, const uint8_t* source, size_t count) {
  OverTheBus().vga.WriteBlock(offset, source, count);
}

void FillVideoWords(uint16_t offset, uint16_t value, size_t count) { OverTheBus().vga.FillWords(offset, value, count); }

uint16_t TickCount() { return uint16_t(TicksAt(CurrentMachine().Now())); }

void Delay(uint32_t ms) {
  Machine& machine = CurrentMachine();
  machine.WaitUntil(machine.Now() + int64_t(ms) * 1000000);
}

void HaltUntilInterrupt() {
  Machine& machine = CurrentMachine();
  machine.WaitUntil(TickStartNs(TicksAt(machine.Now()) + 1));
}
