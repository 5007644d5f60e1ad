// The plasma: a full-screen colour plasma of 4x7-pixel cells in an unchained mode with two pages.
#include "scenes/effects/plasma.h"

#include <cmath>
#include <numbers>

#include "machine/cpu.h"
#include "machine/ports.h"
#include "machine/screen.h"
#include "machine/vga_crtc.h"
#include "machine/vga_seq.h"
#include "runtime/bios.h"
#include "runtime/video_routines.h"
#include "scenes/scenes.h"

// The two waves; entry 255 is never read, every index being taken modulo 255.
std::array<uint8_t, 256> PlasmaSine{};
std::array<uint8_t, 256> PlasmaCosine{};

void BuildPlasmaTables() {
  for (int i = 0; i < 256; ++i) {
    const double angle = 2 * std::numbers::pi * i / 255;
    // Taken as bytes: 256 folds to 0, and the cosine's -72..328 folds into 0..255.
    PlasmaSine[i] = uint8_t(int(std::round(std::sin(angle) * 128)) + 128);
    PlasmaCosine[i] = uint8_t(int(std::round(std::cos(angle) * 200)) + 128);
  }
}

// Rows of 80 bytes, four pixels to a byte; a frame covers 59 of them, the display shows 57 and a line.
constexpr uint16_t kRowBytes = kScreenWidth / 4;
constexpr int kRows = 59;
// The second page starts a screen's height of rows on.
constexpr uint16_t kSecondPage = kScreenHeight * kRowBytes;

void SetPlasmaMode() {
  BiosSetVideoMode(0x13);
  OutPortW(kSeqIndex, IndexedWord(kSeqMemoryMode, 0x06));           // chain-4 and odd/even off
  OutPortW(kCrtcIndex, IndexedWord(kCrtcMaxScanLine, 0x46));        // each row on 7 lines
  OutPortW(kCrtcIndex, IndexedWord(kCrtcUnderlineLocation, 0x00));  // doubleword addressing off
  OutPortW(kCrtcIndex, IndexedWord(kCrtcModeControl, 0xE3));        // byte addressing
  FillVideoWords(0, 0, 16000);                                      // both pages, all four planes
}

void SetPlasmaPalette() {
  for (int i = 0; i <= 63; ++i) {
    SetDacEntry(uint8_t(i), uint8_t(i / 2), uint8_t(i / 8), uint8_t(i));
    SetDacEntry(uint8_t(127 - i), uint8_t(i / 4), uint8_t(i / 16), uint8_t(i));
    SetDacEntry(uint8_t(127 + i), uint8_t(i), uint8_t(i / 4), uint8_t(i / 16));
    SetDacEntry(uint8_t(254 - i), uint8_t(i), uint8_t(i / 4), uint8_t(i / 8));
  }
}

void SetDisplayStart(uint16_t offset) {
  OutPortW(kCrtcIndex, IndexedWord(kCrtcStartAddressHigh, uint8_t(offset >> 8)));
  OutPortW(kCrtcIndex, IndexedWord(kCrtcStartAddressLow, uint8_t(offset)));
}

void PlasmaFrame(PlasmaState& state) {
  WaitForRetrace();
  state.page = state.page == 0 ? kSecondPage : 0;
  // Shown from the next frame on, once this one is drawn.
  SetDisplayStart(state.page);
  --state.p;
  state.q += 2;
  const unsigned s = PlasmaSine[state.q % 255];
  for (unsigned y = 0; y < kRows; ++y) {
    const unsigned r = PlasmaSine[(state.p + y) % 255];
    for (unsigned x = 0; x < kRowBytes; ++x) {
      const uint8_t v = uint8_t(PlasmaCosine[(s + y) % 255] + PlasmaSine[(r + x) % 255]);
      const uint8_t colour = v % 255;  // 255 is shown as 0
      PokeVideo(uint16_t(state.page + kRowBytes * y + x), colour);
    }
  }
  ++state.frame;
}

void PlasmaScene() {
  SetPlasmaMode();
  SetPlasmaPalette();
  BuildPlasmaTables();
  PlasmaState state;  // P 50, Q 90, page 0
  do {
    PlasmaFrame(state);
  } while (state.frame <= 400);
}
