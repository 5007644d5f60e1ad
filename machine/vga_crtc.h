// The VGA's CRT controller: the picture's timing, its start in video memory, the addressing mode
// and the text cursor.
#pragma once

#include <cstdint>

class PortTable;

// The CRT controller's register indices, as written to its index port 3D4h.
enum CrtcRegister : uint8_t {
  kCrtcHorizontalTotal = 0x00,
  kCrtcHorizontalDisplayEnd = 0x01,
  kCrtcHorizontalBlankStart = 0x02,
  kCrtcHorizontalBlankEnd = 0x03,
  kCrtcHorizontalRetraceStart = 0x04,
  kCrtcHorizontalRetraceEnd = 0x05,
  kCrtcVerticalTotal = 0x06,
  kCrtcOverflow = 0x07,
  kCrtcPresetRowScan = 0x08,
  kCrtcMaxScanLine = 0x09,
  kCrtcCursorStart = 0x0A,
  kCrtcCursorEnd = 0x0B,
  kCrtcStartAddressHigh = 0x0C,
  kCrtcStartAddressLow = 0x0D,
  kCrtcCursorLocationHigh = 0x0E,
  kCrtcCursorLocationLow = 0x0F,
  kCrtcVerticalRetraceStart = 0x10,
  kCrtcVerticalRetraceEnd = 0x11,
  kCrtcVerticalDisplayEnd = 0x12,
  kCrtcOffset = 0x13,
  kCrtcUnderlineLocation = 0x14,
  kCrtcVerticalBlankStart = 0x15,
  kCrtcVerticalBlankEnd = 0x16,
  kCrtcModeControl = 0x17,
  kCrtcLineCompare = 0x18,
};
constexpr int kCrtcRegisterCount = 25;

// The display's timing is fixed (70.086 Hz, the machine's clock), so the timing registers are
// kept as written and not acted on; the scan-out reads the others.
struct CrtController {
  uint8_t index = 0;                   // the register the data port reaches (25 and up reach none)
  uint8_t horizontalTotal = 0;         // 00h: character clocks per scan line, less 5 (kept)
  uint8_t horizontalDisplayEnd = 0;    // 01h: the last displayed character clock (kept)
  uint8_t horizontalBlankStart = 0;    // 02h: the character clock where blanking starts (kept)
  uint8_t horizontalBlankEnd = 0;      // 03h bits 0-4 blanking end, bits 5-6 display skew (kept)
  uint8_t horizontalRetraceStart = 0;  // 04h: the character clock where the retrace starts (kept)
  uint8_t horizontalRetraceEnd = 0;    // 05h bits 0-4 retrace end, bits 5-6 skew, bit 7 blank end bit 5 (kept)
  uint8_t verticalTotal = 0;           // 06h: scan lines per frame less 2, bits 0-7 (kept)
  uint8_t overflow = 0;                // 07h: bits 8 and 9 of the vertical counts (kept)
  uint8_t presetRowScan = 0;           // 08h bits 0-4 first line of the top row, bits 5-6 byte panning (kept)
  uint8_t maxScanLine = 0x4F;          // 09h bits 0-4 lines per character row less 1, bit 7 double scan
  uint8_t cursorStart = 0;             // 0Ah bits 0-4 the cursor's first line in its cell, bit 5 cursor off
  uint8_t cursorEnd = 0;               // 0Bh bits 0-4 the cursor's last line in its cell
  uint8_t startAddressHigh = 0;        // 0Ch: bits 8-15 of the address the picture starts at
  uint8_t startAddressLow = 0;         // 0Dh: bits 0-7 of it
  uint8_t cursorLocationHigh = 0;      // 0Eh: bits 8-15 of the address the cursor is shown at
  uint8_t cursorLocationLow = 0;       // 0Fh: bits 0-7 of it
  uint8_t verticalRetraceStart = 0;    // 10h: the scan line where the retrace starts, bits 0-7 (kept)
  uint8_t verticalRetraceEnd = 0;      // 11h bits 0-3 retrace end, bit 7 registers 0-7 protected (kept)
  uint8_t verticalDisplayEnd = 0;      // 12h: the last displayed scan line, bits 0-7 (kept)
  uint8_t offset = 0x28;               // 13h: the address counter's advance per character row, in pairs
  uint8_t underlineLocation = 0;       // 14h bits 0-4 underline line, bit 6 doubleword addressing
  uint8_t verticalBlankStart = 0;      // 15h: the scan line where blanking starts (kept)
  uint8_t verticalBlankEnd = 0;        // 16h: the scan line where blanking ends (kept)
  uint8_t modeControl = 0;             // 17h bit 6 byte addressing (word addressing when clear), bit 7 sync on
  uint8_t lineCompare = 0;             // 18h: the scan line where the address counter restarts, bits 0-7 (kept)

  // The address in the planes that the picture starts at.
  uint16_t StartAddress() const { return uint16_t(startAddressHigh << 8 | startAddressLow); }
  // The address of the cell that the text cursor is shown at.
  uint16_t CursorLocation() const { return uint16_t(cursorLocationHigh << 8 | cursorLocationLow); }
  // Scan lines in one character row (one row of the address counter, before double scan).
  int CharacterRowLines() const { return (maxScanLine & 0x1F) + 1; }
  bool DoubleScan() const { return (maxScanLine & 0x80) != 0; }
  // The address counter's advance from one character row to the next.
  uint32_t RowPitch() const { return uint32_t(offset) * 2; }
  bool CursorOff() const { return (cursorStart & 0x20) != 0; }
  int CursorFirstLine() const { return cursorStart & 0x1F; }
  int CursorLastLine() const { return cursorEnd & 0x1F; }
  // How the address counter becomes an offset into the planes: x4, x1 or x2.
  bool DoublewordAddressing() const { return (underlineLocation & 0x40) != 0; }
  bool ByteAddressing() const { return (modeControl & 0x40) != 0; }

  // Answers the index port 3D4h and the data port 3D5h; a write of a register marks the raster
  // as changed. Reads of a register past the last give FFh.
  void RegisterPorts(PortTable& ports, bool& rasterDirty);
};
