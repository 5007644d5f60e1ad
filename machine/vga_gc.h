// The VGA's graphics controller: how CPU reads and writes combine with the planes.
#pragma once

#include <cstdint>

class PortTable;

// The graphics controller's register indices, as written to its index port.
enum GcRegister : uint8_t {
  kGcSetReset = 0x00,
  kGcEnableSetReset = 0x01,
  kGcColourCompare = 0x02,
  kGcDataRotate = 0x03,
  kGcReadMapSelect = 0x04,
  kGcGraphicsMode = 0x05,
  kGcMiscellaneous = 0x06,
  kGcColourDontCare = 0x07,
  kGcBitMask = 0x08,
};
constexpr int kGcRegisterCount = 9;

// The program writes the planes in write mode 0 without rotation, masking or set/reset, so the
// CPU's access acts on the read map select only; the other registers are kept as written.
struct GraphicsController {
  uint8_t index = 0;           // the register the data port reaches (9 and up reach none)
  uint8_t setReset = 0;        // 00h bits 0-3: the value each plane takes in write mode 0 when enabled
  uint8_t enableSetReset = 0;  // 01h bits 0-3: the planes that take the set/reset value
  uint8_t colourCompare = 0;   // 02h bits 0-3: the colour that read mode 1 looks for
  uint8_t dataRotate = 0;      // 03h bits 0-2 rotate count, bits 3-4 function (copy, AND, OR, XOR)
  uint8_t readMapSelect = 0;   // 04h bits 0-1: the plane that an unchained CPU read takes
  uint8_t graphicsMode = 0;    // 05h bits 0-1 write mode, bit 3 read mode, bit 4 odd/even, bit 6 256-colour
  uint8_t miscellaneous = 0;   // 06h bit 0 graphics, bit 1 chain odd/even, bits 2-3 memory window
  uint8_t colourDontCare = 0;  // 07h bits 0-3: the planes that read mode 1 compares
  uint8_t bitMask = 0;         // 08h bits 0-7: the bits of each byte that a write changes

  // The plane that an unchained CPU read takes.
  int ReadPlane() const { return readMapSelect & 3; }

  // Answers the index port 3CEh and the data port 3CFh. Reads of a register past the last give FFh.
  void RegisterPorts(PortTable& ports);
};
