// The graphics kit: mode 13h drawing, PCX decoding into the hidden page, palette fades.
#include "runtime/gfxkit.h"

#include <cstring>

#include "machine/cpu.h"
#include "machine/ports.h"
#include "machine/program_exit.h"
#include "runtime/bios.h"
#include "runtime/console.h"
#include "runtime/heap.h"
#include "runtime/pc.h"

namespace {

// Works on two surfaces: LoadPcxImage decodes into the hidden page and GetImage cuts rectangles
// out of it, while PutImage, FillBox, PutPixel and ClearScreen draw on the visible screen. Colours
// travel separately: LoadPcxImage only hands back a palette, and the fades write one to the DAC
// through its ports. GraphicsKitInit must run before LoadPcxImage or GetImage, because it
// allocates the hidden page from the current PC's heap.
GfxState& Gfx() { return CurrentPc().gfx; }

// The kit's error codes for pictures that do not decode.
enum PcxError : uint16_t {
  kPcxOk = 0,
  kPcxTooShort = 1,   // smaller than a header, a marker and a palette
  kPcxBadHeader = 2,  // not a 320x200 picture of one 8-bit plane, run-length encoded
  kPcxTruncated = 3,  // the run-length data ends before the picture does
  kPcxOverrun = 4,    // a run reaches past the picture's last pixel
  kPcxNoPalette = 5,  // no 256-colour palette marker before the palette
};

// Indexed by PcxError value, so the order must match the enum.
constexpr const char* kKitMessages[] = {
    "No error",
    "Picture file too short",
    "Not a 320x200 256-colour PCX picture",
    "Picture data ends before the picture does",
    "Picture data runs past the end of the picture",
    "Picture has no 256-colour palette",
};

constexpr size_t kPcxHeader = 128;
constexpr size_t kPcxPalette = 769;  // the marker byte 12 and 768 bytes

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Rounds num / den half away from zero (den > 0).
int RoundedQuotient(int num, int den) {
  // Doubling both sides lets the half be added in whole numbers: -63 / 4 gives (126 + 4) / 8 = 16,
  // returned as -16.
  const int magnitude = (2 * (num < 0 ? -num : num) + den) / (2 * den);
  return num < 0 ? -magnitude : magnitude;
}

// The index is set once, as the DAC moves on by itself after every three components. values starts
// at entry 0, not at first: with first = 2 the reading begins at values[6].
void WriteDacRange(const uint8_t* values, int first, int last) {
  OutPortB(kDacWriteIndex, uint8_t(first));
  for (int i = first * 3; i < (last + 1) * 3; ++i) OutPortB(kDacData, values[i]);
}

void ReadDacRange(uint8_t* values, int first, int last) {
  OutPortB(kDacReadIndex, uint8_t(first));
  for (int i = first * 3; i < (last + 1) * 3; ++i) values[i] = InPortB(kDacData);
}

}  // namespace

void SetGraphicsMode() {
  GfxState& g = Gfx();
  // Mode 13h is not remembered, so a second call keeps the mode saved by the first.
  if (BiosVideoMode() != 0x13) {
    g.savedMode = BiosVideoMode();
    g.modeSaved = true;
  }
  BiosSetVideoMode(0x13);
}

void RestoreVideoMode() { BiosSetVideoMode(Gfx().modeSaved ? Gfx().savedMode : 3); }

uint16_t LoadPcxImage(const uint8_t* data, uint32_t size, Palette& palette) {
  // The minimum of 897 bytes keeps the header and palette reads below within the data.
  if (data == nullptr || size < kPcxHeader + kPcxPalette) return kPcxTooShort;
  const uint8_t* h = data;
  if (h[0] != 10 || h[2] != 1 || h[3] != 8 || Le16(h + 4) != 0 || Le16(h + 6) != 0 || Le16(h + 8) != kScreenWidth - 1 ||
      Le16(h + 10) != kScreenHeight - 1 || h[65] != 1 || Le16(h + 66) < kScreenWidth)
    return kPcxBadHeader;
  // Checked before decoding, so a missing palette leaves the hidden page untouched.
  if (data[size - kPcxPalette] != 12) return kPcxNoPalette;
  const size_t bytesPerLine = Le16(h + 66);
  uint8_t* page = Gfx().hiddenPage;
  const uint8_t* in = data + kPcxHeader;
  const uint8_t* end = data + size - kPcxPalette;
  // Rows are bytesPerLine long; only their first kScreenWidth bytes are picture.
  const size_t total = bytesPerLine * kScreenHeight;
  size_t pos = 0;
  while (pos < total) {
    if (in >= end) return kPcxTruncated;
    uint8_t byte = *in++;
    size_t count = 1;
    // The low six bits are a run length: 0xC5 0x07 stands for five pixels of 7. A single pixel of
    // 0xC0 or above therefore needs a run of one. A count of 0 writes nothing but still uses up
    // two bytes, so the loop moves on.
    if (byte >= 0xC0) {
      count = byte & 0x3F;
      if (in >= end) return kPcxTruncated;
      byte = *in++;
    }
    // Runs may cross row ends, so the limit is the whole picture. Pixels decoded before a failure
    // stay in the hidden page, but palette is not changed.
    if (pos + count > total) return kPcxOverrun;
    for (size_t i = 0; i < count; ++i, ++pos) {
      // With 322 bytes per line, pos 645 is row 2, x 1; x 320 and 321 are padding and are dropped.
      const size_t x = pos % bytesPerLine;
      if (x < kScreenWidth) page[(pos / bytesPerLine) * kScreenWidth + x] = byte;
    }
  }
  const uint8_t* pal = data + size - 768;
  // The file has 8-bit components and the DAC takes 6-bit ones: 255 becomes 63.
  for (int i = 0; i < 768; ++i) palette[i] = pal[i] >> 2;
  return kPcxOk;
}

const char* KitErrorText(uint16_t code) {
  if (code < sizeof kKitMessages / sizeof kKitMessages[0]) return kKitMessages[code];
  return "Unknown error";
}

void CheckError(uint16_t code) {
  if (code == 0) return;
  // The message is written as text cells, so a graphics mode has to be left first.
  if (BiosVideoMode() > 3) BiosSetVideoMode(3);
  WriteLn();
  Write("ERROR: ");
  Write(KitErrorText(code));
  WriteLn();
  Write("PROGRAM HALTED.");
  WriteLn();
  WriteLn();
  throw ProgramExit{255};
}

uint32_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // Six bytes of header come before the pixels: corners (0, 0) and (15, 15) need 16 * 16 + 6 =
  // 262.
  return uint32_t((y2 - y1 + 1) * (x2 - x1 + 1) + 6);
}

void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* buffer) {
  const int width = x2 - x1 + 1, height = y2 - y1 + 1;
  buffer[0] = uint8_t(width), buffer[1] = uint8_t(width >> 8);
  buffer[2] = uint8_t(height), buffer[3] = uint8_t(height >> 8);
  const uint8_t* page = Gfx().hiddenPage;
  for (int r = 0; r < height; ++r) {
    const int y = y1 + r;
    uint8_t* row = buffer + 6 + r * width;
    for (int c = 0; c < width; ++c) {
      const int x = x1 + c;
      // Pixels outside the page are stored as 0, so the rows keep their full width.
      row[c] = (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) ? page[y * kScreenWidth + x] : 0;
    }
  }
}

void PutImage(int16_t x, int16_t y, const uint8_t* buffer, int /*mode*/) {
  const int width = Le16(buffer), height = Le16(buffer + 2);
  // Columns cut off at the left are skipped in both source and target: width 16 at x = -5 gives
  // skip 5 and 11 columns from screen column 0. At x = 310 only 10 columns remain.
  const int skip = x < 0 ? -x : 0;
  const int columns = (x + width > kScreenWidth ? kScreenWidth - x : width) - skip;
  if (columns <= 0) return;
  for (int r = 0; r < height; ++r) {
    const int sy = y + r;
    if (sy < 0) continue;            // above the top edge: not shown
    if (sy >= kScreenHeight) break;  // clipped at the bottom edge
    PokeVideoBlock(uint16_t(sy * kScreenWidth + x + skip), buffer + 6 + r * width + skip, size_t(columns));
  }
}

void ClearScreen() {
  static const uint8_t kZeros[kScreenBytes] = {};
  PokeVideoBlock(0, kZeros, kScreenBytes);
}

void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const uint8_t colour = Gfx().drawColour;
  for (int y = y1 < 0 ? 0 : y1; y <= y2 && y < kScreenHeight; ++y)
    for (int x = x1 < 0 ? 0 : x1; x <= x2 && x < kScreenWidth; ++x) PokeVideo(uint16_t(y * kScreenWidth + x), colour);
}

void PutPixel(int16_t x, int16_t y) { PokeVideo(uint16_t(y * kScreenWidth + x), Gfx().drawColour); }

void SetDrawColour(uint8_t colour) { Gfx().drawColour = colour; }

void FadeToPalette(const Palette& palette, int first, int last, int ticks) {
  // Keeps the division by ticks below from dividing by zero.
  if (ticks <= 0) ticks = 1;
  Palette start{}, now{};
  // The fade starts from what the DAC holds now, whoever set it.
  ReadDacRange(start.data(), first, last);
  for (int i = 0; i <= ticks; ++i) {
    // Noted before the step's work, so the time spent on it counts towards the tick waited for
    // below.
    const uint16_t noted = TickCount();
    // Each step is worked out from start, so rounding errors do not add up and the last step hits
    // the target exactly. From 63 to 0 in 4 ticks, step 1 gives 63 - 16 = 47.
    for (int k = first * 3; k < (last + 1) * 3; ++k)
      now[k] = uint8_t(start[k] + RoundedQuotient((palette[k] - start[k]) * i, ticks));
    WriteDacRange(now.data(), first, last);
    while (TickCount() == noted) HaltUntilInterrupt();
  }
}

void FadeToColour(uint8_t r, uint8_t g, uint8_t b, int ticks) {
  Palette target{};
  // The components go to the DAC unscaled, so they are 6-bit values, 0 to 63.
  for (int i = 0; i < 256; ++i) target[i * 3] = r, target[i * 3 + 1] = g, target[i * 3 + 2] = b;
  FadeToPalette(target, 0, 255, ticks);
}

const uint8_t* HiddenPage() { return Gfx().hiddenPage; }

void GraphicsKitInit() {
  GfxState& g = Gfx();
  // GetMem ends the program when the heap is too small, so the pointer needs no null check.
  g.hiddenPage = static_cast<uint8_t*>(GetMem(kScreenBytes));
  std::memset(g.hiddenPage, 0, kScreenBytes);
  g.drawColour = 15;
  g.modeSaved = false;
  g.savedMode = 3;
}
