// Test support: the headless PC fixture and running the recorder.
#include "tests/testing.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/gfxkit.h"

// The member order matters: host exists before pc uses it, and scope_ makes pc current before
// GraphicsKitInit runs in the body.
TestPc::TestPc(size_t heapBytes, bool keepFrames) : pc(host, heapBytes), scope_(pc) {
  if (keepFrames) {
    // The callback holds this, so the fixture must stay at one address. It copies the buffers, so
    // later drawing leaves kept frames unchanged.
    host.onFrame = [this](const DisplayFrame& f) {
      CapturedFrame c;
      c.number = f.number;
      c.timeNs = f.timeNs;
      c.width = f.width;
      c.height = f.height;
      c.pixels.assign(f.pixels, f.pixels + size_t(f.width) * f.height);
      c.dac.assign(f.dac, f.dac + 768);
      if (f.textCells) c.cells.assign(f.textCells, f.textCells + kTextCells * 2);
      c.scene = std::string(f.scene);
      frames.push_back(std::move(c));
    };
  }
  GraphicsKitInit();
}

uint8_t TestPc::ScreenPixel(int x, int y) const {
  // Offsets wrap at 64 KiB; (319, 199) gives 63999, within range.
  const uint16_t at = uint16_t(y * kScreenWidth + x);
  return pc.vga.ChainedByte(at);
}

uint32_t TestPc::Dac(int index) const {
  // Packed as red, green, blue: components 1, 2, 3 give 0x010203.
  return uint32_t(pc.vga.dac.entries[index * 3] << 16 | pc.vga.dac.entries[index * 3 + 1] << 8 |
                  pc.vga.dac.entries[index * 3 + 2]);
}

void TestPc::Advance(int64_t ms) { pc.WaitUntil(pc.Now() + ms * 1000000); }

std::string RecorderPath() { return std::string(VORANTHE_BUILD_DIR) + "/voranthe-record"; }
std::string ModulePath() { return std::string(VORANTHE_BUILD_DIR) + "/voranthe.s3m"; }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  // An unopened or empty file inserts nothing, so the result is an empty string.
  ss << in.rdbuf();
  return ss.str();
}

std::string TempDir(const std::string& name) {
  // The process id keeps parallel test processes apart; repeating a name within one process wipes
  // its earlier directory.
  const std::string dir = std::string(VORANTHE_BUILD_DIR) + "/test-tmp/" + name + "-" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

RecorderRun RunRecorder(const std::string& args, const std::string& cwd, const std::string& program) {
  const std::string base = TempDir("recorder-io");
  const std::string out = base + "/out", err = base + "/err";
  // args stays unquoted so the shell splits it. If cd fails, the program is skipped and neither
  // output file is created.
  const std::string command = "cd '" + cwd + "' && '" + (program.empty() ? RecorderPath() : program) + "' " + args +
                              " >'" + out + "' 2>'" + err + "' </dev/null";
  const int status = std::system(command.c_str());
  RecorderRun run;
  // A shell that could not be started or was ended by a signal gives -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = Slurp(out);
  run.err = Slurp(err);
  std::filesystem::remove_all(base);
  return run;
}
