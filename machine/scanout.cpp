// Scan-out of the 256-colour modes (320 x 400) and of the 9x16-cell text mode (720 x 400).
#include "machine/scanout.h"

#include <cstring>

#include "machine/screen.h"

namespace {

// Each 8-pixel row of a glyph as eight bytes, 0xFF where the bit is set, leftmost first.
struct BitsToBytes {
  uint64_t table[256];
  constexpr BitsToBytes() : table() {
    for (int bits = 0; bits < 256; ++bits)
      for (int x = 0; x < 8; ++x)
        if (bits & (0x80 >> x)) table[bits] |= uint64_t(0xFF) << (8 * x);
  }
  uint64_t operator[](int i) const { return table[i]; }
};
constexpr BitsToBytes kBitsToBytes;

// The CRT controller's address counter turned into a plane offset by its addressing mode.
inline uint16_t PlaneOffset(const Vga& vga, uint32_t counter) {
  if (vga.crtc.DoublewordAddressing()) return uint16_t(counter << 2);
  if (vga.crtc.ByteAddressing()) return uint16_t(counter);
  return uint16_t(counter << 1);  // word addressing
}

// Scan lines that one row of the address counter lasts.
inline int LinesPerRow(const Vga& vga) {
  const int lines = vga.crtc.CharacterRowLines();
  return vga.crtc.DoubleScan() ? lines * 2 : lines;
}

void ScanOutGraphics(const Vga& vga, uint16_t start, uint8_t* out) {
  const int linesPerRow = LinesPerRow(vga);
  const uint32_t pitch = vga.crtc.RowPitch();
  int line = 0;
  for (uint32_t row = 0; line < kRasterLines; ++row) {
    uint8_t* first = out + line * kGraphicsRasterWidth;
    const uint32_t counter = start + row * pitch;
    // Each address holds four pixels side by side, one in each plane.
    for (int c = 0; c < kScreenWidth / 4; ++c) {
      const uint16_t offset = PlaneOffset(vga, counter + c);
      first[c * 4 + 0] = vga.planes[0][offset];
      first[c * 4 + 1] = vga.planes[1][offset];
      first[c * 4 + 2] = vga.planes[2][offset];
      first[c * 4 + 3] = vga.planes[3][offset];
    }
    ++line;
    for (int repeat = 1; repeat < linesPerRow && line < kRasterLines; ++repeat, ++line)
      std::memcpy(out + line * kGraphicsRasterWidth, first, kGraphicsRasterWidth);
  }
}

void ScanOutText(const Vga& vga, uint16_t start, uint64_t frameNumber, const uint8_t* font, uint8_t* out) {
  const int cellLines = vga.crtc.CharacterRowLines();
  const uint32_t pitch = vga.crtc.RowPitch();
  const bool blinkEnabled = vga.attr.BlinkEnabled();
  const bool lineGraphics = vga.attr.LineGraphics();
  // The cursor blinks every 8 frames, blinking characters every 16.
  const bool cursorOn = (frameNumber / 8) % 2 == 0;
  const bool blinkOn = (frameNumber / 16) % 2 == 0;
  const int cursorFirst = vga.crtc.CursorFirstLine();
  const int cursorLast = vga.crtc.CursorLastLine();
  const bool cursorShown = !vga.crtc.CursorOff();
  const uint16_t cursorAt = vga.CursorLocation();
  for (int line = 0; line < kRasterLines; ++line) {
    const int row = line / cellLines;
    const int cellLine = line % cellLines;
    uint8_t* dst = out + line * kTextRasterWidth;
    for (int col = 0; col < kTextColumns; ++col) {
      const uint32_t counter = start + row * pitch + col;
      const uint16_t offset = PlaneOffset(vga, counter);
      const uint8_t ch = vga.planes[0][offset];
      const uint8_t at = vga.planes[1][offset];
      int fg = at & 0x0F;
      int bg = blinkEnabled ? (at >> 4) & 0x07 : at >> 4;
      uint8_t bits = cellLine < 16 ? font[ch * 16 + cellLine] : 0;
      if (blinkEnabled && (at & 0x80) && !blinkOn) bits = 0;
      // The ninth column repeats the eighth for the line-drawing characters C0h..DFh.
      bool ninth = lineGraphics && ch >= 0xC0 && ch <= 0xDF && (bits & 1);
      if (cursorShown && cursorOn && uint16_t(counter) == cursorAt && cellLine >= cursorFirst &&
          cellLine <= cursorLast) {
        bits = 0xFF;
        ninth = true;
      }
      const uint8_t fgIndex = vga.attr.TextDacIndex(fg);
      const uint8_t bgIndex = vga.attr.TextDacIndex(bg);
      const uint64_t ink = kBitsToBytes[bits];
      const uint64_t pixels = (ink & (fgIndex * 0x0101010101010101ull)) | (~ink & (bgIndex * 0x0101010101010101ull));
      std::memcpy(dst + col * 9, &pixels, 8);
      dst[col * 9 + 8] = ninth ? fgIndex : bgIndex;
    }
  }
}

}  // namespace

int ScanOut(const Vga& vga, uint16_t startAddress, uint64_t frameNumber, const uint8_t* textFont,
            std::vector<uint8_t>& raster) {
  if (vga.GraphicsMode()) {
    raster.resize(kGraphicsRasterWidth * kRasterLines);
    ScanOutGraphics(vga, startAddress, raster.data());
    return kGraphicsRasterWidth;
  }
  raster.resize(kTextRasterWidth * kRasterLines);
  ScanOutText(vga, startAddress, frameNumber, textFont, raster.data());
  return kTextRasterWidth;
}
