// The SDL host's window: opening and closing it, its events, and the pictures it presents.
#include "hosts/sdl/sdl_window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "assets/window_icon.h"
#include "hosts/sdl/cpu_timer.h"
#include "hosts/sdl/window_limits.h"
#include "hosts/sdl/x11_watch.h"

namespace {

// The moment the process started (near enough: when its static objects were made), for the
// time of the first picture.
const auto processStart = std::chrono::steady_clock::now();

int64_t SinceProcessStartNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - processStart).count();
}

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

// The largest window side drawn is the largest display's side (for full screen), at least this.
constexpr int kMinMaxWindowSide = 2048;

int LargestDisplaySide() {
  int side = kMinMaxWindowSide;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0) side = std::max({side, bounds.w, bounds.h});
  }
  return std::min(side, kMaxWindowSide);
}

// The display's refresh from which the renderer's vsync paces the pictures as they are due: a
// slower display would hold them back, so there vsync is for display mode alone.
constexpr int kVsyncMinimumHz = frame_choice::kEmulatedRateHz;

// The window's class (NameWindowClass).
constexpr const char* kWindowClass = "voranthe";

// The initial window: the largest of a few 4:3 sizes that leaves a tenth of the desktop free.
void InitialWindowSize(int display, int& width, int& height) {
  static const int kSizes[][2] = {{1920, 1440}, {1280, 960}, {960, 720}, {640, 480}};
  width = 960;
  height = 720;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
  for (const auto& size : kSizes) {
    width = size[0];
    height = size[1];
    if (width * 10 <= usable.w * 9 && height * 10 <= usable.h * 9) return;
  }
}

// The program's icon for the desktop to show with the window (SDL copies the pixels).
void SetIcon(SDL_Window* window) {
  if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(kWindowIconRgba), kWindowIconSize,
                                                             kWindowIconSize, 32, kWindowIconSize * 4,
                                                             SDL_PIXELFORMAT_RGBA32)) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
}

}  // namespace

void NameWindowClass() {
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
}

bool SdlWindow::Open(const SdlWindowSettings& settings, std::string& error) {
  settings_ = settings;
  int display = std::max(settings.display, 0);
  if (display >= SDL_GetNumVideoDisplays()) {
    std::fprintf(stderr, "voranthe: there is no display %d; the window opens on display 0\n", display);
    display = 0;
  }
  int width = settings.width, height = settings.height;
  if (width <= 0 || height <= 0) {
    InitialWindowSize(display, width, height);
  } else {
    // A size asked for that is larger than the desktop would open mostly off the screen.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0) FitToUsableArea(width, height, usable.w, usable.h);
  }
  // Full screen from the start takes the desktop's size; the window's own size is kept for
  // when Alt+Enter leaves it. Full screen is on the display the window is on.
  window_ = SDL_CreateWindow(
      "VORANTHE", int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)), int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)), width,
      height,
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
  SetIcon(window_);
  if (settings.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  if (!OpenRenderer(error)) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  SDL_SetWindowMaximumSize(window_, maxWindowSide_, maxWindowSide_);
  SDL_SetEventFilter(FilterOversizedWindow, this);
  // After the renderer, which may have made the window anew for OpenGL.
  WatchForLostWindow(window_);
  return true;
}

bool SdlWindow::OpenRenderer(std::string& error) {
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
  // Vsync where the display paces the frames as they are due, and wherever display mode may
  // run (asked, or auto on a display whose rate is known): each refresh then shows one whole
  // frame.
  const frame_choice::PresentMode asked = settings_.present;
  const bool wantVsync = refresh >= kVsyncMinimumHz || asked == frame_choice::PresentMode::kDisplay ||
                         (asked == frame_choice::PresentMode::kAuto && refresh > 0);
  const Uint32 vsync = wantVsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  if (software) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  SDL_RendererInfo info{};
  int maxTextureSide = kMaxWindowSide;
  uint32_t format = SDL_PIXELFORMAT_ARGB8888;
  bool canMagnify = true;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    canMagnify = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    if (info.max_texture_width > 0 && info.max_texture_height > 0)
      maxTextureSide = std::min(info.max_texture_width, info.max_texture_height);
    rendererName_ = info.name;
    format = TextureFormat(window_, info);
  }
  refreshHz_ = refresh;
  present_ = frame_choice::ResolvePresentMode(asked, refresh, (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0);
  picture_.SetLayout(settings_.scale, settings_.aspect);
  if (!picture_.Open(renderer_, format, canMagnify, maxTextureSide, error)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    return false;
  }
  maxWindowSide_ = std::min(maxTextureSide, LargestDisplaySide());
  return true;
}

void SdlWindow::ShowBlack() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  CpuTimer timer(cpu_.presentNs);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

void SdlWindow::Close() {
  picture_.Close();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (!window_) return;
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  // Let the window system see it go before the text is written.
  SettleWindowSystem();
  SDL_PumpEvents();
}

bool SdlWindow::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          picture_.MarkStale();
          redraw_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          redraw_ = true;
          break;
        default:
          break;
      }
      return false;
    case SDL_SYSWMEVENT:
      if (!IsWindowDestroyed(event)) return false;
      lost_ = true;
      return true;
    case SDL_RENDER_TARGETS_RESET:
      picture_.MarkStale();
      redraw_ = true;
      return false;
    case SDL_RENDER_DEVICE_RESET:
      picture_.DestroyTextures();
      redraw_ = true;
      return false;
    default:
      return false;
  }
}

int SdlWindow::FilterOversizedWindow(void* self, SDL_Event* event) {
  // A window system may let the window grow past its maximum (a client resizes it). The
  // renderer must not hear of that size: the software renderer would make its surface at it
  // at once. The window is asked back within its maximum instead.
  auto* window = static_cast<SdlWindow*>(self);
  if (event->type != SDL_WINDOWEVENT ||
      (event->window.event != SDL_WINDOWEVENT_RESIZED && event->window.event != SDL_WINDOWEVENT_SIZE_CHANGED))
    return 1;
  if (event->window.data1 <= window->maxWindowSide_ && event->window.data2 <= window->maxWindowSide_) return 1;
  window->oversized_.store(true);
  return 0;
}

void SdlWindow::ShrinkToMaximum() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_SetWindowSize(window_, std::min(w, maxWindowSide_), std::min(h, maxWindowSide_));
}

void SdlWindow::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  picture_.MarkStale();
  redraw_ = true;
}

void SdlWindow::Update(FrameSlot& slot) {
  if (lost_) return;
  if (oversized_.exchange(false)) {
    ShrinkToMaximum();
    redraw_ = true;
  }
  const bool fresh = slot.Take(taken_);
  if (fresh) picture_.Upload(taken_, cpu_.uploadNs);
  if ((fresh || redraw_) && Present() && fresh) ++framesPresented_;
}

bool SdlWindow::Present() {
  redraw_ = false;
  // The window's size is looked at before the renderer is asked anything: the software
  // renderer would make its surface at that size.
  int pixelsW = 0, pixelsH = 0;
  SDL_GetWindowSizeInPixels(window_, &pixelsW, &pixelsH);
  if (pixelsW > maxWindowSide_ || pixelsH > maxWindowSide_) {
    // Larger than the renderer can draw (the window system let it grow past the maximum):
    // it is asked back within it, and nothing is drawn until it is.
    ShrinkToMaximum();
    return false;
  }
  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) return false;
  {
    CpuTimer timer(cpu_.drawNs);
    picture_.Draw(outW, outH);
  }
  {
    CpuTimer timer(cpu_.presentNs);
    SDL_RenderPresent(renderer_);
  }
  if (firstPictureNs_.load() < 0 && picture_.HasPicture()) firstPictureNs_.store(SinceProcessStartNs());
  return true;
}
