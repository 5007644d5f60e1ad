// The intro captions: bands of the caption sheet shown one after another on black.
#include "driver/intro.h"

#include <cstdint>

#include "machine/cpu.h"
#include "machine/palette.h"
#include "machine/screen.h"
#include "runtime/gfxkit.h"
#include "runtime/heap.h"

Palette CaptionPalette{};

namespace {

// One caption: the band of rows grabbed (columns 10..319), the waits around it in
// milliseconds, the row it is drawn at and the last palette entry its fade-in sets.
struct Caption {
  int16_t top, bottom;
  uint32_t beforeMs;
  int16_t drawRow;
  int lastEntry;
  uint32_t holdMs;
  uint32_t afterMs;
};

const Caption kCaptions[] = {
    {150, 199, 760, 80, 90, 1500, 900},   // the authors' names, PRESENTS
    {5, 54, 800, 63, 90, 1500, 0},        // A, the group's name, PRODUCTION
    {81, 112, 700, 82, 100, 900, 1000},   // RELEASED AT
    {111, 150, 800, 82, 100, 1000, 300},  // the event and the year
    {64, 80, 0, 85, 100, 700, 600},       // the title
};

void ShowCaption(const Caption& c) {
  const uint32_t size = ImageSize(10, c.top, kScreenWidth - 1, c.bottom);
  uint8_t* buffer = static_cast<uint8_t*>(GetMem(size));
  GetImage(10, c.top, kScreenWidth - 1, c.bottom, buffer);
  ClearScreen();
  Delay(c.beforeMs);
  PutImage(10, c.drawRow, buffer, 0);
  FadeToPalette(CaptionPalette, 10, c.lastEntry, 15);
  Delay(c.holdMs);
  FadeToColour(0, 0, 0, 15);
  FreeMem(buffer, size);
  Delay(c.afterMs);
}

}  // namespace

void IntroCaptions() {
  for (const Caption& caption : kCaptions) ShowCaption(caption);
  ClearScreen();
  FadeToPalette(CaptionPalette, 10, 100, 0);
}
