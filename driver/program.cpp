// The program's main procedure: start-up, the sound set-up, the intro, the timeline, the ending.
#include "driver/program.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "machine/cp437.h"
#include "machine/cpu.h"
#include "machine/program_exit.h"
#include "machine/screen.h"
#include "runtime/bios.h"
#include "runtime/console.h"
#include "runtime/gfxkit.h"
#include "runtime/heap.h"
#include "runtime/pc.h"
#include "runtime/soundkit.h"
#include "assets/pictures.h"
#include "scenes/scenes.h"
#include "sound/music.h"
#include "driver/intro.h"
#include "driver/scene_names.h"
#include "driver/timeline.h"
#include "platform/platform.h"

namespace {

// The module handle, kept from the start of the music to the end of the timeline.
ModuleHandle Module = nullptr;

// A path as the text screen shows it: bytes it cannot show as themselves become '?'.
std::string Printable(const std::string& path) {
  std::string out = path;
  for (char& c : out)
    if (uint8_t(c) < 0x20 || uint8_t(c) >= 0x7F) c = '?';
  return out;
}

// Start-up of the services, in order.
void StartUp(const ModuleChoice& choice) {
  // The run-time library's heap and console are the PC's own; the graphics kit hooks the
  // timer and takes its hidden page.
  GraphicsKitInit();
  ConsoleInit();

  SoundDefaults();
  ForceEightBitOutput();
  SoundInit();
  const ModuleLookup module = FindModule(choice);
  Module = PlayModule(module.path, module.lookedIn);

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
  RunScene(kGuruMeditationName, GuruMeditationScene);
  Delay(500);
  FadeToColour(3, 3, 3, 0);
  Delay(1000);
  FadeToColour(15, 15, 15, 0);
  Delay(1000);
  FadeToColour(30, 30, 30, 0);
  Delay(1000);
  RunScene(kClosingSceneName, ClosingScene);
  FadeToColour(0, 0, 0, 15);
  TextMode3();
  TextColor(1);
  Window(1, 1, kTextColumns, kTextRows);
  WriteLn("THANK YOU FOR WATCHING THE VORANTHE");
  WriteLn("THIS IS OUR FIRST PRODUCTION, AND WAS CODED IN FOUR DAYS.");
  WriteLn("SEE READ.ME OR DOVIZI10.VEZ FOR MORE INFORMATION.");
}

}  // namespace

ModuleLookup FindModule(const ModuleChoice& choice) {
  namespace fs = std::filesystem;
  if (!choice.file.empty()) {
    std::error_code error;
    if (fs::exists(platform::FsPath(choice.file), error)) return {choice.file, {}};
    return {choice.file, "Looked for " + Printable(choice.file)};
  }
  // Where to look, and how the folder reads in the message.
  std::vector<std::pair<fs::path, std::string>> places = {{kModuleName, "the current directory"}};
  if (!choice.programPath.empty()) {
    const fs::path folder = platform::FsPath(choice.programPath).parent_path();
    const fs::path data = (folder / ".." / "share" / "voranthe").lexically_normal();
    places.push_back({folder / kModuleName, Printable(platform::Utf8Path(folder))});
    places.push_back({data / kModuleName, Printable(platform::Utf8Path(data))});
  }
  std::string lookedIn = std::string("Looked for ") + kModuleName + " in ";
  for (size_t i = 0; i < places.size(); ++i) {
    std::error_code error;
    if (fs::exists(places[i].first, error)) return {platform::Utf8Path(places[i].first), {}};
    if (i > 0) lookedIn += i + 1 == places.size() ? " and " : ", ";
    lookedIn += places[i].second;
  }
  return {kModuleName, lookedIn};
}

std::string ProgramPath() { return platform::ExecutablePath(); }

int RunVoranthe(Pc& pc, const ModuleChoice& module) {
  PcScope scope(pc);
  int code = 0;
  try {
    try {
      StartUp(module);
      RunScene(kIntroCaptionsName, IntroCaptions);
      RunTimeline();
      Ending();
    } catch (const std::bad_alloc&) {
      // The machine itself had no memory to give: the program ends as when its heap runs out.
      RunTimeError(203);
    }
  } catch (const ProgramExit& exit) {
    code = exit.code;
  } catch (...) {
    // The host starts the run anew (a seek back): the sound is closed on the way out too.
    SoundKitShutdown(pc);
    throw;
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
