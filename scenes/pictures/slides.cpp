// The five photograph slides: each picture is drawn while the palette is black, then rises
// out of black in one slow fade, and the slide ends the moment the fade is complete.
#include "machine/palette.h"
#include "machine/screen.h"
#include "runtime/gfxkit.h"
#include "runtime/heap.h"
#include "assets/pictures.h"
#include "scenes/scenes.h"

namespace {

// The palette of the slide being shown, as LoadPcxImage gives it: the target of the fade-in.
Palette slidePalette;

// Decodes a picture into the hidden page and its palette into slidePalette.
void LoadSlidePicture(const EmbeddedPicture& picture) {
  CheckError(LoadPcxImage(picture.data, picture.length, slidePalette));
}

// Grabs the rectangle (x1, y1)-(x2, y2) of the hidden page into a buffer of exactly its
// ImageSize, draws it with its top-left corner at (x, y) and releases the buffer.
void CopyToScreen(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x, int16_t y) {
  const uint32_t size = ImageSize(x1, y1, x2, y2);
  auto* buffer = static_cast<uint8_t*>(GetMem(size));
  GetImage(x1, y1, x2, y2, buffer);
  PutImage(x, y, buffer, 0);
  FreeMem(buffer, size);
}

// The first half of every slide: mode 13h, the picture decoded, the whole DAC black at
// once, then the rectangle drawn, still invisible.
void DrawSlide(const EmbeddedPicture& picture, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x, int16_t y) {
  SetGraphicsMode();
  LoadSlidePicture(picture);
  FadeToColour(0, 0, 0, 0);
  CopyToScreen(x1, y1, x2, y2, x, y);
}

// The second half: black once more, then entries 1..255 fade in over 67 ticks; entry 0
// stays black throughout.
void FadeInSlide() {
  FadeToColour(0, 0, 0, 0);
  FadeToPalette(slidePalette, 1, 255, 67);
}

}  // namespace

// The close-up: rows 50..189, columns 0..290 of the picture in their own place.
void CloseUpSlide() {
  DrawSlide(CloseUpPicture, 0, 50, 290, 189, 0, 50);
  FadeInSlide();
}

// The portrait, one column right and five rows up, under the joke caption band of the seated
// picture; the whole slide is shown with the seated picture's grey ramp.
void PortraitSlide() {
  DrawSlide(PortraitPicture, 0, 0, 318, 198, 1, -5);
  LoadSlidePicture(SeatedPicture);
  CopyToScreen(0, 179, kScreenWidth - 1, kScreenHeight - 1, 50, 177);
  FadeInSlide();
}

// The costume: the whole picture, then rows 120..140 painted black across the screen.
void CostumeSlide() {
  DrawSlide(CostumePicture, 0, 0, 318, 198, 0, 0);
  SetDrawColour(0);
  FillBox(0, 120, kScreenWidth - 1, 140);
  FadeInSlide();
}

// The seated man: rows 0..180 in place, without the joke caption below.
void SeatedSlide() {
  DrawSlide(SeatedPicture, 0, 0, 318, 180, 0, 0);
  FadeInSlide();
}

// The stage: rows 0..185 in place, without the picture's last line.
void StageSlide() {
  DrawSlide(StagePicture, 0, 0, 318, 185, 0, 0);
  FadeInSlide();
}
