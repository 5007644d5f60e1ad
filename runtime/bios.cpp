// The BIOS video service: mode sets with their registers and default palettes, the cursor, fonts.
#include "runtime/bios.h"

#include <array>
#include <iterator>

#include "machine/fonts.h"
#include "machine/palette.h"
#include "machine/screen.h"
#include "runtime/pc.h"

namespace {

// The 256-colour default palette: 16 standard colours, a grey ramp, nine bands of 24 hues
// (three intensities, three saturations each), eight blacks.
Palette MakeMode13Palette() {
  Palette p{};
  static const uint8_t kStandard[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
      {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  static const uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  // Each band's five levels, from its darkest to its brightest.
  static constexpr uint8_t kLevels[][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                           {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                           {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) p[i * 3 + c] = kStandard[i][c];
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) p[(16 + i) * 3 + c] = kGreys[i];
  // The bands fill the entries after the greys up to the eight blacks at the end.
  static_assert(32 + std::size(kLevels) * 24 + 8 == 256);
  for (int band = 0; band < int(std::size(kLevels)); ++band) {
    const uint8_t* l = kLevels[band];
    for (int k = 0; k < 24; ++k) {
      const int t = k % 4;
      uint8_t r = 0, g = 0, b = 0;
      switch (k / 4) {
        case 0:
          r = l[t], g = l[0], b = l[4];
          break;  // blue to magenta
        case 1:
          r = l[4], g = l[0], b = l[4 - t];
          break;  // magenta to red
        case 2:
          r = l[4], g = l[t], b = l[0];
          break;  // red to yellow
        case 3:
          r = l[4 - t], g = l[4], b = l[0];
          break;  // yellow to green
        case 4:
          r = l[0], g = l[4], b = l[t];
          break;  // green to cyan
        default:
          r = l[0], g = l[4 - t], b = l[4];
          break;  // cyan to blue
      }
      const int i = 32 + band * 24 + k;
      p[i * 3] = r, p[i * 3 + 1] = g, p[i * 3 + 2] = b;
    }
  }
  return p;
}

// The text mode's 64 colours (EGA rgbRGB bits: high bits two thirds, low bits one third).
Palette MakeTextPalette() {
  Palette p{};
  for (int i = 0; i < 64; ++i) {
    p[i * 3] = uint8_t(((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21);
    p[i * 3 + 1] = uint8_t(((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21);
    p[i * 3 + 2] = uint8_t((i & 1) * 42 + ((i >> 3) & 1) * 21);
  }
  return p;
}

const Palette kMode13Palette = MakeMode13Palette();
const Palette kTextPalette = MakeTextPalette();

// The attribute controller's palette registers of the text mode.
constexpr std::array<uint8_t, 16> kTextAttrPalette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                      0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

void SetMode13(Vga& vga) {
  vga.seq.mapMask = 0x0F;     // all planes
  vga.seq.memoryMode = 0x0E;  // chain-4, odd/even off, extended memory
  vga.gc.readMapSelect = 0x00;
  vga.gc.graphicsMode = 0x40;   // 256-colour shift mode
  vga.gc.miscellaneous = 0x05;  // graphics at A000h
  vga.crtc.maxScanLine = 0x41;  // double scan: each row on two lines
  vga.crtc.cursorStart = 0x20;  // no cursor
  vga.crtc.cursorEnd = 0x00;
  vga.crtc.offset = 0x28;
  vga.crtc.underlineLocation = 0x40;  // doubleword addressing
  vga.crtc.modeControl = 0xA3;
  for (int i = 0; i < 16; ++i) vga.attr.palette[i] = uint8_t(i);
  vga.attr.modeControl = 0x41;  // graphics, 8-bit colour
  vga.attr.colourSelect = 0x00;
  for (auto& plane : vga.planes) plane.fill(0);
  vga.dac.entries = kMode13Palette;
}

void SetMode3(Vga& vga) {
  vga.seq.mapMask = 0x03;     // planes 0 and 1: characters and attributes
  vga.seq.memoryMode = 0x02;  // odd/even, extended memory
  vga.gc.readMapSelect = 0x00;
  vga.gc.graphicsMode = 0x10;   // odd/even
  vga.gc.miscellaneous = 0x0E;  // text at B800h
  vga.crtc.maxScanLine = 0x4F;  // 16 lines per character row
  vga.crtc.cursorStart = 0x0D;  // underline cursor
  vga.crtc.cursorEnd = 0x0E;
  vga.crtc.offset = 0x28;
  vga.crtc.underlineLocation = 0x1F;
  vga.crtc.modeControl = 0xA3;  // word addressing
  vga.attr.palette = kTextAttrPalette;
  vga.attr.modeControl = 0x0C;  // text, line graphics, blink
  vga.attr.colourSelect = 0x00;
  for (auto& plane : vga.planes) plane.fill(0);
  for (int i = 0; i < kTextCells; ++i) {
    vga.planes[0][i * 2] = ' ';
    vga.planes[1][i * 2] = 0x07;
  }
  vga.dac.entries = kTextPalette;
}

}  // namespace

void BiosSetVideoMode(uint8_t mode) {
  Pc& pc = CurrentPc();
  Vga& vga = pc.vga;
  mode &= 0x7F;
  if (mode == 0x13) {
    SetMode13(vga);
  } else {
    SetMode3(vga);
    mode = 3;
  }
  vga.crtc.startAddressHigh = 0;
  vga.crtc.startAddressLow = 0;
  vga.crtc.cursorLocationHigh = 0;
  vga.crtc.cursorLocationLow = 0;
  vga.dac.writePos = 0;
  vga.dac.readPos = 0;
  vga.rasterDirty = true;
  pc.biosVideoMode = mode;
  pc.console.cursorX = 0;
  pc.console.cursorY = 0;
}

uint8_t BiosVideoMode() { return CurrentPc().biosVideoMode; }

void BiosSetCursorShape(uint8_t start, uint8_t end) {
  Vga& vga = CurrentPc().vga;
  vga.crtc.cursorStart = start & 0x3F;
  vga.crtc.cursorEnd = end & 0x1F;
  vga.rasterDirty = true;
}

void BiosSetCursorPosition(uint8_t row, uint8_t column) {
  Pc& pc = CurrentPc();
  const uint16_t at = uint16_t(row * kTextColumns + column);
  pc.vga.crtc.cursorLocationHigh = uint8_t(at >> 8);
  pc.vga.crtc.cursorLocationLow = uint8_t(at);
  pc.vga.rasterDirty = true;
}

const uint8_t* BiosGetFontAddress(uint8_t bh) {
  if (bh == 0x06) return kTextFont8x16;
  return kGraphicsFont8x8;
}

const Palette& BiosDefaultPalette13() { return kMode13Palette; }
