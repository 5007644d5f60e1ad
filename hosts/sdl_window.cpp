// The SDL host's window: opening and closing it, its events, and the pictures it presents.
#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "hosts/host_sdl.h"
#include "hosts/sharp_scale.h"
#include "machine/types.h"

namespace {

// Lines of every raster the adapter scans out.
constexpr int kRasterHeight = 400;
// How long a program that was asked to end may take to get there.
constexpr auto kQuitGrace = std::chrono::seconds(5);

// Set by SIGINT and SIGTERM; the main thread turns it into a quit request.
std::atomic<bool> signalled{false};

void OnSignal(int) { signalled.store(true); }

// The initial window: the largest of a few 4:3 sizes that leaves a tenth of the desktop free.
void InitialWindowSize(int& width, int& height) {
  static const int kSizes[][2] = {{1920, 1440}, {1280, 960}, {960, 720}, {640, 480}};
  width = 960;
  height = 720;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  for (const auto& size : kSizes) {
    width = size[0];
    height = size[1];
    if (width * 10 <= usable.w * 9 && height * 10 <= usable.h * 9) return;
  }
}

}  // namespace

std::unique_ptr<SdlHost> SdlHost::Create(std::string& error) {
  std::unique_ptr<SdlHost> host(new SdlHost());
  if (!host->Open(error)) return nullptr;
  return host;
}

void SdlHost::InstallSignalHandlers() {
  // SDL's own handlers would turn these into a quit event only while its events are pumped;
  // ours work from the first moment.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool SdlHost::Open(std::string& error) {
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
  int width, height;
  InitialWindowSize(width, height);
  window_ = SDL_CreateWindow("VORANTHE", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    SDL_Quit();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_Quit();
    return false;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    canMagnify_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    if (info.max_texture_width > 0 && info.max_texture_height > 0)
      maxTextureSide_ = std::min(info.max_texture_width, info.max_texture_height);
    else
      maxTextureSide_ = 16384;
  }
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(window_), 0), &mode) == 0 &&
      mode.refresh_rate > 0)
    refreshPeriod_ = std::chrono::nanoseconds(1000000000LL / mode.refresh_rate);
  WatchForLostWindow(window_);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  SDL_StartTextInput();
  // The sound output: SDL's audio starts and its default device opens (SDL's dummy driver
  // counts). A machine without one plays no sound rather than failing to open a card.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec probe{};
    probe.freq = 44100;
    probe.format = AUDIO_S16LSB;
    probe.channels = 2;
    probe.samples = 1024;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &probe, nullptr, 0);
    if (device != 0) SDL_CloseAudioDevice(device);
    audioReady_ = device != 0;
  }
  return true;
}

SdlHost::~SdlHost() {
  CloseAudio();
  CloseWindow();
  SDL_Quit();
}

void SdlHost::CloseWindow() {
  DestroyTextures();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (!window_) return;
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  // Let the window system see it go before the text is written.
  SettleWindowSystem();
  SDL_PumpEvents();
}

void SdlHost::DestroyTextures() {
  if (source_) SDL_DestroyTexture(source_);
  if (magnified_) SDL_DestroyTexture(magnified_);
  source_ = magnified_ = nullptr;
  sourceWidth_ = magnifiedWidth_ = magnifiedHeight_ = 0;
  magnifiedStale_ = true;
}

void SdlHost::FrameDisplayed(const DisplayFrame& frame) {
  std::lock_guard<std::mutex> lock(frameMutex_);
  const size_t size = size_t(frame.width) * size_t(frame.height);
  if (frame.rasterChanged || frame.width != slotWidth_ || slotPixels_.size() != size) {
    slotPixels_.assign(frame.pixels, frame.pixels + size);
    slotWidth_ = frame.width;
  }
  std::memcpy(slotDac_.data(), frame.dac, slotDac_.size());
  ++slotSerial_;
}

void SdlHost::ProgramFinished() {
  finished_.store(true);
  SDL_Event wake{};
  wake.type = SDL_USEREVENT;
  SDL_PushEvent(&wake);
  inputArrived_.notify_all();
}

void SdlHost::RunEventLoop() {
  while (!finished_.load()) {
    if (signalled.exchange(false)) RequestQuit();
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    if (quitAt_ != std::chrono::steady_clock::time_point{} &&
        std::chrono::steady_clock::now() - quitAt_ > kQuitGrace && !finished_.load()) {
      std::fprintf(stderr, "voranthe: the program did not stop when asked; ending it\n");
      std::_Exit(255);
    }
    UploadNewestFrame();
    Present();
  }
}

void SdlHost::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) RequestQuit();
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) magnifiedStale_ = true;
      break;
    case SDL_SYSWMEVENT:
      if (IsWindowDestroyed(event)) {
        windowLost_ = true;
        RequestQuit();
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      magnifiedStale_ = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      DestroyTextures();
      shownSerial_ = 0;
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event);
      break;
    case SDL_TEXTINPUT:
      HandleText(event.text.text);
      break;
    default:
      break;
  }
}

void SdlHost::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  magnifiedStale_ = true;
}

void SdlHost::UploadNewestFrame() {
  if (windowLost_) return;
  int width;
  {
    std::lock_guard<std::mutex> lock(frameMutex_);
    if (slotSerial_ == shownSerial_ || slotWidth_ == 0) return;
    shownSerial_ = slotSerial_;
    framePixels_ = slotPixels_;
    frameDac_ = slotDac_;
    width = slotWidth_;
  }
  std::array<uint32_t, 256> colours;
  for (int i = 0; i < 256; ++i) {
    uint32_t rgb = 0xFF000000u;
    for (int k = 0; k < 3; ++k) rgb |= uint32_t(Dac6To8(frameDac_[i * 3 + k] & 63)) << (16 - 8 * k);
    colours[i] = rgb;
  }
  frameColours_.resize(framePixels_.size());
  for (size_t i = 0; i < framePixels_.size(); ++i) frameColours_[i] = colours[framePixels_[i]];

  if (!source_ || sourceWidth_ != width) {
    if (source_) SDL_DestroyTexture(source_);
    source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width,
                                kRasterHeight);
    if (!source_) return;
    SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
    sourceWidth_ = width;
  }
  SDL_UpdateTexture(source_, nullptr, frameColours_.data(), width * 4);
  magnifiedStale_ = true;
}

void SdlHost::Present() {
  // Keep to one picture per refresh even where the renderer does not wait for the monitor.
  const auto due = lastPresent_ + refreshPeriod_ - std::chrono::milliseconds(2);
  const auto now = std::chrono::steady_clock::now();
  if (now < due) std::this_thread::sleep_for(due - now);
  if (windowLost_) {
    lastPresent_ = std::chrono::steady_clock::now();
    return;
  }

  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const sharp::Rect r = sharp::PictureRect(outW, outH);
  if (source_ && r.w > 0 && r.h > 0) {
    const SDL_Rect dest{r.x, r.y, r.w, r.h};
    // Sharp scaling: blow the raster up by whole factors (every pixel the same size), then
    // shrink that smoothly to the picture's size, so no row or column comes out wider.
    const int fx = sharp::Factor(sourceWidth_, r.w, maxTextureSide_);
    const int fy = sharp::Factor(kRasterHeight, r.h, maxTextureSide_);
    const int mw = sourceWidth_ * fx, mh = kRasterHeight * fy;
    bool drawn = false;
    if (mw == r.w && mh == r.h) {
      drawn = SDL_RenderCopy(renderer_, source_, nullptr, &dest) == 0;
    } else if (canMagnify_) {
      if (!magnified_ || magnifiedWidth_ != mw || magnifiedHeight_ != mh) {
        if (magnified_) SDL_DestroyTexture(magnified_);
        magnified_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, mw, mh);
        magnifiedWidth_ = mw, magnifiedHeight_ = mh;
        magnifiedStale_ = true;
        if (magnified_) SDL_SetTextureScaleMode(magnified_, SDL_ScaleModeLinear);
      }
      if (magnified_) {
        if (magnifiedStale_ && SDL_SetRenderTarget(renderer_, magnified_) == 0) {
          SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
          SDL_SetRenderTarget(renderer_, nullptr);
          magnifiedStale_ = false;
        }
        drawn = !magnifiedStale_ && SDL_RenderCopy(renderer_, magnified_, nullptr, &dest) == 0;
      }
      if (!drawn) canMagnify_ = false;
    }
    if (!drawn) {
      // No drawing into textures: plain smooth scaling.
      SDL_SetTextureScaleMode(source_, SDL_ScaleModeLinear);
      SDL_RenderCopy(renderer_, source_, nullptr, &dest);
      SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
    }
  }
  SDL_RenderPresent(renderer_);
  lastPresent_ = std::chrono::steady_clock::now();
}
