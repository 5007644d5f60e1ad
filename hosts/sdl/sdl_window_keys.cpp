// The window's own keys: Pause stops the whole machine until it is pressed again; once the
// scenes run, F12 takes a screenshot and Escape ends the program at once.
#include <SDL.h>

#include <cstdio>

#include "hosts/sdl/sdl_host.h"
#include "hosts/common/indexed_png.h"
#include "hosts/sdl/screenshot.h"

namespace {

// Lines of every raster the adapter scans out.
constexpr int kRasterLines = 400;

}  // namespace

bool SdlHost::HandleWindowKey(int sym, uint16_t mod, bool repeat) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  // Pause alone (Ctrl+Pause is the PC's Ctrl+Break, for the program).
  if (sym == SDLK_PAUSE && !ctrl) {
    if (!repeat) TogglePause();
    return true;
  }
  // On the setup screen these are keys like any other, which the screen reads.
  if (!scenesRunning_.load()) return false;
  if (sym == SDLK_ESCAPE) {
    if (!repeat) RequestQuit();
    return true;
  }
  if (sym == SDLK_F12) {
    if (!repeat) TakeScreenshot();
    return true;
  }
  return false;
}

void SdlHost::TakeScreenshot() {
  std::vector<uint8_t> pixels;
  std::array<uint8_t, 768> dac;
  int width;
  {
    std::lock_guard<std::mutex> lock(frameMutex_);
    if (slotWidth_ == 0) return;
    pixels = slotPixels_;
    dac = slotDac_;
    width = slotWidth_;
  }
  const std::string path = NextScreenshotPath(ScreenshotFolder());
  if (path.empty() || !WriteIndexedPng(path, width, kRasterLines, pixels.data(), dac.data(), kScreenshotPngLevel)) {
    std::fprintf(stderr, "voranthe: cannot write a screenshot%s%s\n", path.empty() ? "" : " to ",
                 path.c_str());
    return;
  }
  std::fprintf(stderr, "%s\n", path.c_str());
}

void SdlHost::TogglePause() {
  {
    std::lock_guard<std::mutex> lock(inputMutex_);
    pauseRequested_ = !pauseRequested_.load();
  }
  inputArrived_.notify_all();
}

void SdlHost::WaitWhilePaused(std::unique_lock<std::mutex>& lock) {
  if (!pauseRequested_.load()) return;
  // The machine stops here, its clock and its sound with it; the window goes on showing the
  // last picture.
  const auto pausedAt = std::chrono::steady_clock::now();
  const bool playing = audioDevice_ != 0 && audioSource_ != nullptr;
  if (playing) SDL_PauseAudioDevice(audioDevice_, 1);
  while (pauseRequested_.load() && !quitRequested_) inputArrived_.wait(lock);
  pausedFor_ += std::chrono::steady_clock::now() - pausedAt;
  if (playing) SDL_PauseAudioDevice(audioDevice_, 0);
}
