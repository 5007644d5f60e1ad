// The closing picture: a hand holding a floppy disk, shown at once and held for 800 ms.
#include "machine/cpu.h"
#include "machine/palette.h"
#include "machine/screen.h"
#include "runtime/gfxkit.h"
#include "runtime/heap.h"
#include "assets/pictures.h"
#include "scenes/scenes.h"

namespace {

// DiskPicture's palette; entries 1..200 of it are shown.
Palette closingPalette;

}  // namespace

void ClosingScene() {
  SetGraphicsMode();
  CheckError(LoadPcxImage(DiskPicture.data, DiskPicture.length, closingPalette));
  const uint32_t size = ImageSize(0, 0, kScreenWidth - 1, kScreenHeight - 1);
  auto* buffer = static_cast<uint8_t*>(GetMem(size));
  // Entry 0 stays the default black.
  FadeToPalette(closingPalette, 1, 200, 0);
  GetImage(0, 0, kScreenWidth - 1, kScreenHeight - 1, buffer);
  // Drawn one pixel right of and below its place: the screen's top row and left column stay
  // black, the picture's last column and row are clipped away.
  PutImage(1, 1, buffer, 0);
  Delay(800);
  FreeMem(buffer, size);
}
