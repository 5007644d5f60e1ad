// The web page's program: the demo on the web host, or with ?record the same run on the headless
// host's virtual clock, reporting a fingerprint of every displayed frame to the page.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include <emscripten.h>

#include "runtime/pc.h"
#include "driver/program.h"
#include "driver/scene_names.h"
#include "cli/demo_time.h"
#include "hosts/common/frame_hash.h"
#include "hosts/headless/headless_run.h"
#include "hosts/web/web_host.h"

// The page's JavaScript, as written (the formatter would take it for C++).
// clang-format off
// The page's half (web/voranthe-page.js).
EM_JS(char*, web_record_keys, (), {
  const keys = VorantheWeb.recordKeys();
  if (keys === null) return 0;
  const size = lengthBytesUTF8(keys) + 1;
  const out = _malloc(size);
  stringToUTF8(keys, out, size);
  return out;
});
EM_JS(void, web_record_done, (const char* lines, int code), {
  VorantheWeb.recordDone(UTF8ToString(lines), code);
});
// The time of day that the page's address pins (?time=HH:MM:SS.cc), or null.
EM_JS(char*, web_time_param, (), {
  const time = new URLSearchParams(location.search).get('time');
  if (time === null) return 0;
  const size = lengthBytesUTF8(time) + 1;
  const out = _malloc(size);
  stringToUTF8(time, out, size);
  return out;
});
EM_JS(void, web_program_ended, (int code), { VorantheWeb.programEnded(code); });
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
  if (char* time = web_time_param()) {
    const std::string text = time;
    std::free(time);
    double seconds = 0;
    std::string error;
    if (ParseTimeOfDay(text, seconds, error)) host.SetStartTimeOfDay(seconds);
    else std::fprintf(stderr, "voranthe: ?time=: %s\n", error.c_str());
  }
  int code;
  std::string screen;
  {
    Pc pc(host);
    try {
      code = RunVoranthe(pc);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "voranthe: %s\n", e.what());
      code = 1;
    }
    pc.CaptureFrame(kExitCaptureName);
    screen = FinalScreenText(pc, false);
  }
  host.ShowRemainingFrames();
  std::fputs(screen.c_str(), stdout);
  std::fflush(stdout);
  web_program_ended(code);
  return code;
}

}  // namespace

int main() {
  if (char* keys = web_record_keys()) {
    const std::string text = keys;
    std::free(keys);
    return RunRecorded(text);
  }
  return RunLive();
}
