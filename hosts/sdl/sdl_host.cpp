// The SDL host: SDL started on a real display, the parts opened in order, and the window's
// event loop that hands the events to them.
#include "hosts/sdl/sdl_host.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "machine/scanout.h"
#include "driver/scene_names.h"
#include "hosts/common/indexed_png.h"
#include "hosts/common/picture_layout.h"
#include "hosts/sdl/screenshot.h"
#include "hosts/sdl/sdl_clock.h"
#include "hosts/sdl/x11_watch.h"

SdlHost::SdlHost()
    : input_(SdlInput::Hooks{[this] { WakeMainThread(); }, [this](bool hold) { audio_.HoldForPause(hold); },
                             [this] { return NowNs(); }, [this](int64_t ns) { Landed(ns); }}) {
  pacer = &input_;
  onAudio = [this](const uint8_t* bytes, size_t frames, uint64_t first) { stream_.Append(bytes, frames, first); };
}

std::unique_ptr<SdlHost> SdlHost::Create(std::string& error, const WindowSettings& settings) {
  std::unique_ptr<SdlHost> host(new SdlHost());
  if (!host->Open(error, settings)) return nullptr;
  return host;
}

bool SdlHost::Open(std::string& error, const WindowSettings& settings) {
  // The window's class before SDL's video reads it.
  NameWindowClass();
  // Only real displays: the X server or Wayland compositor named in the environment, else the
  // console's own (KMS). SDL would otherwise fall back to drawing nowhere. An explicit
  // SDL_VIDEODRIVER is taken as it is.
  const char* requested = std::getenv("SDL_VIDEODRIVER");
#ifdef _WIN32
  if (!requested || !*requested) requested = "windows";  // the one window system there
#endif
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
  if (hasX11 || (requested && std::strcmp(requested, "x11") == 0)) CatchLostWindowErrors();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (requested && *requested) error = std::string("cannot open a window: ") + SDL_GetError();
    else if (!hasX11 && !hasWayland) error = "cannot open a window: no display (DISPLAY is not set)";
    else error = std::string("cannot open a window: cannot connect to the display ") + (hasX11 ? x11 : wayland);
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
  // The window is ready: the demo's time begins.
  input_.StartClock();
  SetStartTimeOfDay(LocalTimeOfDay());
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
  FrameSlot::Counts counts = slot_.counts();
  // The frames passed over for a newer one before the window took them count as displayed and
  // never presented.
  counts.displayed += chooser_.FramesNeverShown();
  counts.lost += chooser_.FramesNeverShown();
  const SdlWindow::CpuTimes& cpu = window_.cpu();
  const int64_t first = window_.firstPictureNs();
  char line[640];
  std::snprintf(line, sizeof line,
                "voranthe: present %s, refresh %d Hz; frames displayed %llu, changed %llu, presented %llu, "
                "never presented %llu; first picture %lld ms after start; renderer %s (%s), its calls on the "
                "window thread %.3f s of CPU (uploading %.3f, drawing %.3f, presenting %.3f)\n",
                frame_choice::PresentModeName(window_.presentMode()), window_.refreshHz(),
                static_cast<unsigned long long>(counts.displayed), static_cast<unsigned long long>(counts.changed),
                static_cast<unsigned long long>(window_.framesPresented()),
                static_cast<unsigned long long>(counts.lost), static_cast<long long>(first < 0 ? -1 : first / 1000000),
                window_.rendererName().c_str(), SDL_GetPixelFormatName(window_.textureFormat()),
                double(cpu.uploadNs + cpu.drawNs + cpu.presentNs) / 1e9, double(cpu.uploadNs) / 1e9,
                double(cpu.drawNs) / 1e9, double(cpu.presentNs) / 1e9);
  return line;
}

void SdlHost::FrameDisplayed(const DisplayFrame& frame) {
  // While a seek is asked for or runs ahead, the frames are not shown (nor logged).
  if (input_.seeker().Busy()) return;
  const bool wasEmpty = queue_.NextDueNs() == INT64_MAX;
  queue_.Push(frame, log_.IsOpen() ? hasher_.Line(frame) : std::string());
  if (wasEmpty) WakeMainThread();
}

void SdlHost::SceneStarted(std::string_view name, int64_t ns) {
  input_.seeker().SceneStarted(name, ns);
  if (!input_.seeker().Busy()) log_.SceneStarted(name, ns);
}

bool SdlHost::OpenAudio(const AudioFormat& format, AudioSource* source) {
  if (!HeadlessHost::OpenAudio(format, source)) return false;
  stream_.Open(format, NowNs());
  const bool opened = audio_.Open(format, &stream_,
                                  [this](int64_t bufferNs) { return input_.clock().DemoAt(WallNs()) + bufferNs; });
  if (!opened) HeadlessHost::CloseAudio();
  return opened;
}

void SdlHost::CloseAudio() {
  HeadlessHost::CloseAudio();
  stream_.Close();
  audio_.Close();
}

void SdlHost::SeekTo(SeekTarget target) {
  // What waits to be shown is of the time before the seek: the new place starts anew.
  seekAskedNs_.store(WallNs());
  input_.Seek(std::move(target));
  queue_.Clear();
}

void SdlHost::Landed(int64_t ns) {
  hasher_ = {};
  const int64_t asked = seekAskedNs_.exchange(0);
  log_.SeekLanded(ns, asked > 0 ? WallNs() - asked : 0);
  WakeMainThread();
}

void SdlHost::RestartRun() {
  const std::vector<ScriptedKey> keys = KeysToReplay();
  queue_.Clear();
  hasher_ = {};
  input_.seeker().NewRun();
  Restart(keys);
}

int SdlHost::WaitMs() const {
  const int64_t next = queue_.NextDueNs();
  if (next == INT64_MAX) return 250;
  const int64_t left = input_.clock().DueAt(next) - WallNs();
  if (left <= 0) return 0;
  return int(std::min<int64_t>(250, (left + 999999) / 1000000));
}

void SdlHost::ShowDueFrame() {
  std::vector<FrameRecord> passed;
  const bool due = due_.Take(queue_, input_.clock().DemoAt(WallNs()), passed);
  framesOut_ += int64_t(passed.size());
  for (const FrameRecord& record : passed) log_.Frame(record, -1);
  if (!due) return;
  // In display mode the renderer's vsync holds each presentation to a refresh of the display,
  // so the frame taken here is the newest due at the refresh, and those before it that a slower
  // display had no refresh for are passed over.
  chooser_.Refresh(framesOut_++);
  slot_.Put(due_.Frame());
  window_.Update(slot_);
  log_.Frame(due_.record(), input_.clock().DemoAt(WallNs()));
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
  // After the program has returned, its last frames are shown at their moments (a few frames'
  // time), unless the user has asked to end.
  while (!finished_.load() || (queue_.NextDueNs() != INT64_MAX && input_.QuitGraceLeftMs() < 0)) {
    // Sleep until an event comes: the user's, the window system's, or the PC's wake-up for
    // a changed frame or an ending. A signal is taken by the PC thread, which wakes at every
    // retrace; the timeout is only there for a program asked to end that does not stop.
    const int64_t grace = input_.QuitGraceLeftMs();
    const int wait = grace < 0 ? WaitMs() : int(std::min<int64_t>(WaitMs(), std::max<int64_t>(grace, 1)));
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, wait)) {
      HandleEvent(event);
      while (SDL_PollEvent(&event)) HandleEvent(event);
    }
    if (SdlInput::TakeSignal()) input_.RequestQuit();
    if (input_.QuitGraceLeftMs() == 0 && !finished_.load()) {
      std::fprintf(stderr, "voranthe: the program did not stop when asked; ending it\n");
      std::_Exit(255);
    }
    slot_.WakeTaken();
    ShowDueFrame();
    // An exposed or resized window is drawn again with the picture it has.
    window_.Update(slot_);
  }
  log_.Close();
}

void SdlHost::WaitForDismissal() {
  if (window_.Lost()) return;
  for (;;) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 100)) {
      switch (event.type) {
        case SDL_QUIT:
        case SDL_KEYDOWN:
        case SDL_MOUSEBUTTONDOWN:
          return;
        default:
          if (window_.HandleEvent(event)) return;
          break;
      }
    }
    if (SdlInput::TakeSignal()) return;
    // The program's last picture (its text screen) may still be on its way.
    ShowDueFrame();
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
      TakeScreenshot(false);
      break;
    case KeyAction::kScreenshotAsSeen:
      TakeScreenshot(true);
      break;
    case KeyAction::kSeekNext:
      SeekTo(SeekTarget{SeekTarget::Kind::kNextScene, {}, 0});
      break;
    case KeyAction::kSeekPrevious:
      SeekTo(SeekTarget{SeekTarget::Kind::kPreviousScene, {}, 0});
      break;
    case KeyAction::kSeekFirst:
      SeekTo(SeekTarget{SeekTarget::Kind::kScene, kIntroCaptionsName, 0});
      break;
    case KeyAction::kNone:
    case KeyAction::kText:
      break;
  }
}

void SdlHost::TakeScreenshot(bool asSeen) {
  SlotPicture picture;
  if (!slot_.Newest(picture)) return;
  int width = picture.width, height = kRasterLines;
  // The raster's own pixels keep the shape the window gives them, for viewers that read it.
  const PngPixelAspect shape = picture_layout::PhysChunkData(
      picture_layout::RasterPixelAspect(picture_layout::SourceOfRaster(width, height), window_.settings().aspect));
  const PngPixelAspect* aspect = &shape;
  if (asSeen) {
    // The picture at 4:3 in whole source pixels, without smoothing.
    picture.pixels = picture_layout::ScaleRaster(picture.pixels.data(), width, height, picture_layout::kAsSeenWidth,
                                                 picture_layout::kAsSeenHeight);
    width = picture_layout::kAsSeenWidth;
    height = picture_layout::kAsSeenHeight;
    aspect = nullptr;  // square pixels
  }
  const std::vector<uint8_t> png = EncodeIndexedPng(width, height, picture.pixels.data(), picture.dac.data(),
                                                    kScreenshotPngLevel, aspect);
  const ScreenshotOutcome outcome =
      png.empty() ? ScreenshotOutcome{"", "voranthe: cannot write a screenshot: the picture cannot be compressed"}
                  : SaveScreenshot(png, ScreenshotFolders());
  std::fprintf(stderr, "%s\n", outcome.message.c_str());
}
