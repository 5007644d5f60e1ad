// The VGA adapter: four planes of video memory, sequencer, graphics controller, CRT
// controller, attribute controller and DAC, reached through their ports.
#pragma once

#include <array>
#include <cstdint>

class Vga {
 public:
  Vga();

  // Video memory: four planes of 64 KiB.
  std::array<std::array<uint8_t, 65536>, 4> planes{};
  // Sequencer registers 0..4 (2: map mask, 4: memory mode) and its index.
  std::array<uint8_t, 5> seq{};
  uint8_t seqIndex = 0;
  // Graphics controller registers 0..8 (4: read map select, 5: mode, 6: misc) and its index.
  std::array<uint8_t, 9> gc{};
  uint8_t gcIndex = 0;
  // CRT controller registers 0..24 (09h max scan line, 0Ah/0Bh cursor, 0Ch/0Dh start,
  // 0Eh/0Fh cursor location, 13h offset, 14h underline, 17h mode control) and its index.
  std::array<uint8_t, 25> crtc{};
  uint8_t crtcIndex = 0;
  // Attribute controller: 16 palette registers, 10h mode control, 11h overscan,
  // 12h plane enable, 13h panning, 14h colour select.
  std::array<uint8_t, 21> attr{};
  // DAC: 256 entries of 6-bit red, green, blue; the write and read positions count
  // entry x 3 + component and advance with every data access.
  std::array<uint8_t, 768> dac{};
  int dacWritePos = 0;
  int dacReadPos = 0;
  // Set whenever memory or a register that the raster depends on changes.
  bool rasterDirty = true;

  void Out(uint16_t port, uint8_t value);
  uint8_t In(uint16_t port, int64_t nowNs);

  // Register values as the CRT controller uses them.
  uint16_t StartAddress() const { return uint16_t(crtc[0x0C] << 8 | crtc[0x0D]); }
  uint16_t CursorLocation() const { return uint16_t(crtc[0x0E] << 8 | crtc[0x0F]); }
  bool GraphicsMode() const { return (attr[0x10] & 0x01) != 0; }
  bool Chain4() const { return (seq[4] & 0x08) != 0; }

  // CPU access to the A000h window (graphics) as the sequencer and graphics controller map it.
  void Write(uint16_t offset, uint8_t value);
  uint8_t Read(uint16_t offset) const;
};
