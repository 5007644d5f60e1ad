// The VGA's attribute controller: how a pixel's or a character's colour becomes a DAC index.
#pragma once

#include <array>
#include <cstdint>

class PortTable;

// The attribute controller's register indices.
enum AttrRegister : uint8_t {
  kAttrPalette = 0x00,  // 00h-0Fh: the sixteen palette registers
  kAttrModeControl = 0x10,
  kAttrOverscanColour = 0x11,
  kAttrColourPlaneEnable = 0x12,
  kAttrHorizontalPanning = 0x13,
  kAttrColourSelect = 0x14,
};
constexpr int kAttrRegisterCount = 0x15;

// The BIOS's mode set loads the registers directly; a program reaches them through 3C0h, which
// takes an index and a register's value in turn.
struct AttributeController {
  uint8_t index = 0x20;               // bits 0-4 the register 3C0h and 3C1h reach, bit 5 palette address source (kept)
  bool dataNext = false;              // the flip-flop: set, the next write of 3C0h goes to the register
  std::array<uint8_t, 16> palette{};  // 00h-0Fh bits 0-5: the DAC index of each of the 16 colours
  uint8_t modeControl = 0;            // 10h bit 0 graphics, bit 2 line graphics, bit 3 blink, bit 6 8-bit colour
  uint8_t overscanColour = 0;         // 11h: the border's DAC index (kept, the picture has no border)
  uint8_t colourPlaneEnable = 0;      // 12h bits 0-3: the planes that reach the palette (kept)
  uint8_t horizontalPanning = 0;      // 13h bits 0-3: the picture's shift in pixels (kept)
  uint8_t colourSelect = 0;           // 14h bits 2-3: bits 6-7 of every text colour's DAC index

  bool GraphicsMode() const { return (modeControl & 0x01) != 0; }
  // The ninth column of a cell repeats the eighth for the line-drawing characters C0h-DFh.
  bool LineGraphics() const { return (modeControl & 0x04) != 0; }
  // Attribute bit 7 blinks the character instead of brightening the background.
  bool BlinkEnabled() const { return (modeControl & 0x08) != 0; }
  // The DAC index that text colour 0-15 is shown in.
  uint8_t TextDacIndex(int colour) const {
    return uint8_t(((colourSelect & 0x0C) << 4) | (palette[colour & 15] & 0x3F));
  }

  // The next write of 3C0h is an index again (what a read of the input status port 3DAh does).
  void ResetFlipFlop() { dataNext = false; }
  // Answers 3C0h (writes alternate between the index and the register it names; a read gives the
  // index) and 3C1h (reads the register); a write of a register marks the raster as changed.
  // Registers past the last read FFh and ignore writes.
  void RegisterPorts(PortTable& ports, bool& rasterDirty);
};
