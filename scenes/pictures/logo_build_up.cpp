// The logo build-up: the computer maker's letter logo pops up and is cut away, its gravestone
// takes its place, the screen flashes white and the stamped gravestone emerges from the white.
#include "machine/cpu.h"
#include "machine/palette.h"
#include "machine/screen.h"
#include "runtime/gfxkit.h"
#include "runtime/heap.h"
#include "assets/pictures.h"
#include "scenes/scenes.h"

namespace {

// LogoSheet's palette, and from the stamp's decoding on StampPicture's.
Palette logoPalette;

// The one image buffer of the moment and its size in bytes.
uint8_t* logoBuffer = nullptr;
uint32_t logoBufferSize = 0;

// Allocates exactly ImageSize bytes for the rectangle (x1, y1)-(x2, y2).
void AllocateFor(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  logoBufferSize = ImageSize(x1, y1, x2, y2);
  logoBuffer = static_cast<uint8_t*>(GetMem(logoBufferSize));
}

void ReleaseBuffer() {
  FreeMem(logoBuffer, logoBufferSize);
  logoBuffer = nullptr;
  logoBufferSize = 0;
}

}  // namespace

void LogoBuildUp() {
  SetGraphicsMode();
  CheckError(LoadPcxImage(LogoSheet.data, LogoSheet.length, logoPalette));
  AllocateFor(5, 55, 150, 148);
  // Entries 10..100 take the sheet's colours while the screen is still black; 1, 4 and 8
  // keep the default palette's blue, red and dark grey, which the logo is drawn in.
  FadeToPalette(logoPalette, 10, 100, 0);
  GetImage(5, 55, 150, 148, logoBuffer);
  Delay(500);
  PutImage(100, 50, logoBuffer, 0);
  FadeToPalette(logoPalette, 10, 100, 0);
  Delay(600);
  ReleaseBuffer();
  ClearScreen();

  // The gravestone is grabbed from the sheet before the stamp replaces the hidden page.
  AllocateFor(160, 0, kScreenWidth - 1, 125);
  GetImage(160, 0, kScreenWidth - 1, 125, logoBuffer);
  CheckError(LoadPcxImage(StampPicture.data, StampPicture.length, logoPalette));
  PutImage(90, 50, logoBuffer, 0);
  ReleaseBuffer();
  Delay(600);

  AllocateFor(0, 0, 239, kScreenHeight - 1);
  GetImage(0, 0, 239, kScreenHeight - 1, logoBuffer);
  FadeToColour(63, 63, 63, 0);
  // Colour 0 is white now, so the cleared screen stays white.
  ClearScreen();
  // Clipped at the bottom edge to the first 158 rows.
  PutImage(77, 42, logoBuffer, 0);
  // Only entries 0..64 leave the white: the background darkens to black, 65..255 stay white.
  FadeToPalette(logoPalette, 0, 64, 15);
  ReleaseBuffer();
  Delay(2500);
}
