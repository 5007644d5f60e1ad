// The VGA's sequencer: which planes a CPU write reaches and how CPU addresses map onto the planes.
#pragma once

#include <cstdint>

class PortTable;

// The sequencer's register indices, as written to its index port.
enum SeqRegister : uint8_t {
  kSeqReset = 0x00,
  kSeqClockingMode = 0x01,
  kSeqMapMask = 0x02,
  kSeqCharacterMapSelect = 0x03,
  kSeqMemoryMode = 0x04,
};
constexpr int kSeqRegisterCount = 5;

struct Sequencer {
  uint8_t index = 0;               // the register the data port reaches (any value; 5 and up reach none)
  uint8_t reset = 0;               // 00h bit 0 asynchronous, bit 1 synchronous reset (kept, not acted on)
  uint8_t clockingMode = 0;        // 01h bit 0 8-dot characters, bit 3 half dot clock, bit 5 screen off (kept)
  uint8_t mapMask = 0x03;          // 02h bits 0-3: the planes that a CPU write reaches
  uint8_t characterMapSelect = 0;  // 03h bits 0-1, 4 and 2-3, 5: the fonts of text mode (kept)
  uint8_t memoryMode = 0x02;       // 04h bit 1 extended memory, bit 2 odd/even off, bit 3 chain-4

  // Chained (mode 13h): the low two bits of a CPU address pick the plane.
  bool Chain4() const { return (memoryMode & 0x08) != 0; }
  // Whether plane p takes CPU writes.
  bool PlaneWritable(int p) const { return (mapMask & (1 << p)) != 0; }

  // Answers the index port 3C4h and the data port 3C5h; a write of a register marks the raster as
  // changed. Reads of a register past the last give FFh.
  void RegisterPorts(PortTable& ports, bool& rasterDirty);
};
