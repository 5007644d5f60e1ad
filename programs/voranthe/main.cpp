// The program's entry: the emulated PC runs the demo on its own thread while this one runs
// the window; at the end the screen's text stays behind on standard output.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "programs/voranthe/command_line.h"
#include "driver/program.h"
#include "hosts/sdl/sdl_host.h"
#include "platform/platform.h"
#include "runtime/pc.h"

int main(int argc, char** argv) {
  platform::SetUpConsole();
  platform::Arguments args(argc, argv);
  CommandLine line = ParseWindowCommandLine(args.argc(), args.argv());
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
  std::unique_ptr<SdlHost> host = SdlHost::Create(error, settings);
  if (!host) {
    std::fprintf(stderr, "voranthe: %s\n", error.c_str());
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
    std::fprintf(stderr, "voranthe: %s\n", error.c_str());
    return 1;
  }

  int code = 0;
  std::string screen;
  {
    std::unique_ptr<Pc> pc;
    std::thread machine([&] {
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
      host->ProgramFinished();
    });
    host->RunEventLoop();
    machine.join();
    host->CloseWindow();
    screen = FinalScreenText(*pc, isatty(1) != 0);
  }
  if (options.stats) std::fputs(host->StatsLine().c_str(), stderr);
  host.reset();
  std::fputs(screen.c_str(), stdout);
  std::fflush(stdout);
  return code;
}
