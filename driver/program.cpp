// The program's main procedure: start-up, the sound set-up, the intro, the timeline, the ending.
#include "driver/program.h"

#include <cstdio>

#include "assets/pictures.h"
#include "driver/intro.h"
#include "driver/timeline.h"
#include "runtime/bios.h"
#include "runtime/console.h"
#include "machine/cp437.h"
#include "runtime/gfxkit.h"
#include "runtime/pc.h"
#include "runtime/soundkit.h"
#include "machine/timer.h"
#include "scenes/scenes.h"
#include "sound/music.h"
#include "machine/types.h"

namespace {

// The module handle, kept from the start of the music to the end of the timeline.
ModuleHandle Module = nullptr;

// Start-up of the services, in order.
void StartUp() {
  // The run-time library's heap and console are the PC's own; the graphics kit hooks the
  // timer and takes its hidden page.
  GraphicsKitInit();
  ConsoleInit();

  SoundDefaults();
  SoundOptions();
  SoundInit();
  Module = PlayModule("voranthe.s3m");

  SetGraphicsMode();
  CheckError(LoadPcxImage(CaptionSheet.data, CaptionSheet.length, CaptionPalette));
}

// The ending: text mode, the music stopped, the failure screen, three grey screens, the
// closing picture, the farewell lines.
void Ending() {
  RestoreVideoMode();
  Window(1, 1, kTextColumns, kTextRows);
  StopModule(Module);
  SoundClose();
  RunScene("GuruMeditationScene", GuruMeditationScene);
  Delay(500);
  FadeToColour(3, 3, 3, 0);
  Delay(1000);
  FadeToColour(15, 15, 15, 0);
  Delay(1000);
  FadeToColour(30, 30, 30, 0);
  Delay(1000);
  RunScene("ClosingScene", ClosingScene);
  FadeToColour(0, 0, 0, 15);
  TextMode3();
  TextColor(1);
  Window(1, 1, kTextColumns, kTextRows);
  WriteLn("THANK YOU FOR WATCHING THE VORANTHE");
  WriteLn("THIS IS OUR FIRST PRODUCTION, AND WAS CODED IN FOUR DAYS.");
  WriteLn("SEE READ.ME OR DOVIZI10.VEZ FOR MORE INFORMATION.");
}

}  // namespace

int RunVoranthe(Pc& pc) {
  PcScope scope(pc);
  int code = 0;
  try {
    StartUp();
    RunScene("IntroCaptions", IntroCaptions);
    RunTimeline();
    Ending();
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  SoundKitShutdown(pc);
  return code;
}

std::string FinalScreenText(const Pc& pc, bool colour) {
  std::string out;
  if (pc.biosVideoMode > 3) {
    if (!pc.runtimeErrorText.empty()) out = pc.runtimeErrorText + "\n";
    return out;
  }
  // ANSI colour numbers of the sixteen text colours (the PC orders red and blue the other way).
  static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const Vga& vga = pc.vga;
  auto cell = [&](int row, int col, int plane) {
    return vga.planes[plane][uint16_t((vga.StartAddress() + row * kTextColumns + col) << 1)];
  };
  int lastRow = -1;
  for (int row = 0; row < kTextRows; ++row)
    for (int col = 0; col < kTextColumns; ++col)
      if (cell(row, col, 0) != ' ' && cell(row, col, 0) != 0) lastRow = row;
  for (int row = 0; row <= lastRow; ++row) {
    int end = kTextColumns;
    while (end > 0 && (cell(row, end - 1, 0) == ' ' || cell(row, end - 1, 0) == 0)) --end;
    int attr = -1;
    for (int col = 0; col < end; ++col) {
      const uint8_t a = cell(row, col, 1);
      if (colour && a != attr) {
        const int fg = a & 15, bg = (a >> 4) & 7;
        out += "\x1b[" + std::to_string(fg >= 8 ? 90 + kAnsi[fg - 8] : 30 + kAnsi[fg]) + ";" +
               std::to_string(40 + kAnsi[bg]) + "m";
        attr = a;
      }
      const uint8_t ch = cell(row, col, 0);
      AppendCp437AsUtf8(out, ch);
    }
    if (colour && attr >= 0) out += "\x1b[0m";
    out += "\n";
  }
  return out;
}
