// The VGA adapter's registers and the CPU's access to its memory.
#include "machine/vga.h"

#include "machine/machine.h"

Vga::Vga() {
  seq[2] = 0x03;
  seq[4] = 0x02;
  crtc[0x09] = 0x4F;
  crtc[0x13] = 0x28;
}

void Vga::Out(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C4:
      seqIndex = value;
      break;
    case 0x3C5:
      if (seqIndex < seq.size()) {
        seq[seqIndex] = value;
        rasterDirty = true;
      }
      break;
    case 0x3CE:
      gcIndex = value;
      break;
    case 0x3CF:
      if (gcIndex < gc.size()) gc[gcIndex] = value;
      break;
    case 0x3D4:
      crtcIndex = value;
      break;
    case 0x3D5:
      if (crtcIndex < crtc.size()) {
        crtc[crtcIndex] = value;
        rasterDirty = true;
      }
      break;
    case 0x3C7:
      dacReadPos = value * 3;
      break;
    case 0x3C8:
      dacWritePos = value * 3;
      break;
    case 0x3C9:
      // The DAC keeps six bits of each component.
      dac[dacWritePos] = value & 0x3F;
      dacWritePos = (dacWritePos + 1) % 768;
      break;
    default:
      break;
  }
}

uint8_t Vga::In(uint16_t port, int64_t nowNs) {
  switch (port) {
    case 0x3C5:
      return seqIndex < seq.size() ? seq[seqIndex] : 0xFF;
    case 0x3CF:
      return gcIndex < gc.size() ? gc[gcIndex] : 0xFF;
    case 0x3D5:
      return crtcIndex < crtc.size() ? crtc[crtcIndex] : 0xFF;
    case 0x3C9: {
      uint8_t v = dac[dacReadPos];
      dacReadPos = (dacReadPos + 1) % 768;
      return v;
    }
    case 0x3DA:
      // Bit 3: vertical retrace; bit 0: display disabled (set during the retrace too).
      return Machine::InRetrace(nowNs) ? 0x09 : 0x00;
    default:
      return 0xFF;
  }
}

void Vga::Write(uint16_t offset, uint8_t value) {
  rasterDirty = true;
  if (Chain4()) {
    // Chained: the low two address bits pick the plane, the rest address within it.
    planes[offset & 3][offset & 0xFFFC] = value;
    return;
  }
  uint8_t mask = seq[2];
  for (int p = 0; p < 4; ++p)
    if (mask & (1 << p)) planes[p][offset] = value;
}

uint8_t Vga::Read(uint16_t offset) const {
  if (Chain4()) return planes[offset & 3][offset & 0xFFFC];
  return planes[gc[4] & 3][offset];
}
