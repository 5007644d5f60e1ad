// The whole run: the timeline, the intro's captions, the ending, the exit codes.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "runtime/console.h"
#include "runtime/gfxkit.h"
#include "assets/pictures.h"
#include "driver/intro.h"
#include "driver/program.h"
#include "driver/scene_names.h"
#include "driver/timeline.h"
#include "hosts/headless/headless_run.h"
#include "tests/testing.h"

namespace {

// A whole run of the program in this process on a headless PC, with the setup screen's
// autodetection key, in the build directory where the module lies.
struct WholeRun {
  HeadlessHost host;
  std::vector<std::pair<std::string, std::pair<int64_t, int64_t>>> scenes;
  int code = -1;
  std::string screen;

  explicit WholeRun(std::function<void(const DisplayFrame&)> onFrame = {}, size_t heap = kDefaultHeapBytes) {
    std::string error;
    SetKeyScript(host, "6", error);
    host.onFrame = std::move(onFrame);
    host.onScene = [this](std::string_view name, int64_t ns, bool starting) {
      if (starting) scenes.push_back({std::string(name), {ns, -1}});
      else
        for (auto& s : scenes)
          if (s.first == name && s.second.second < 0) s.second.second = ns;
    };
    code = RunHeadless(
        host, [](Pc& pc) { return RunVoranthe(pc); }, heap,
        [this](const Pc& pc) { screen = FinalScreenText(pc, false); });
  }
};

TEST(Driver, RunsTheIntroTheTimelineAndTheEndingInTheListsOrder) {
  WholeRun run;
  EXPECT_EQ(run.code, 0);
  // The setup screen, the intro, the timeline's scenes, the ending's: the list without the main procedure
  // (never entered by name) and the exit frame (taken after the run).
  const std::vector<std::string_view>& all = CaptureSceneNames();
  ASSERT_GE(all.size(), 2u);
  const std::vector<std::string> expected(all.begin() + 1, all.end() - 1);
  std::vector<std::string> names;
  for (const auto& s : run.scenes) names.push_back(s.first);
  EXPECT_EQ(names, expected);
  // The timeline is in the list, in its order; its first and last scenes as the design has them.
  const std::vector<std::string_view> timeline = TimelineSceneNames();
  ASSERT_FALSE(timeline.empty());
  EXPECT_EQ(timeline.front(), "DotTunnelA");
  EXPECT_EQ(timeline.back(), "CreditsScene");
  for (const auto& s : run.scenes)
    if (s.first == kIntroCaptionsName) {
      const double seconds = double(s.second.second - s.second.first) / 1e9;
      EXPECT_GE(seconds, 19.5);
      EXPECT_LE(seconds, 21.0);
    }
  EXPECT_EQ(run.screen,
            "THANK YOU FOR WATCHING THE VORANTHE\n"
            "THIS IS OUR FIRST PRODUCTION, AND WAS CODED IN FOUR DAYS.\n"
            "SEE READ.ME OR DOVIZI10.VEZ FOR MORE INFORMATION.\n");
}

TEST(Driver, TheEndingShowsThreeEvenGreysThenTheFarewellInBlue) {
  std::set<uint32_t> evenGreys;
  bool farewellBlue = false;
  WholeRun run([&](const DisplayFrame& f) {
    if (!f.textMode) return;
    const uint8_t* d = f.dac;
    auto rgb = [&](uint8_t i) { return uint32_t(d[i * 3] << 16 | d[i * 3 + 1] << 8 | d[i * 3 + 2]); };
    const uint32_t first = rgb(f.pixels[0]);
    bool even = true;
    for (int i = 0; i < f.width * f.height && even; ++i) even = rgb(f.pixels[i]) == first;
    if (even) evenGreys.insert(first);
    if (f.scene == kExitCaptureName && f.textCells) {
      bool blueInk = false;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 9; ++x) blueInk |= rgb(f.pixels[y * 720 + x]) == 0x00002A;
      farewellBlue = f.textCells[1] == 0x01 && blueInk && rgb(f.pixels[720 * 399]) == 0;
    }
  });
  EXPECT_TRUE(evenGreys.count(0x030303));
  EXPECT_TRUE(evenGreys.count(0x0F0F0F));
  EXPECT_TRUE(evenGreys.count(0x1E1E1E));
  EXPECT_TRUE(farewellBlue);
}

// The intro on its own, with the first frame that shows each caption.
struct IntroRun {
  TestPc t{kDefaultHeapBytes, false};
  std::vector<CapturedFrame> firstFrames;  // the first frame of each caption
  std::vector<CapturedFrame> all16;        // DAC entry 16 over the first caption
  IntroRun() {
    SetGraphicsMode();
    CheckError(LoadPcxImage(CaptionSheet.data, CaptionSheet.length, CaptionPalette));
    std::vector<uint8_t> last;
    t.host.onFrame = [&](const DisplayFrame& f) {
      bool blank = true;
      for (int i = 0; i < f.width * f.height && blank; ++i) blank = f.pixels[i] == 0;
      const bool changed = last.empty() || std::memcmp(last.data(), f.pixels, last.size()) != 0;
      last.assign(f.pixels, f.pixels + f.width * f.height);
      if (changed && !blank) {
        CapturedFrame c;
        c.width = f.width;
        c.height = f.height;
        c.pixels.assign(f.pixels, f.pixels + f.width * f.height);
        c.dac.assign(f.dac, f.dac + 768);
        firstFrames.push_back(c);
      }
    };
    IntroCaptions();
  }
};

TEST(Driver, FirstCaptionShowsTheNamesAtOnceAndFadesInPresents) {
  IntroRun intro;
  ASSERT_EQ(intro.firstFrames.size(), 5u);
  const CapturedFrame& f = intro.firstFrames[0];
  bool white15 = false, dark16 = false;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      if (f.Pixel(x, y) == 15) white15 = true;
      if (f.Pixel(x, y) == 16) dark16 = true;
    }
  EXPECT_TRUE(white15);
  EXPECT_TRUE(dark16);
  EXPECT_EQ(f.Rgb(0, 0), 0u);
  EXPECT_EQ(f.dac[15 * 3], 63);
  // Entry 16 is black, or at the first of the fade's fifteen steps when a tick fell
  // between the drawing and the frame.
  EXPECT_LE(f.dac[16 * 3], 4);
  // Every later caption starts from an all-black palette likewise.
  for (size_t i = 1; i < 5; ++i)
    for (int e = 10; e <= 100; ++e)
      EXPECT_LE(intro.firstFrames[i].dac[e * 3], (CaptionPalette[e * 3] + 14) / 15) << i << " " << e;
  // At the end the caption colours are back, on an empty screen.
  EXPECT_EQ(intro.t.Dac(15), 0x3F3F3Fu);
  EXPECT_EQ(intro.t.Dac(16), 0x3B3B3Bu);
}

TEST(Driver, ThirdCaptionIsDrawnOneRowBelowWhereItLies) {
  IntroRun intro;
  ASSERT_EQ(intro.firstFrames.size(), 5u);
  const CapturedFrame& f = intro.firstFrames[2];
  int top = 200, bottom = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (f.Pixel(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
  EXPECT_EQ(top, 82);
  EXPECT_LE(bottom, 82 + 31);
}

TEST(Driver, RunningOutOfMemoryEndsWithError203) {
  WholeRun run({}, 100 * 1024);
  EXPECT_EQ(run.code, 203);
  EXPECT_NE(run.screen.find("Runtime error 203"), std::string::npos);
}

// The module lookup on its own, from a fresh current directory: what a --module option names
// comes first, and a name that exists counts as found whatever it is (opening it then fails
// with the kit's message).
TEST(Driver, TheModuleLookupTakesTheNamedFileOrTheFirstThatExists) {
  const std::string dir = TempDir("lookup");
  const std::string cwd = dir + "/cwd", other = dir + "/other.s3m";
  std::filesystem::create_directories(cwd);
  std::ofstream(other) << "x";
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(cwd);
  struct Case {
    const char* what;
    const char* inCurrent;  // what voranthe.s3m in the current directory is: "", "file", "fifo"
    ModuleChoice choice;
    ModuleLookup expected;
  };
  const Case cases[] = {
      {"a named file", "file", {other, "/nowhere/bin/voranthe"}, {other, ""}},
      {"a named file that is missing",
       "",
       {dir + "/missing.s3m", ""},
       {dir + "/missing.s3m", "Looked for " + dir + "/missing.s3m"}},
      {"no program path: the current directory only",
       "",
       {},
       {"voranthe.s3m", "Looked for voranthe.s3m in the current directory"}},
      {"found in the current directory", "file", {"", "/nowhere/bin/voranthe"}, {"voranthe.s3m", ""}},
      {"a FIFO counts as found", "fifo", {}, {"voranthe.s3m", ""}},
      {"nowhere, in folders the screen cannot show",
       "",
       {"", "/no\twhere/bin/voranthe"},
       {"voranthe.s3m",
        "Looked for voranthe.s3m in the current directory, /no?where/bin and /no?where/share/voranthe"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("voranthe.s3m");
    if (std::string(c.inCurrent) == "file") std::ofstream("voranthe.s3m") << "x";
    if (std::string(c.inCurrent) == "fifo") {
      ASSERT_EQ(mkfifo("voranthe.s3m", 0644), 0);
    }
    const ModuleLookup found = FindModule(c.choice);
    EXPECT_EQ(found.path, c.expected.path);
    EXPECT_EQ(found.lookedIn, c.expected.lookedIn);
  }
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// True when the window's frame in the BMP file (24 or 32 bits per pixel, as SDL writes it)
// shows the setup screen: the screen's top left character cell in the setup screen's blue.
bool ShowsTheSetupScreen(const std::string& bmp) {
  std::ifstream in(bmp, std::ios::binary);
  const std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (f.size() < 54 || f[0] != 'B' || f[1] != 'M') return false;
  auto le32 = [&](size_t at) { return uint32_t(f[at] | f[at + 1] << 8 | f[at + 2] << 16 | uint32_t(f[at + 3]) << 24); };
  const int width = int(le32(18)), height = int(int32_t(le32(22)));
  const int bits = f[28] | f[29] << 8;
  if (bits != 24 && bits != 32) return false;
  // A point a hundredth of the way in from the top left; rows run bottom up unless the height
  // is negative.
  const int x = width / 100, y = std::abs(height) / 100;
  const size_t stride = (size_t(width) * size_t(bits) + 31) / 32 * 4;
  const size_t row = height > 0 ? size_t(height - 1 - y) : size_t(y);
  const size_t at = le32(10) + row * stride + size_t(x) * size_t(bits / 8);
  if (at + 3 > f.size()) return false;
  const int blue = f[at], green = f[at + 1], red = f[at + 2];
  return red < 60 && green < 60 && blue > 120;
}

// Runs the windowed program on SDL's dummy display, which writes each of the window's frames as
// a BMP file into the program's folder, waits until the window shows the setup screen (up to a
// minute, for a loaded machine running the sanitised build), then ends it as SIGTERM would.
// Returns its exit code (-1 when the window never showed the setup screen) and what it left on
// standard output.
RecorderRun RunWindowed(const std::vector<std::string>& args) {
  constexpr int kPatienceMs = 60000;
  const std::string base = TempDir("windowed");
  const std::string frames = base + "/frames";
  std::filesystem::create_directories(frames);
  const int watch = inotify_init1(IN_CLOEXEC);
  EXPECT_GE(watch, 0);
  inotify_add_watch(watch, frames.c_str(), IN_CLOSE_WRITE);

  const std::string program = std::string(VORANTHE_BUILD_DIR) + "/voranthe";
  const std::string out = base + "/out", err = base + "/err";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(frames.c_str()) != 0) _exit(126);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
    const int fdIn = open("/dev/null", O_RDONLY), fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
              fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fdIn, 0), dup2(fdOut, 1), dup2(fdErr, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  const int exited = int(syscall(SYS_pidfd_open, pid, 0));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  bool shown = false;
  while (!shown) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                            std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fds[2] = {{watch, POLLIN, 0}, {exited, POLLIN, 0}};
    if (poll(fds, exited >= 0 ? 2 : 1, int(left.count())) <= 0) continue;
    if (fds[1].revents) break;  // the program ended before it showed the setup screen
    alignas(inotify_event) char events[4096];
    const ssize_t got = read(watch, events, sizeof events);
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      at += ssize_t(sizeof(inotify_event) + event->len);
      if (event->len == 0) continue;
      const std::string file = frames + "/" + event->name;
      shown = shown || ShowsTheSetupScreen(file);
      std::filesystem::remove(file);  // each frame is a few megabytes
    }
  }
  close(watch);
  if (exited >= 0) close(exited);
  kill(pid, shown ? SIGTERM : SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  RecorderRun run{shown && WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", ""};
  std::ifstream in(out);
  std::stringstream ss;
  ss << in.rdbuf();
  run.out = ss.str();
  std::filesystem::remove_all(base);
  return run;
}

TEST(Program, KeysOnTheCommandLineAreTypedIntoTheWindow) {
  // Ctrl+Break typed at 250 ms ends the setup screen's prompt with ^C, and the program on its own.
  const std::string base = TempDir("windowed-keys");
  const std::string command = "cd '" + base +
                              "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 '" VORANTHE_BUILD_DIR
                              "/voranthe' --keys=^C >out 2>err </dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
  std::ifstream in(base + "/out");
  std::stringstream out;
  out << in.rdbuf();
  EXPECT_NE(out.str().find("SETUP SCREEN"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("^C"), std::string::npos) << out.str();
}

TEST(Program, TheModuleOptionNamesTheMusic) {
  // The autodetection typed, then the named module, which is missing: the kit's message and
  // the place the program looked.
  const std::string base = TempDir("windowed-module");
  const std::string command = "cd '" + base +
                              "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 '" VORANTHE_BUILD_DIR
                              "/voranthe' --keys 6 --module=none.s3m >out 2>err </dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream in(base + "/out");
  std::stringstream out;
  out << in.rdbuf();
  EXPECT_NE(out.str().find("Unable to open module file\nLooked for none.s3m"), std::string::npos) << out.str();
}

TEST(Program, WithoutKeysItWaitsOnTheSetupScreen) {
  const RecorderRun plain = RunWindowed({});
  EXPECT_EQ(plain.exitCode, 255);
  EXPECT_NE(plain.out.find("SETUP SCREEN"), std::string::npos);
  EXPECT_EQ(plain.out.find("^C"), std::string::npos);
}

TEST(Program, HelpAndVersionNeedNoDisplay) {
  // No display at all: the window is not opened for these.
  const std::string base = TempDir("windowed-help");
  const std::string command = "cd '" VORANTHE_BUILD_DIR
                              "' && env -u DISPLAY -u WAYLAND_DISPLAY ./voranthe "
                              "--version >'" +
                              base + "/version' && env -u DISPLAY ./voranthe --help >'" + base +
                              "/help' && ! env -u DISPLAY ./voranthe --bogus 2>'" + base + "/err'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream version(base + "/version"), help(base + "/help"), err(base + "/err");
  std::stringstream v, h, e;
  v << version.rdbuf();
  h << help.rdbuf();
  e << err.rdbuf();
  EXPECT_EQ(v.str(), "voranthe 1.0.0\n");
  EXPECT_EQ(h.str().rfind("Usage: voranthe [OPTIONS]", 0), 0u);
  EXPECT_NE(e.str().find("--bogus"), std::string::npos);
}

}  // namespace
