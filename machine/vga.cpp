// The VGA adapter: its units' ports and the CPU's access to its memory.
#include "machine/vga.h"

void Vga::RegisterPorts(PortTable& ports) {
  seq.RegisterPorts(ports, rasterDirty);
  gc.RegisterPorts(ports);
  crtc.RegisterPorts(ports, rasterDirty);
  attr.RegisterPorts(ports, rasterDirty);
  dac.RegisterPorts(ports);
}

void Vga::Write(uint16_t offset, uint8_t value) {
  rasterDirty = true;
  if (Chain4()) {
    // Chained: the low two address bits pick the plane, the rest address within it.
    planes[offset & 3][offset & 0xFFFC] = value;
    return;
  }
  for (int p = 0; p < 4; ++p)
    if (seq.PlaneWritable(p)) planes[p][offset] = value;
}

uint8_t Vga::Read(uint16_t offset) const {
  if (Chain4()) return planes[offset & 3][offset & 0xFFFC];
  return planes[gc.ReadPlane()][offset];
}
