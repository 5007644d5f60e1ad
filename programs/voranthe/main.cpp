// The program's entry: the emulated PC runs the demo on its own thread while this one runs
// the window; at the end the screen's text stays behind on standard output.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "programs/voranthe/command_line.h"
#include "driver/program.h"
#include "hosts/sdl/sdl_host.h"
#include "runtime/pc.h"

int main(int argc, char** argv) {
  CommandLine line = ParseWindowCommandLine(argc, argv);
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
  host->SetKeyScript(options.keys);

  int code = 0;
  std::string screen;
  {
    Pc pc(*host);
    std::thread machine([&] {
      try {
        code = RunVoranthe(pc, ModuleChoice{options.module, ProgramPath()});
      } catch (const std::exception& e) {
        std::fprintf(stderr, "voranthe: %s\n", e.what());
        code = 1;
      }
      host->ProgramFinished();
    });
    host->RunEventLoop();
    machine.join();
    host->CloseWindow();
    screen = FinalScreenText(pc, isatty(1) != 0);
  }
  if (options.stats) std::fputs(host->StatsLine().c_str(), stderr);
  host.reset();
  std::fputs(screen.c_str(), stdout);
  std::fflush(stdout);
  return code;
}
