// The mock failure screen: two red lines inside a frame of block characters that blinks
// three times, in the text mode the ending brings back.
#include "scenes/effects/guru_meditation.h"

#include "machine/cpu.h"
#include "machine/screen.h"
#include "runtime/bios.h"
#include "runtime/console.h"
#include "scenes/scenes.h"

namespace {

// Text colours: red for the lines and the lit frame, black for the hidden frame.
constexpr uint8_t kRed = 4;
constexpr uint8_t kBlack = 0;

// Bit 5 of the cursor start line switches the cursor off (bit 4 comes along with it).
constexpr uint8_t kCursorOff = 0x30;

// Writes ch count times from the cursor on.
void WriteRepeated(uint8_t ch, int count) {
  for (int i = 0; i < count; ++i) WriteChar(ch);
}

}  // namespace

void DrawGuruBox(uint8_t colour) {
  TextColor(colour);
  for (int row = 1; row <= 5; ++row) {
    GotoXY(1, row);
    WriteChar(kGuruSide);
  }
  GotoXY(2, 1);
  WriteRepeated(kGuruEdge, 78);
  GotoXY(1, 6);
  WriteRepeated(kGuruEdge, kTextColumns - 1);
  // Replaces the top edge's last half block; column 80 is never written, so nothing wraps.
  for (int row = 1; row <= 5; ++row) {
    GotoXY(kTextColumns - 1, row);
    WriteChar(kGuruSide);
  }
}

void GuruMeditationScene() {
  TextBackground(kBlack);
  ClrScr();
  TextColor(kRed);
  GotoXY(kGuruTextColumn, kGuruFailureRow);
  Write(kGuruFailureLine);
  GotoXY(kGuruTextColumn, kGuruNumberRow);
  Write(kGuruNumberLine);
  // The cursor stays hidden after the scene.
  BiosSetCursorShape(kCursorOff, 0);
  for (int blink = 0; blink < 3; ++blink) {
    DrawGuruBox(kRed);
    Delay(1000);
    DrawGuruBox(kBlack);
    Delay(1000);
  }
}
