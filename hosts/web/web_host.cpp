// The web host: the page's clock, canvas, keys and sound behind the Host interface.
#include "hosts/web/web_host.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <emscripten.h>

#include "machine/cp437.h"
#include "machine/machine.h"
#include "machine/palette.h"
#include "machine/program_exit.h"
#include "machine/scanout.h"
#include "machine/screen.h"
#include "hosts/common/frame_log.h"

// The page's JavaScript, as written (the formatter would take it for C++).
// clang-format off
// The page's half of the host (web/voranthe-page.js).
EM_JS(double, web_time_of_day, (), {
  const d = new Date();
  return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds() + d.getMilliseconds() / 1000;
});
EM_JS(void, web_program_started, (double ms), { VorantheWeb.startMs = ms; });
EM_JS(int, web_audio_available, (), { return VorantheWeb.audioAvailable() ? 1 : 0; });
EM_JS(void, web_audio_open, (int rate, int channels), { VorantheWeb.audioOpen(rate, channels); });
// The card's stream from its sample frame first on, which is heard at demo time ms.
EM_JS(void, web_audio_push, (const uint8_t* bytes, int frames, int channels, int bits, double ms), {
  VorantheWeb.audioPush(HEAPU8, bytes, frames, channels, bits, ms);
});
EM_JS(void, web_audio_close, (), { VorantheWeb.audioClose(); });
// How far ahead of the page's clock the sound is to be computed (ms): the output's latency and a margin.
EM_JS(double, web_sound_lead_ms, (), { return VorantheWeb.soundLeadMs; });
EM_JS(int, web_next_key, (), { return VorantheWeb.nextKey(); });
EM_JS(int, web_has_key, (), { return VorantheWeb.hasKey() ? 1 : 0; });
EM_JS(int, web_paused, (), { return VorantheWeb.paused ? 1 : 0; });
// Resolves when the pause is over or the program is to end: the milliseconds it waited.
EM_ASYNC_JS(double, web_wait_while_paused, (), { return await VorantheWeb.whilePaused(); });
EM_JS(int, web_end_requested, (), { return VorantheWeb.endRequested ? 1 : 0; });
EM_JS(void, web_scenes_running, (), { VorantheWeb.scenesRunning = true; });
EM_JS(void, web_scene_started, (const char* name, int length, double ms), {
  VorantheWeb.sceneStarted(UTF8ToString(name, length), ms);
});
EM_JS(void, web_present, (const uint32_t* rgba, int width, int height, double ms), {
  VorantheWeb.present(HEAPU8, rgba, width, height, ms);
});
// The page's text named what (VorantheWeb.pageText), on the heap, or null.
EM_JS(char*, web_page_text, (const char* what), {
  const text = VorantheWeb.pageText(UTF8ToString(what));
  if (text === null) return 0;
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
EM_JS(void, web_frame_log, (const char* line, int length), {
  VorantheWeb.frames.push(UTF8ToString(line, length));
});
// clang-format on

namespace {

// How far the run computes ahead of the page's clock: at least this, and more when the page's
// sound output needs it (its audio thread reads the output's latency ahead of what is heard, and
// the sound reaches it in batches), up to the most. More than the window's, as the page's timers
// wake late; a key still takes effect within a few frames.
constexpr int64_t kWebLeadNs = 100 * 1000000LL;
constexpr int64_t kWebMostLeadNs = 400 * 1000000LL;
// Once awake (to show a frame), the run goes on this much further ahead: so the page's thread wakes
// once a frame, not once to show it and once more to compute the next.
constexpr int64_t kWebWakeNs = 20 * 1000000LL;
// Frames waiting to be shown: enough for the most lead at 70 frames a second.
constexpr size_t kWebQueuedFrames = 40;

}  // namespace

std::optional<std::string> PageText(const char* what) {
  char* text = web_page_text(what);
  if (text == nullptr) return std::nullopt;
  std::string copy = text;
  std::free(text);
  return copy;
}

bool DecodePageKey(uint32_t packed, KeyPress& key) {
  key = KeyPress{};
  if (packed & (1u << 25)) {
    key.ctrlBreak = true;
    return true;
  }
  key.scanCode = uint8_t(packed & 0xFF);
  const uint32_t value = (packed >> 8) & 0xFFFF;
  if (!(packed & (1u << 24))) {
    key.character = uint8_t(value);
    return true;
  }
  return Cp437FromUnicode(char32_t(value), key.character);
}

bool MenuKeyAt(const Machine& machine, int row, int column, KeyPress& key) {
  if (machine.biosVideoMode > 3 || row < 0 || row >= kTextRows) return false;
  const Vga& vga = machine.vga;
  auto character = [&](int col) {
    return vga.planes[0][uint16_t((vga.StartAddress() + row * kTextColumns + col) << 1)];
  };
  int best = -1;
  for (int col = 0; col + 2 < kTextColumns; ++col) {
    const uint8_t digit = character(col);
    const bool choice = digit >= '0' && digit <= '9' && character(col + 1) == '.' && character(col + 2) == ' ' &&
                        (col == 0 || character(col - 1) == ' ' || character(col - 1) == 0);
    if (choice && (best < 0 || std::abs(col - column) < std::abs(best - column))) best = col;
  }
  if (best < 0) return false;
  static constexpr uint8_t kDigitScanCodes[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
  key = KeyPress{};
  key.character = character(best);
  key.scanCode = kDigitScanCodes[key.character - '0'];
  return true;
}

WebHost::WebHost()
    : startMs_(emscripten_get_now()), queue_(kWebQueuedFrames), audioAvailable_(web_audio_available() != 0) {
  web_program_started(startMs_);
  logFrames_ = PageText("frame-log").has_value();
  SetStartTimeOfDay(web_time_of_day());
  SetAudioDevice(audioAvailable_);
  pacer = &webPacer_;
  onAudio = [this](const uint8_t* bytes, size_t frames, uint64_t first) {
    // A seek's sound is computed, not played.
    if (seeker_.Busy()) return;
    const double ms = double(openedAtNs_) / 1e6 + double(first) * 1000.0 / double(format_.rate);
    web_audio_push(bytes, int(frames), format_.channels, format_.bits, ms);
  };
}

int64_t WebHost::WallNs() const { return int64_t((emscripten_get_now() - startMs_) * 1e6) - pausedNs_; }

bool WebHost::WebPacer::Release(int64_t demoNs) {
  for (;;) {
    host_.WaitWhilePaused();
    host_.ThrowIfEndRequested();
    host_.TakeSeekRequests();
    if (host_.seeker_.Seeking(host_.NowNs())) {
      // Running ahead: the page gets a moment every 50 ms, to draw and to take its events.
      if (emscripten_get_now() - host_.seekBreathMs_ > 50) {
        emscripten_sleep(0);
        host_.seekBreathMs_ = emscripten_get_now();
      }
      return true;
    }
    const int64_t landing = host_.seeker_.TakeLanding();
    if (landing >= 0) {
      // The seek has landed: from here the run goes on at the page's pace.
      host_.startMs_ = emscripten_get_now() - double(landing + host_.pausedNs_) / 1e6;
      web_program_started(host_.startMs_);
      host_.hasher_ = {};
      const std::string line = "seek\t" + FormatMs(landing) + "\t" +
                               FormatMs(int64_t((emscripten_get_now() - host_.seekAskedMs_) * 1e6));
      host_.LogLine(line);
    }
    host_.ShowDueFrame();
    if (web_has_key()) return false;
    const int64_t lead = std::clamp(int64_t(web_sound_lead_ms() * 1e6), kWebLeadNs, kWebMostLeadNs);
    const int64_t latest = demoNs - lead;
    if (host_.WallNs() + kWebWakeNs >= latest) return true;
    host_.SleepToward(std::min(latest, host_.queue_.NextDueNs()));
  }
}

void WebHost::SleepToward(int64_t ns) {
  const int64_t left = ns - WallNs();
  // The page's timers are good to a millisecond: the wait is rounded up to one, so that it ends
  // once, on time or just after, instead of in yields to the page until the time comes.
  emscripten_sleep(left > 0 ? unsigned((left + 999999) / 1000000) : 0);
}

void WebHost::WebPacer::KeysRanOut() {
  // A seek that the run cannot get to without a key lands where the run is, waiting for the user.
  host_.seeker_.Cancel(host_.NowNs());
}

void WebHost::TakeSeekRequests() {
  while (const std::optional<std::string> seek = PageText("seek")) {
    const std::string& text = *seek;
    if (text == "next") SeekTo(SeekTarget{SeekTarget::Kind::kNextScene, {}, 0});
    else if (text == "previous") SeekTo(SeekTarget{SeekTarget::Kind::kPreviousScene, {}, 0});
    else SeekTo(SeekTarget{SeekTarget::Kind::kScene, text, 0});
  }
}

void WebHost::SeekTo(SeekTarget target) {
  // What waits to be shown is of the time before the seek: the new place starts anew.
  seekAskedMs_ = emscripten_get_now();
  seeker_.Request(std::move(target));
  queue_.Clear();
  clockAnchored_ = true;
}

void WebHost::RestartRun() {
  const std::vector<ScriptedKey> keys = KeysToReplay();
  queue_.Clear();
  hasher_ = {};
  seeker_.NewRun();
  Restart(keys);
}

void WebHost::WebPacer::TakeKeys(std::vector<KeyPress>& keys) {
  for (int packed; (packed = web_next_key()) >= 0;) {
    KeyPress key;
    const bool tap = (packed & (1 << 26)) != 0;
    if (tap ? host_.machine_ && MenuKeyAt(*host_.machine_, (packed >> 8) & 0xFF, packed & 0xFF, key)
            : DecodePageKey(uint32_t(packed), key))
      keys.push_back(key);
  }
  host_.ThrowIfEndRequested();
}

void WebHost::PollInput(Machine& machine) {
  machine_ = &machine;
  HeadlessHost::PollInput(machine);
}

void WebHost::WaitWhilePaused() {
  if (!web_paused()) return;
  // The page shows the last picture and its sound is suspended; the program's clock leaves
  // the pause out, so it goes on exactly where it stopped.
  pausedNs_ += int64_t(web_wait_while_paused() * 1e6);
}

void WebHost::ThrowIfEndRequested() {
  if (exitThrown_ || !web_end_requested()) return;
  exitThrown_ = true;
  throw ProgramExit{255};
}

void WebHost::FrameDisplayed(const DisplayFrame& frame) {
  // While a seek is asked for or runs ahead, the frames are not shown (nor logged).
  if (seeker_.Busy()) return;
  if (!clockAnchored_) {
    // The program's start-up (its first run through the browser's compiler, the music's load)
    // is the page's time: the demo's clock is held to the wall from its first picture on.
    clockAnchored_ = true;
    const int64_t behind = WallNs() - frame.timeNs;
    if (behind > 0) {
      startMs_ += double(behind) / 1e6;
      web_program_started(startMs_);
    }
  }
  queue_.Push(frame, logFrames_ ? hasher_.Line(frame) : std::string());
}

void WebHost::ShowDueFrame() {
  std::vector<FrameRecord> passed;
  const int64_t now = WallNs();
  const bool due = due_.Take(queue_, now, passed);
  for (const FrameRecord& record : passed) LogFrame(record, -1);
  if (!due) return;
  Present(due_.Frame());
  LogFrame(due_.record(), now);
}

void WebHost::ShowRemainingFrames() {
  try {
    while (queue_.NextDueNs() != INT64_MAX) {
      WaitWhilePaused();
      ThrowIfEndRequested();
      ShowDueFrame();
      if (queue_.NextDueNs() != INT64_MAX) SleepToward(queue_.NextDueNs());
    }
  } catch (const ProgramExit&) {
    // The user asked to end: what is left is not shown.
  }
  for (const PendingScene& scene : scenes_) LogLine("scene\t" + scene.name + "\t" + FormatMs(scene.ns));
  scenes_.clear();
}

void WebHost::LogLine(const std::string& line) {
  if (logFrames_) web_frame_log(line.data(), int(line.size()));
}

void WebHost::LogFrame(const FrameRecord& record, int64_t shownNs) {
  if (!logFrames_) return;
  size_t n = 0;
  for (; n < scenes_.size() && scenes_[n].ns <= record.timeNs; ++n) {
    LogLine("scene\t" + scenes_[n].name + "\t" + FormatMs(scenes_[n].ns));
  }
  scenes_.erase(scenes_.begin(), scenes_.begin() + std::ptrdiff_t(n));
  LogLine("frame\t" + record.hash + "\t" + FormatMs(record.timeNs) + "\t" + (record.changed ? "changed" : "same") +
          "\t" + (shownNs < 0 ? "replaced" : FormatMs(shownNs)));
}

void WebHost::Present(const DisplayFrame& frame) {
  const bool dacChanged = std::memcmp(shownDac_.data(), frame.dac, shownDac_.size()) != 0;
  if (!frame.rasterChanged && !dacChanged && frame.width == shownWidth_) return;
  if (dacChanged) {
    std::memcpy(shownDac_.data(), frame.dac, shownDac_.size());
    for (int i = 0; i < 256; ++i) {
      // Little-endian RGBA, as the canvas's image data lays it out.
      const Rgb rgb = DacColour(frame.dac, i);
      colours_[i] = uint32_t(rgb.red) | uint32_t(rgb.green) << 8 | uint32_t(rgb.blue) << 16 | 0xFF000000u;
    }
  }
  shownWidth_ = frame.width;
  const size_t count = size_t(frame.width) * size_t(frame.height);
  rgba_.resize(count);
  // Plain pointers: the page is compiled for size, and there the vectors' element access would be
  // a call per pixel.
  const uint8_t* in = frame.pixels;
  const uint32_t* colours = colours_.data();
  uint32_t* out = rgba_.data();
  for (size_t i = 0; i < count; ++i) out[i] = colours[in[i]];
  web_present(rgba_.data(), frame.width, frame.height, double(frame.timeNs) / 1e6);
}

void WebHost::SetupEnded() { web_scenes_running(); }

void WebHost::SceneStarted(std::string_view name, int64_t ns) {
  seeker_.SceneStarted(name, ns);
  if (seeker_.Busy()) return;
  web_scene_started(name.data(), int(name.size()), double(ns) / 1e6);
  if (logFrames_) scenes_.push_back({std::string(name), ns});
}

bool WebHost::OpenAudio(const AudioFormat& format, AudioSource* source) {
  if (!HeadlessHost::OpenAudio(format, source)) return false;
  format_ = format;
  openedAtNs_ = NowNs();
  web_audio_open(format.rate, format.channels);
  return true;
}

void WebHost::CloseAudio() {
  HeadlessHost::CloseAudio();
  web_audio_close();
}
