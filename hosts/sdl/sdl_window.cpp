// The SDL host's window: opening and closing it, its events, and the pictures it presents.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "hosts/sdl/sdl_host.h"
#include "hosts/common/sharp_scale.h"
#include "machine/scanout.h"
#include "machine/types.h"

namespace {

// The moment the process started (near enough: when its static objects were made), for the
// time of the first picture.
const auto processStart = std::chrono::steady_clock::now();

int64_t SinceProcessStartNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - processStart)
      .count();
}

// The CPU time this thread has used (ns), for the share of the renderer's calls in it.
int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Adds the window thread's CPU time from its making to its end to a sum.
class CpuTimer {
 public:
  explicit CpuTimer(int64_t& sum) : sum_(sum), start_(ThreadCpuNs()) {}
  ~CpuTimer() { sum_ += ThreadCpuNs() - start_; }
  CpuTimer(const CpuTimer&) = delete;
  CpuTimer& operator=(const CpuTimer&) = delete;

 private:
  int64_t& sum_;
  const int64_t start_;
};

// The format of the window's textures: the window's own where the renderer takes it and it
// has four bytes a pixel, so that drawing copies pixels as they are (the software renderer
// would otherwise convert, and blend where the format has alpha), else ARGB8888.
uint32_t TextureFormat(SDL_Window* window, const SDL_RendererInfo& info) {
  const uint32_t own = SDL_GetWindowPixelFormat(window);
  if (own == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(own) || SDL_ISPIXELFORMAT_FOURCC(own) ||
      SDL_BYTESPERPIXEL(own) != 4)
    return SDL_PIXELFORMAT_ARGB8888;
  for (uint32_t i = 0; i < info.num_texture_formats; ++i)
    if (info.texture_formats[i] == own) return own;
  return SDL_PIXELFORMAT_ARGB8888;
}

// The largest window side drawn: the largest display's side (for full screen), at least the
// first of these, and never more than the second or the renderer's own limit (a picture of
// 8192 x 8192 pixels is 256 MB already).
constexpr int kMinMaxWindowSide = 2048;
constexpr int kMaxWindowSide = 8192;

int LargestDisplaySide() {
  int side = kMinMaxWindowSide;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0) side = std::max({side, bounds.w, bounds.h});
  }
  return std::min(side, kMaxWindowSide);
}

// The display's refresh from which the renderer's vsync paces the pictures: a slower display
// would hold the presentation back, so there the display's own 70.086 Hz paces them.
constexpr int kVsyncMinimumHz = 70;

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
  int width = settings.width, height = settings.height;
  if (width <= 0 || height <= 0) InitialWindowSize(width, height);
  // Full screen from the start takes the desktop's size; the window's own size is kept for
  // when Alt+Enter leaves it.
  window_ = SDL_CreateWindow("VORANTHE", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                 (settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    SDL_Quit();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  if (settings.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  if (!OpenRenderer(error)) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_Quit();
    return false;
  }
  SDL_SetWindowMaximumSize(window_, maxWindowSide_, maxWindowSide_);
  SDL_SetEventFilter(FilterOversizedWindow, this);
  // After the renderer, which may have made the window anew for OpenGL.
  WatchForLostWindow(window_);
  SDL_StartTextInput();
  OpenAudioSystem();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  {
    CpuTimer timer(presentCpuNs_);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
  }
  // The window is ready: the PC's time begins.
  StartClock();
  return true;
}

bool SdlHost::OpenRenderer(std::string& error) {
  // Where the display has no graphics processor (a virtual X server, a machine without one),
  // SDL's software renderer costs a fraction of OpenGL on a software rasteriser, and so does
  // drawing the window's surface without going through OpenGL. SDL_RENDER_DRIVER chooses.
  const char* requested = std::getenv("SDL_RENDER_DRIVER");
  const bool chosen = requested && *requested;
  const bool software = chosen ? std::strcmp(requested, "software") == 0 : !DisplayHasGpu(window_);
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_DisplayMode mode;
  int refresh = 0;
  if (SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(window_), 0), &mode) == 0)
    refresh = mode.refresh_rate;
  const Uint32 vsync = refresh >= kVsyncMinimumHz ? SDL_RENDERER_PRESENTVSYNC : 0;
  if (software) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  SDL_RendererInfo info;
  maxTextureSide_ = kMaxWindowSide;
  textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    canMagnify_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    if (info.max_texture_width > 0 && info.max_texture_height > 0)
      maxTextureSide_ = std::min(info.max_texture_width, info.max_texture_height);
    rendererName_ = info.name;
    textureFormat_ = TextureFormat(window_, info);
  }
  pixelFormat_ = SDL_AllocFormat(textureFormat_);
  if (!pixelFormat_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    return false;
  }
  maxWindowSide_ = std::min(maxTextureSide_, LargestDisplaySide());
  return true;
}

SdlHost::~SdlHost() {
  CloseWindow();
  CloseAudioDevice();
  if (windowLost_) {
    // SDL's wake-ups of the main thread may have gone to the window after another client
    // destroyed it; SDL's own teardown would take in the window system's errors about them
    // with Xlib's fatal handler back in place. The connection goes with the process.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_Quit();
}

void SdlHost::CloseWindow() {
  DestroyTextures();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (pixelFormat_) SDL_FreeFormat(pixelFormat_);
  pixelFormat_ = nullptr;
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

std::string SdlHost::StatsLine() const {
  std::lock_guard<std::mutex> lock(frameMutex_);
  const int64_t first = firstPictureNs_.load();
  char line[512];
  std::snprintf(line, sizeof line,
                "voranthe: frames displayed %llu, changed %llu, presented %llu, never presented %llu; "
                "first picture %lld ms after start; renderer %s (%s), its calls on the window thread %.3f s of CPU "
                "(uploading %.3f, drawing %.3f, presenting %.3f)\n",
                static_cast<unsigned long long>(framesDisplayed_), static_cast<unsigned long long>(framesChanged_),
                static_cast<unsigned long long>(framesPresented_), static_cast<unsigned long long>(framesLost_),
                static_cast<long long>(first < 0 ? -1 : first / 1000000), rendererName_.c_str(),
                SDL_GetPixelFormatName(textureFormat_),
                double(uploadCpuNs_ + drawCpuNs_ + presentCpuNs_) / 1e9, double(uploadCpuNs_) / 1e9,
                double(drawCpuNs_) / 1e9, double(presentCpuNs_) / 1e9);
  return line;
}

// ---- The frames (PC thread) ----

void SdlHost::FrameDisplayed(const DisplayFrame& frame) {
  bool fresh = false;
  {
    std::lock_guard<std::mutex> lock(frameMutex_);
    ++framesDisplayed_;
    const size_t size = size_t(frame.width) * size_t(frame.height);
    // The picture changed when the raster or the DAC did (a raster written over with the
    // same pixels has not).
    bool changed = frame.width != slotWidth_ || slotPixels_.size() != size;
    if (!changed && frame.rasterChanged) changed = std::memcmp(slotPixels_.data(), frame.pixels, size) != 0;
    if (changed) {
      slotPixels_.assign(frame.pixels, frame.pixels + size);
      slotWidth_ = frame.width;
    }
    if (std::memcmp(slotDac_.data(), frame.dac, slotDac_.size()) != 0) {
      std::memcpy(slotDac_.data(), frame.dac, slotDac_.size());
      changed = true;
    }
    if (!changed) return;
    ++framesChanged_;
    if (slotFresh_) ++framesLost_;
    slotFresh_ = true;
    fresh = !wakePending_.exchange(true);
  }
  if (fresh) WakeMainThread();
}

void SdlHost::WakeMainThread() {
  SDL_Event wake{};
  wake.type = wakeEvent_;
  SDL_PushEvent(&wake);
}

// ---- The window (main thread) ----

void SdlHost::ProgramFinished() {
  finished_.store(true);
  inputArrived_.notify_all();
  WakeMainThread();
}

void SdlHost::RunEventLoop() {
  while (!finished_.load()) {
    // Sleep until an event comes: the user's, the window system's, or the PC's wake-up for
    // a changed frame or an ending. A signal is taken by the PC thread, which wakes at every
    // retrace; the timeout is only there for a program asked to end that does not stop.
    const int64_t grace = QuitGraceLeftMs();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, grace < 0 ? 250 : int(std::max<int64_t>(grace, 1)))) {
      HandleEvent(event);
      while (SDL_PollEvent(&event)) HandleEvent(event);
    }
    if (TakeSignal()) RequestQuit();
    if (QuitGraceLeftMs() == 0 && !finished_.load()) {
      std::fprintf(stderr, "voranthe: the program did not stop when asked; ending it\n");
      std::_Exit(255);
    }
    wakePending_.store(false);
    if (windowLost_) continue;
    if (oversized_.exchange(false)) {
      int w = 0, h = 0;
      SDL_GetWindowSize(window_, &w, &h);
      SDL_SetWindowSize(window_, std::min(w, maxWindowSide_), std::min(h, maxWindowSide_));
      redraw_ = true;
    }
    const bool fresh = UploadNewestFrame();
    if ((fresh || redraw_) && Present() && fresh) ++framesPresented_;
  }
}

void SdlHost::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          RequestQuit();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          magnifiedStale_ = true;
          redraw_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          redraw_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_SYSWMEVENT:
      if (IsWindowDestroyed(event)) {
        windowLost_ = true;
        RequestQuit();
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      magnifiedStale_ = true;
      redraw_ = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      DestroyTextures();
      redraw_ = true;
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

int SdlHost::FilterOversizedWindow(void* self, SDL_Event* event) {
  // A window system may let the window grow past its maximum (a client resizes it). The
  // renderer must not hear of that size: the software renderer would make its surface at it
  // at once. The window is asked back within its maximum instead.
  auto* host = static_cast<SdlHost*>(self);
  if (event->type != SDL_WINDOWEVENT ||
      (event->window.event != SDL_WINDOWEVENT_RESIZED && event->window.event != SDL_WINDOWEVENT_SIZE_CHANGED))
    return 1;
  if (event->window.data1 <= host->maxWindowSide_ && event->window.data2 <= host->maxWindowSide_) return 1;
  host->oversized_.store(true);
  return 0;
}

void SdlHost::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  magnifiedStale_ = true;
  redraw_ = true;
}

bool SdlHost::UploadNewestFrame() {
  int width;
  {
    std::lock_guard<std::mutex> lock(frameMutex_);
    if (!slotFresh_ || slotWidth_ == 0) return false;
    slotFresh_ = false;
    framePixels_ = slotPixels_;
    frameDac_ = slotDac_;
    width = slotWidth_;
  }
  if (!source_ || sourceWidth_ != width) {
    CpuTimer timer(uploadCpuNs_);
    if (source_) SDL_DestroyTexture(source_);
    source_ = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STREAMING, width, kRasterLines);
    sourceWidth_ = 0;
    if (!source_) return true;
    SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(source_, SDL_BLENDMODE_NONE);
    sourceWidth_ = width;
  }
  // The 256 colours in the texture's format (opaque).
  std::array<uint32_t, 256> colours;
  for (int i = 0; i < 256; ++i) {
    const uint8_t* rgb = frameDac_.data() + i * 3;
    colours[i] = SDL_MapRGBA(pixelFormat_, Dac6To8(rgb[0] & 63), Dac6To8(rgb[1] & 63), Dac6To8(rgb[2] & 63), 255);
  }
  // The colours straight into the texture's own memory.
  void* texels = nullptr;
  int pitch = 0;
  int locked;
  {
    CpuTimer timer(uploadCpuNs_);
    locked = SDL_LockTexture(source_, nullptr, &texels, &pitch);
  }
  if (locked == 0) {
    for (int y = 0; y < kRasterLines; ++y) {
      const uint8_t* in = framePixels_.data() + size_t(y) * size_t(width);
      auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + size_t(y) * size_t(pitch));
      for (int x = 0; x < width; ++x) out[x] = colours[in[x]];
    }
    CpuTimer timer(uploadCpuNs_);
    SDL_UnlockTexture(source_);
  }
  magnifiedStale_ = true;
  return true;
}

bool SdlHost::Present() {
  redraw_ = false;
  // The window's size is looked at before the renderer is asked anything: the software
  // renderer would make its surface at that size.
  int pixelsW = 0, pixelsH = 0;
  SDL_GetWindowSizeInPixels(window_, &pixelsW, &pixelsH);
  if (pixelsW > maxWindowSide_ || pixelsH > maxWindowSide_) {
    // Larger than the renderer can draw (the window system let it grow past the maximum):
    // it is asked back within it, and nothing is drawn until it is.
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_SetWindowSize(window_, std::min(w, maxWindowSide_), std::min(h, maxWindowSide_));
    return false;
  }
  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) return false;
  {
    CpuTimer timer(drawCpuNs_);
    DrawPicture(outW, outH);
  }
  {
    CpuTimer timer(presentCpuNs_);
    SDL_RenderPresent(renderer_);
  }
  if (firstPictureNs_.load() < 0 && source_) firstPictureNs_.store(SinceProcessStartNs());
  return true;
}

void SdlHost::DrawPicture(int outW, int outH) {
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  const sharp::Rect r = sharp::PictureRect(outW, outH);
  if (!source_ || r.w <= 0 || r.h <= 0) {
    SDL_RenderClear(renderer_);
  } else {
    const SDL_Rect dest{r.x, r.y, r.w, r.h};
    // Black where the picture is not (the picture covers the rest): the bars on either side,
    // or above and below.
    const SDL_Rect bars[2] = {r.w < outW ? SDL_Rect{0, 0, r.x, outH} : SDL_Rect{0, 0, outW, r.y},
                              r.w < outW ? SDL_Rect{r.x + r.w, 0, outW - r.x - r.w, outH}
                                         : SDL_Rect{0, r.y + r.h, outW, outH - r.y - r.h}};
    for (const SDL_Rect& bar : bars)
      if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
    // Sharp scaling: blow the raster up by whole factors (every pixel the same size), then
    // shrink that smoothly to the picture's size, so no row or column comes out wider.
    const int fx = sharp::Factor(sourceWidth_, r.w, maxTextureSide_);
    const int fy = sharp::Factor(kRasterLines, r.h, maxTextureSide_);
    const int mw = sourceWidth_ * fx, mh = kRasterLines * fy;
    bool drawn = false;
    if (mw == r.w && mh == r.h) {
      drawn = SDL_RenderCopy(renderer_, source_, nullptr, &dest) == 0;
    } else if (canMagnify_) {
      if (!magnified_ || magnifiedWidth_ != mw || magnifiedHeight_ != mh) {
        if (magnified_) SDL_DestroyTexture(magnified_);
        magnified_ = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_TARGET, mw, mh);
        magnifiedWidth_ = mw, magnifiedHeight_ = mh;
        magnifiedStale_ = true;
        if (magnified_) {
          SDL_SetTextureScaleMode(magnified_, SDL_ScaleModeLinear);
          SDL_SetTextureBlendMode(magnified_, SDL_BLENDMODE_NONE);
        }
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
}
