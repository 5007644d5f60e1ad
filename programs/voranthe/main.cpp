// The program's entry: the emulated PC runs the demo on its own thread while this one runs
// the window; at the end the screen's text stays behind on standard output.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "runtime/console.h"
#include "runtime/pc.h"
#include "driver/program.h"
#include "driver/scene_names.h"
#include "hosts/sdl/sdl_host.h"
#include "programs/voranthe/command_line.h"
#include "platform/platform.h"

namespace {

// Standard error is another file than standard output (not the same terminal or file), so a
// message written to both is not seen twice.
bool StderrIsElsewhere() {
  struct stat out {
  }, err{};
  if (fstat(1, &out) != 0 || fstat(2, &err) != 0) return true;
  return out.st_dev != err.st_dev || out.st_ino != err.st_ino;
}

// An ending by an error (the music, the sound, the memory), not by the user (255) or at the end.
bool Failed(int code) { return code != 0 && code != 255; }

// A run-time error in a graphics mode is only kept, not drawn: for the window it is written on
// the text screen (the final screen's text stays the same: that error's line).
void ShowOnTextScreen(Pc& pc, const std::string& text) {
  PcScope scope(pc);
  ConsoleInit();
  WriteLn(text);
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetUpConsole();
  platform::Arguments args(argc, argv);
  CommandLine line = ParseWindowCommandLine(args.argc(), args.argv(),
                                            {std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")});
  std::fputs(line.out.c_str(), stdout);
  std::fputs(line.err.c_str(), stderr);
  if (line.exitCode >= 0) return line.exitCode;
  const WindowOptions& options = line.options;

  SdlHost::InstallSignalHandlers();
  std::string error;
  SdlHost::WindowSettings settings;
  settings.width = options.windowWidth;
  settings.height = options.windowHeight;
  settings.fullscreen = options.fullscreen;
  settings.display = options.display;
  settings.present = options.present;
  settings.scale = options.scale;
  settings.aspect = options.aspect;
  std::unique_ptr<SdlHost> host = SdlHost::Create(error, settings);
  if (!host) {
    std::fprintf(stderr, "voranthe: %s\n", error.c_str());
    return 1;
  }
  int code = 0;
  std::string screen;
  {
    std::unique_ptr<Pc> pc;
    // Started from a desktop's menu, with no terminal to show a message, and no script of keys:
    // an error's message stays in the window until the user has read it.
    const bool keepErrorInWindow = options.keys.empty() && !isatty(0) && !isatty(1);
    // The PC's thread is made before anything is written, and runs once told to (false: not at all).
    std::promise<bool> go;
    std::thread machine;
    try {
      machine = std::thread([&, started = go.get_future()]() mutable {
        if (!started.get()) return;
        // A seek back starts the run anew, on a fresh PC, with the keys typed so far.
        for (;;) {
          pc = std::make_unique<Pc>(*host);
          try {
            code = RunVoranthe(*pc, ModuleChoice{options.module, ProgramPath()});
          } catch (const RestartRun&) {
            host->RestartRun();
            continue;
          } catch (const std::exception& e) {
            std::fprintf(stderr, "voranthe: %s\n", e.what());
            code = 1;
          }
          break;
        }
        // The error's text screen as the last picture, which the program may not have shown.
        if (keepErrorInWindow && Failed(code)) {
          if (pc->biosVideoMode > 3 && !pc->runtimeErrorText.empty()) ShowOnTextScreen(*pc, pc->runtimeErrorText);
          pc->CaptureFrame(kExitCaptureName);
        }
        host->ProgramFinished();
      });
    } catch (const std::system_error& e) {
      host.reset();
      std::fprintf(stderr, "voranthe: cannot start the emulated PC's thread: %s\n", e.code().message().c_str());
      return 1;
    }
    std::vector<ScriptedKey> keys = options.keys;
    if (!options.startScene.empty() || options.startAtNs >= 0) {
      // A start past the setup screen takes its choice from the keys, else autodetection.
      if (keys.empty()) ParseKeyScript("6", keys, error);
      host->SeekAtStart(options.startScene.empty() ? SeekTarget{SeekTarget::Kind::kTime, {}, options.startAtNs}
                                                   : SeekTarget{SeekTarget::Kind::kScene, options.startScene, 0});
    }
    host->SetKeys(std::move(keys));
    if (options.timeOfDay >= 0) host->SetStartTimeOfDay(options.timeOfDay);
    if (!options.frameLog.empty() && !host->OpenFrameLog(options.frameLog, error)) {
      go.set_value(false);
      machine.join();
      host.reset();
      std::fprintf(stderr, "voranthe: %s\n", error.c_str());
      return 1;
    }
    go.set_value(true);
    host->RunEventLoop();
    machine.join();
    if (keepErrorInWindow && Failed(code)) host->WaitForDismissal();
    host->CloseWindow();
    screen = FinalScreenText(*pc, isatty(1) != 0);
    if (Failed(code) && StderrIsElsewhere()) std::fputs(FinalScreenText(*pc, false).c_str(), stderr);
  }
  if (options.stats) std::fputs(host->StatsLine().c_str(), stderr);
  host.reset();
  std::fputs(screen.c_str(), stdout);
  std::fflush(stdout);
  return code;
}
