// The program's entry: the emulated PC runs the demo on its own thread while this one runs
// the window; at the end the screen's text stays behind on standard output.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "driver/program.h"
#include "hosts/host_sdl.h"
#include "runtime/pc.h"

int main(int argc, char** argv) {
  // The command line changes nothing the demo does; --stats reports on the window at exit.
  bool stats = false;
  for (int i = 1; i < argc; ++i) stats = stats || std::string_view(argv[i]) == "--stats";
  SdlHost::InstallSignalHandlers();
  std::string error;
  std::unique_ptr<SdlHost> host = SdlHost::Create(error);
  if (!host) {
    std::fprintf(stderr, "voranthe: %s\n", error.c_str());
    return 1;
  }

  int code = 0;
  std::string screen;
  {
    Pc pc(*host);
    std::thread machine([&] {
      try {
        code = RunVoranthe(pc, ModuleChoice{{}, ProgramPath()});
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
  if (stats) std::fputs(host->StatsLine().c_str(), stderr);
  host.reset();
  std::fputs(screen.c_str(), stdout);
  std::fflush(stdout);
  return code;
}
