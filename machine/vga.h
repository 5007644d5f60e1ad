// The VGA adapter: four planes of video memory and its units (sequencer, graphics controller,
// CRT controller, attribute controller, DAC), each answering its own ports.
#pragma once

#include <array>
#include <cstdint>

#include "machine/vga_attr.h"
#include "machine/vga_crtc.h"
#include "machine/vga_dac.h"
#include "machine/vga_gc.h"
#include "machine/vga_seq.h"

class PortTable;

class Vga {
 public:
  // Video memory: four planes of 64 KiB.
  std::array<std::array<uint8_t, 65536>, 4> planes{};
  Sequencer seq;
  GraphicsController gc;
  CrtController crtc;
  AttributeController attr;
  Dac dac;
  // Set whenever memory or a register that the raster depends on changes.
  bool rasterDirty = true;

  // Registers every unit's ports with the machine's port table.
  void RegisterPorts(PortTable& ports);

  uint16_t StartAddress() const { return crtc.StartAddress(); }
  uint16_t CursorLocation() const { return crtc.CursorLocation(); }
  bool GraphicsMode() const { return attr.GraphicsMode(); }
  bool Chain4() const { return seq.Chain4(); }

  // CPU access to the A000h window (graphics) as the sequencer and graphics controller map it.
  void Write(uint16_t offset, uint8_t value);
  uint8_t Read(uint16_t offset) const;
};
