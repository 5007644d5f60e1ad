// The SDL host: SDL started on a real display, the parts opened in order, and the window's
// event loop that hands the events to them.
#include "hosts/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "hosts/common/indexed_png.h"
#include "hosts/sdl/screenshot.h"
#include "machine/scanout.h"

SdlHost::SdlHost()
    : input_([this] { WakeMainThread(); }, [this](bool hold) { audio_.HoldForPause(hold); }) {}

std::unique_ptr<SdlHost> SdlHost::Create(std::string& error, const WindowSettings& settings) {
  std::unique_ptr<SdlHost> host(new SdlHost());
  if (!host->Open(error, settings)) return nullptr;
  return host;
}

bool SdlHost::Open(std::string& error, const WindowSettings& settings) {
  // Only real displays: the X server or Wayland compositor named in the environment, else the
  // console's own (KMS). SDL would otherwise fall back to drawing nowhere. An explicit
  // SDL_VIDEODRIVER is taken as it is.
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool hasX11 = x11 && *x11, hasWayland = wayland && *wayland;
  if (!requested || !*requested) {
    std::string drivers;
    if (hasX11) drivers += "x11,";
    if (hasWayland) drivers += "wayland,";
    drivers += "kmsdrm";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (requested && *requested)
      error = std::string("cannot open a window: ") + SDL_GetError();
    else if (!hasX11 && !hasWayland)
      error = "cannot open a window: no display (DISPLAY is not set)";
    else
      error = std::string("cannot open a window: cannot connect to the display ") + (hasX11 ? x11 : wayland);
    return false;
  }
  wakeEvent_ = SDL_RegisterEvents(1);
  if (!window_.Open(settings, error)) {
    SDL_Quit();
    return false;
  }
  SDL_StartTextInput();
  audio_.OpenSystem();
  window_.ShowBlack();
  // The window is ready: the PC's time begins.
  input_.StartClock();
  return true;
}

SdlHost::~SdlHost() {
  CloseWindow();
  audio_.CloseDevice();
  if (window_.Lost()) {
    // SDL's wake-ups of the main thread may have gone to the window after another client
    // destroyed it; SDL's own teardown would take in the window system's errors about them
    // with Xlib's fatal handler back in place. The connection goes with the process.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_Quit();
}

std::string SdlHost::StatsLine() const {
  const FrameSlot::Counts counts = slot_.counts();
  const SdlWindow::CpuTimes& cpu = window_.cpu();
  const int64_t first = window_.firstPictureNs();
  char line[512];
  std::snprintf(line, sizeof line,
                "voranthe: frames displayed %llu, changed %llu, presented %llu, never presented %llu; "
                "first picture %lld ms after start; renderer %s (%s), its calls on the window thread %.3f s of CPU "
                "(uploading %.3f, drawing %.3f, presenting %.3f)\n",
                static_cast<unsigned long long>(counts.displayed), static_cast<unsigned long long>(counts.changed),
                static_cast<unsigned long long>(window_.framesPresented()),
                static_cast<unsigned long long>(counts.lost), static_cast<long long>(first < 0 ? -1 : first / 1000000),
                window_.rendererName().c_str(), SDL_GetPixelFormatName(window_.textureFormat()),
                double(cpu.uploadNs + cpu.drawNs + cpu.presentNs) / 1e9, double(cpu.uploadNs) / 1e9,
                double(cpu.drawNs) / 1e9, double(cpu.presentNs) / 1e9);
  return line;
}

void SdlHost::FrameDisplayed(const DisplayFrame& frame) {
  if (slot_.Put(frame)) WakeMainThread();
}

void SdlHost::WakeMainThread() {
  SDL_Event wake{};
  wake.type = wakeEvent_;
  SDL_PushEvent(&wake);
}

void SdlHost::ProgramFinished() {
  finished_.store(true);
  WakeMainThread();
}

void SdlHost::RunEventLoop() {
  while (!finished_.load()) {
    // Sleep until an event comes: the user's, the window system's, or the PC's wake-up for
    // a changed frame or an ending. A signal is taken by the PC thread, which wakes at every
    // retrace; the timeout is only there for a program asked to end that does not stop.
    const int64_t grace = input_.QuitGraceLeftMs();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, grace < 0 ? 250 : int(std::max<int64_t>(grace, 1)))) {
      HandleEvent(event);
      while (SDL_PollEvent(&event)) HandleEvent(event);
    }
    if (SdlInput::TakeSignal()) input_.RequestQuit();
    if (input_.QuitGraceLeftMs() == 0 && !finished_.load()) {
      std::fprintf(stderr, "voranthe: the program did not stop when asked; ending it\n");
      std::_Exit(255);
    }
    slot_.WakeTaken();
    window_.Update(slot_);
  }
}

void SdlHost::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      input_.RequestQuit();
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event);
      break;
    case SDL_TEXTINPUT: {
      std::vector<KeyPress> keys;
      keyboard_.Type(event.text.text, keys);
      for (const KeyPress& key : keys) input_.PushKey(key);
      break;
    }
    default:
      if (window_.HandleEvent(event)) input_.RequestQuit();
      break;
  }
}

void SdlHost::HandleKeyDown(const SDL_Event& event) {
  const KeyDown down = keyboard_.Press(event.key, scenesRunning_.load());
  switch (down.action) {
    case KeyAction::kPcKey:
      input_.PushKey(down.key);
      break;
    case KeyAction::kToggleFullScreen:
      window_.ToggleFullScreen();
      break;
    case KeyAction::kTogglePause:
      input_.TogglePause();
      break;
    case KeyAction::kQuit:
      input_.RequestQuit();
      break;
    case KeyAction::kScreenshot:
      TakeScreenshot();
      break;
    case KeyAction::kNone:
    case KeyAction::kText:
      break;
  }
}

void SdlHost::TakeScreenshot() {
  SlotPicture picture;
  if (!slot_.Newest(picture)) return;
  const std::string path = NextScreenshotPath(ScreenshotFolder());
  if (path.empty() ||
      !WriteIndexedPng(path, picture.width, kRasterLines, picture.pixels.data(), picture.dac.data(),
                       kScreenshotPngLevel)) {
    std::fprintf(stderr, "voranthe: cannot write a screenshot%s%s\n", path.empty() ? "" : " to ", path.c_str());
    return;
  }
  std::fprintf(stderr, "%s\n", path.c_str());
}
