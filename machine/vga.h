// The VGA adapter: four planes of video memory and its units (sequencer, graphics controller,
// CRT controller, attribute controller, DAC), each answering its own ports.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/vga_attr.h"
#include "machine/vga_crtc.h"
#include "machine/vga_dac.h"
#include "machine/vga_gc.h"
#include "machine/vga_seq.h"

class PortTable;

// A place in video memory: a plane and the offset within it.
struct PlaneAddress {
  int plane;        // 0..3
  uint16_t offset;  // within the plane's 64 KiB
};

// Where address at of the A000h window lands when chained (chain-4, as in mode 13h): the low two
// address bits pick the plane, the rest address within it.
constexpr PlaneAddress Chain4Address(uint16_t at) { return {at & 3, uint16_t(at & 0xFFFC)}; }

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

  // The byte that address at of the A000h window reaches when chained (Chain4Address).
  uint8_t& ChainedByte(uint16_t at) { return planes[Chain4Address(at).plane][Chain4Address(at).offset]; }
  uint8_t ChainedByte(uint16_t at) const { return planes[Chain4Address(at).plane][Chain4Address(at).offset]; }

  // CPU access to the A000h window (graphics) as the sequencer and graphics controller map it.
  void Write(uint16_t offset, uint8_t value);
  uint8_t Read(uint16_t offset) const;
  // Writes count bytes from source at offset onwards (the addresses wrap at 64 KiB).
  void WriteBlock(uint16_t offset, const uint8_t* source, size_t count);
  // Writes count 16-bit words, low byte first, at offset onwards.
  void FillWords(uint16_t offset, uint16_t value, size_t count);
};
