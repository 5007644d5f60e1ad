// The CPU's access to video memory at A000h, through the sequencer's mapping.
#include "machine/vgamem.h"

#include "machine/machine.h"

// Like the block and fill calls below, zeroes statusPolls before it writes; PeekVideo leaves that
// count as it is.
void PokeVideo(uint16_t offset, uint8_t value) {
  Machine& machine = CurrentMachine();
  machine.statusPolls = 0;
  machine.vga.Write(offset, value);
}

uint8_t PeekVideo(uint16_t offset) { return CurrentMachine().vga.Read(offset); }

void PokeVideoBlock(uint16_t offset, const uint8_t* source, size_t count) {
  Machine& machine = CurrentMachine();
  machine.statusPolls = 0;
  Vga& vga = machine.vga;
  vga.rasterDirty = true;
  // Chained, the low two address bits pick the plane and the address with them cleared is the
  // offset inside it: 0005h lands in plane 1 at 0004h. These stores bypass vga.Write, so the
  // rasterDirty set above marks the change.
  if (vga.Chain4()) {
    for (size_t i = 0; i < count; ++i) {
      // The cast wraps FFFFh to 0000h, so a long block stays within the 64 KB window.
      const uint16_t at = uint16_t(offset + i);
      vga.planes[at & 3][at & 0xFFFC] = source[i];
    }
    return;
  }
  for (size_t i = 0; i < count; ++i) vga.Write(uint16_t(offset + i), source[i]);
}

void FillVideoWords(uint16_t offset, uint16_t value, size_t count) {
  Machine& machine = CurrentMachine();
  machine.statusPolls = 0;
  for (size_t i = 0; i < count; ++i) {
    // The low byte goes first: 1234h puts 34h at the even step and 12h after it.
    machine.vga.Write(uint16_t(offset + 2 * i), uint8_t(value));
    machine.vga.Write(uint16_t(offset + 2 * i + 1), uint8_t(value >> 8));
  }
}
