// The web host: the page's clock, canvas, keys and sound behind the Host interface.
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "machine/cp437.h"
#include "machine/machine.h"
#include "machine/palette.h"
#include "machine/program_exit.h"
#include "machine/screen.h"

// The page's half of the host (web/voranthe-page.js).
EM_JS(double, web_time_of_day, (), {
  const d = new Date();
  return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds() + d.getMilliseconds() / 1000;
});
EM_JS(void, web_program_started, (double ms), { VorantheWeb.startMs = ms; });
EM_JS(int, web_audio_available, (), { return VorantheWeb.audioAvailable() ? 1 : 0; });
EM_JS(void, web_audio_open, (int rate, int channels), { VorantheWeb.audioOpen(rate, channels); });
EM_JS(void, web_audio_push, (const uint8_t* bytes, int frames, int channels, int bits), {
  VorantheWeb.audioPush(HEAPU8, bytes, frames, channels, bits);
});
EM_JS(void, web_audio_close, (), { VorantheWeb.audioClose(); });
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

namespace {

// Waits shorter than this are not slept but passed at once, the program's clock running ahead.
constexpr int64_t kShortestSleepNs = 1000000;
// The most the program's clock falls behind the page's (after the page was held up for long).
constexpr int64_t kLongestLagNs = 250 * 1000000LL;

// How far ahead of the clock the card's stream is rendered: the page's sound keeps playing
// through this much of a busy stretch.
constexpr int64_t kAudioLeadNs = 150 * 1000000LL;
// The most sample frames rendered in one go.
constexpr size_t kAudioChunkFrames = 4096;

}  // namespace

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
    : startMs_(emscripten_get_now()),
      startTimeOfDay_(web_time_of_day()),
      audioAvailable_(web_audio_available() != 0) {
  web_program_started(startMs_);
}

int64_t WebHost::WallNs() const { return int64_t((emscripten_get_now() - startMs_) * 1e6) - pausedNs_; }

int64_t WebHost::NowNs() { return WallNs() - lagNs_; }

void WebHost::SleepUntil(int64_t ns) {
  WaitWhilePaused();
  ThrowIfEndRequested();
  const int64_t before = WallNs();
  PullAudio();
  lagNs_ += WallNs() - before;
  if (web_has_key()) return;
  const int64_t left = ns - NowNs();
  if (left <= 0) return;
  // Half the lag is given back: the page's timer is set that much earlier.
  const int64_t sleepNs = left - lagNs_ / 2;
  if (sleepNs < kShortestSleepNs) {
    lagNs_ -= left;
    return;
  }
  emscripten_sleep(unsigned((sleepNs + 500000) / 1000000));
  // The wait ends on time for the program, however late the timer was.
  lagNs_ = std::min(WallNs() - ns, kLongestLagNs);
}

int64_t WebHost::NextInputNs() {
  return web_has_key() || (!exitThrown_ && web_end_requested()) ? NowNs() : INT64_MAX;
}

void WebHost::PollInput(Machine& machine) {
  for (int packed; (packed = web_next_key()) >= 0;) {
    KeyPress key;
    const bool tap = (packed & (1 << 26)) != 0;
    if (tap ? MenuKeyAt(machine, (packed >> 8) & 0xFF, packed & 0xFF, key) : DecodePageKey(uint32_t(packed), key))
      machine.keyboard.Push(key);
  }
  ThrowIfEndRequested();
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
  // The time the page takes to show the picture is the host's, not the program's.
  const int64_t before = WallNs();
  Present(frame);
  lagNs_ += WallNs() - before;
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
  for (size_t i = 0; i < count; ++i) rgba_[i] = colours_[frame.pixels[i]];
  web_present(rgba_.data(), frame.width, frame.height, double(frame.timeNs) / 1e6);
}

void WebHost::SetupEnded() { web_scenes_running(); }

void WebHost::SceneStarted(std::string_view name, int64_t ns) {
  web_scene_started(name.data(), int(name.size()), double(ns) / 1e6);
}

bool WebHost::OpenAudio(const AudioFormat& format, AudioSource* source) {
  if (!audioAvailable_) return false;
  format_ = format;
  source_ = source;
  openedAtNs_ = NowNs();
  framesPulled_ = 0;
  web_audio_open(format.rate, format.channels);
  PullAudio();
  return true;
}

void WebHost::CloseAudio() {
  source_ = nullptr;
  web_audio_close();
}

void WebHost::PullAudio() {
  if (!source_ || audioLocks_ > 0) return;
  const int64_t upTo = NowNs() + kAudioLeadNs - openedAtNs_;
  const uint64_t due = uint64_t(upTo > 0 ? upTo : 0) * uint64_t(format_.rate) / 1000000000ull;
  const size_t frameBytes = size_t(format_.channels * (format_.bits / 8));
  while (framesPulled_ < due) {
    const size_t frames = size_t(std::min<uint64_t>(due - framesPulled_, kAudioChunkFrames));
    audioBytes_.resize(frames * frameBytes);
    source_->Render(audioBytes_.data(), frames);
    web_audio_push(audioBytes_.data(), int(frames), format_.channels, format_.bits);
    framesPulled_ += frames;
  }
}
