// The VGA adapter: its units' ports and the CPU's access to its memory.
#include "machine/vga.h"

// The sequencer, CRT controller and attribute controller get rasterDirty; the DAC does not, since
// the raster holds DAC indices, not colours.
void Vga::RegisterPorts(PortTable& ports) {
  seq.RegisterPorts(ports, rasterDirty);
  gc.RegisterPorts(ports);
  crtc.RegisterPorts(ports, rasterDirty);
  attr.RegisterPorts(ports, rasterDirty);
  dac.RegisterPorts(ports);
}

void Vga::Write(uint16_t offset, uint8_t value) {
  rasterDirty = true;
  // Chained, the address alone picks the plane (5 reaches plane 1, offset 4) and PlaneWritable is
  // not consulted.
  if (Chain4()) {
    ChainedByte(offset) = value;
    return;
  }
  for (int p = 0; p < 4; ++p)
    if (seq.PlaneWritable(p)) planes[p][offset] = value;
}

uint8_t Vga::Read(uint16_t offset) const {
  if (Chain4()) return ChainedByte(offset);
  return planes[gc.ReadPlane()][offset];
}

void Vga::WriteBlock(uint16_t offset, const uint8_t* source, size_t count) {
  rasterDirty = true;
  if (Chain4()) {
    for (size_t i = 0; i < count; ++i) ChainedByte(uint16_t(offset + i)) = source[i];
    return;
  }
  for (size_t i = 0; i < count; ++i) Write(uint16_t(offset + i), source[i]);
}

// A value of 1F20h puts 20h at offset and 1Fh at offset + 1, each mapped to planes by Write.
void Vga::FillWords(uint16_t offset, uint16_t value, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    Write(uint16_t(offset + 2 * i), uint8_t(value));
    Write(uint16_t(offset + 2 * i + 1), uint8_t(value >> 8));
  }
}
