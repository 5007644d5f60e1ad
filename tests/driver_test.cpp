// The whole run: the timeline, the intro's captions, the ending, the exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <set>
#include <sstream>
#include <fstream>
#include <sys/wait.h>

#include "assets/pictures.h"
#include "driver/intro.h"
#include "driver/program.h"
#include "runtime/console.h"
#include "runtime/gfxkit.h"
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
    std::vector<HeadlessHost::ScriptedKey> keys;
    std::string error;
    HeadlessHost::ParseKeys("6", keys, error);
    host.SetKeys(keys);
    host.onFrame = std::move(onFrame);
    host.onScene = [this](std::string_view name, int64_t ns, bool starting) {
      if (starting) scenes.push_back({std::string(name), {ns, -1}});
      else
        for (auto& s : scenes)
          if (s.first == name && s.second.second < 0) s.second.second = ns;
    };
    Pc pc(host, heap);
    code = RunVoranthe(pc);
    pc.CaptureFrame("Exit");
    screen = FinalScreenText(pc, false);
  }
};

TEST(Driver, RunsTheIntroTheThirteenScenesAndTheEnding) {
  WholeRun run;
  EXPECT_EQ(run.code, 0);
  std::vector<std::string> names;
  for (const auto& s : run.scenes)
    if (s.first != "SetupScreen") names.push_back(s.first);
  const std::vector<std::string> expected = {
      "IntroCaptions", "DotTunnelA",   "ShadedCube",    "DotTunnelC",   "PlasmaScene",
      "DotTunnelB",    "RandomDotLogoScene", "LogoBuildUp", "CloseUpSlide", "PortraitSlide",
      "CostumeSlide",  "SeatedSlide",  "StageSlide",    "CreditsScene", "GuruMeditationScene",
      "ClosingScene"};
  EXPECT_EQ(names, expected);
  for (const auto& s : run.scenes)
    if (s.first == "IntroCaptions") {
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
    if (f.scene == "Exit" && f.textCells) {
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

TEST(Recorder, ArgumentsOfTheProgramChangeNothing) {
  // The program reads no command line: the recorder's own options aside, a run is the same.
  const RecorderRun plain = RunRecorder("--timeline");
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_NE(plain.out.find("THANK YOU FOR WATCHING THE VORANTHE"), std::string::npos);
  const RecorderRun unknown = RunRecorder("--nonsense");
  EXPECT_EQ(unknown.exitCode, 2);
}

}  // namespace

namespace {

// Runs the windowed program for a moment on SDL's dummy display and ends it as SIGTERM
// would, returning its exit code and what it left on standard output.
RecorderRun RunWindowed(const std::string& args) {
  const std::string base = TempDir("windowed");
  const std::string command = "cd '" VORANTHE_BUILD_DIR "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                              "timeout --preserve-status -s TERM 3 ./voranthe " +
                              args + " >'" + base + "/out' 2>'" + base + "/err' </dev/null";
  const int status = std::system(command.c_str());
  RecorderRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", ""};
  std::ifstream out(base + "/out");
  std::stringstream ss;
  ss << out.rdbuf();
  run.out = ss.str();
  return run;
}

TEST(Program, ArgumentsOnTheCommandLineChangeNothing) {
  const RecorderRun plain = RunWindowed("");
  const RecorderRun withArguments = RunWindowed("--help -x 6 voranthe.s3m /dev/null");
  EXPECT_EQ(plain.exitCode, 255);
  EXPECT_EQ(withArguments.exitCode, 255);
  // Both were waiting on the setup screen, which they leave on standard output alike.
  EXPECT_NE(plain.out.find("SETUP SCREEN"), std::string::npos);
  EXPECT_EQ(plain.out, withArguments.out);
}

}  // namespace
