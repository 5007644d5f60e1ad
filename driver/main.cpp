// The program's entry: the emulated PC runs the demo on its own thread while this one runs
// the window; at the end the screen's text stays behind on standard output.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "driver/program.h"
#include "hosts/host_sdl.h"
#include "runtime/pc.h"

int main(int, char**) {
  // The command line is ignored.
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
  host.reset();
  std::fputs(screen.c_str(), stdout);
  std::fflush(stdout);
  return code;
}
