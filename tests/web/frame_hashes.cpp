// voranthe-frame-hashes: the fingerprint of every displayed frame of a run on the headless host,
// one line each, as the web page's deterministic mode reports them (the browser test compares both).
//
// Usage: voranthe-frame-hashes [KEYS]   (the recorder's --keys notation, default 6; the module is
// looked for as the recorder looks for it)
#include <cstdio>
#include <string>

#include "driver/program.h"
#include "hosts/common/frame_hash.h"
#include "hosts/headless/headless_run.h"

int main(int argc, char** argv) {
  HeadlessHost host;
  std::string error;
  if (!SetKeyScript(host, argc > 1 ? argv[1] : "6", error)) {
    std::fprintf(stderr, "voranthe-frame-hashes: %s\n", error.c_str());
    return 2;
  }
  framehash::FrameHasher hasher;
  std::string lines;
  host.onFrame = [&](const DisplayFrame& frame) {
    lines += hasher.Line(frame);
    lines += '\n';
  };
  const int code = RunHeadless(host, [](Pc& pc) { return RunVoranthe(pc, ModuleChoice{{}, ProgramPath()}); });
  std::fputs(lines.c_str(), stdout);
  std::printf("exit %d\n", code);
  return 0;
}
