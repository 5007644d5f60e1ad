// The web page's program: the demo on the web host, or with ?record the same run on the headless
// host's virtual clock, reporting a fingerprint of every displayed frame to the page.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <emscripten.h>

#include "runtime/pc.h"
#include "driver/program.h"
#include "driver/scene_names.h"
#include "driver/timeline.h"
#include "cli/demo_time.h"
#include "hosts/common/frame_hash.h"
#include "hosts/headless/headless_run.h"
#include "hosts/web/web_host.h"

// The page's JavaScript, as written (the formatter would take it for C++).
// clang-format off
// The page's half (web/voranthe-page.js).
EM_JS(void, web_record_done, (const char* lines, int code), {
  VorantheWeb.recordDone(UTF8ToString(lines), code);
});
EM_JS(void, web_program_ended, (int code), { VorantheWeb.programEnded(code); });
// The timeline's scenes, for the page's chapters (their names, one a line).
EM_JS(void, web_chapters, (const char* names), { VorantheWeb.setChapters(UTF8ToString(names)); });
// clang-format on

namespace {

// Displayed frames between two moments given back to the page during a recorded run.
constexpr uint64_t kFramesPerBreath = 2000;

// The run on the virtual clock with the scripted keys: one fingerprint line per displayed frame.
int RunRecorded(const std::string& keyText) {
  HeadlessHost host;
  std::string error;
  if (!SetKeyScript(host, keyText, error)) {
    std::fprintf(stderr, "voranthe: %s\n", error.c_str());
    web_record_done("", 2);
    return 2;
  }
  framehash::FrameHasher hasher;
  std::string lines;
  uint64_t frames = 0;
  host.onFrame = [&](const DisplayFrame& frame) {
    lines += hasher.Line(frame);
    lines += '\n';
    if (++frames % kFramesPerBreath == 0) emscripten_sleep(0);
  };
  const int code = RunHeadless(host, [](Pc& pc) { return RunVoranthe(pc); });
  web_record_done(lines.c_str(), code);
  return code;
}

// The demo itself; at the end the screen as the program leaves it stays on the canvas, and its
// text goes to the console, as it stays on the prompt.
int RunLive() {
  WebHost host;
  std::string chapters;
  for (const std::string_view name : TimelineSceneNames()) (chapters += name) += '\n';
  web_chapters(chapters.c_str());
  if (const std::optional<std::string> time = PageText("time")) {
    double seconds = 0;
    std::string error;
    if (ParseTimeOfDay(*time, seconds, error)) host.SetStartTimeOfDay(seconds);
    else std::fprintf(stderr, "voranthe: ?time=: %s\n", error.c_str());
  }
  const std::optional<std::string> keys = PageText("keys");
  std::string keyText = keys.value_or("");
  if (const std::optional<std::string> scene = PageText("scene")) {
    const std::string& name = *scene;
    const std::vector<std::string_view>& names = CaptureSceneNames();
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      // A start past the setup screen takes its choice from the keys, else autodetection.
      if (!keys) keyText = "6";
      host.SeekTo(SeekTarget{SeekTarget::Kind::kScene, name, 0});
    } else {
      std::string list;
      for (const std::string_view known : names) (list += ' ') += known;
      std::fprintf(stderr, "voranthe: #scene=: no scene %s (the scenes:%s)\n", name.c_str(), list.c_str());
    }
  }
  if (!keyText.empty()) {
    std::string error;
    if (!SetKeyScript(host, keyText, error)) std::fprintf(stderr, "voranthe: &keys=: %s\n", error.c_str());
  }
  int code = 0;
  std::string screen;
  {
    // A seek back starts the run anew, on a fresh PC, with the keys typed so far.
    std::unique_ptr<Pc> pc;
    for (;;) {
      pc = std::make_unique<Pc>(host);
      try {
        code = RunVoranthe(*pc);
      } catch (const RestartRun&) {
        host.RestartRun();
        continue;
      } catch (const std::exception& e) {
        std::fprintf(stderr, "voranthe: %s\n", e.what());
        code = 1;
      }
      break;
    }
    pc->CaptureFrame(kExitCaptureName);
    screen = FinalScreenText(*pc, false);
  }
  host.ShowRemainingFrames();
  std::fputs(screen.c_str(), stdout);
  std::fflush(stdout);
  web_program_ended(code);
  return code;
}

}  // namespace

int main() {
  if (const std::optional<std::string> keys = PageText("record-keys")) return RunRecorded(*keys);
  return RunLive();
}
