// The window's watch over its X11 window, apart from the rest because Xlib's names clash.
// Our header first: Xlib's macros (KeyPress, Window) must not reach it.
#include "hosts/sdl/x11_watch.h"

#include <SDL_syswm.h>
#include <unistd.h>

#include <atomic>

#include <SDL.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <dlfcn.h>

#include <X11/Xlib.h>

namespace {

// The X window of ours, whose destruction the window system reports.
::Window x11Window = 0;
// The window has been reported destroyed.
std::atomic<bool> x11WindowGone{false};
// Xlib's handler before ours: by default it ends the process.
XErrorHandler previousXErrorHandler = nullptr;
// The connection to the X server, and Xlib's XSync, to take in its answers while our handler
// is still the one in place (SDL puts the previous one back when it shuts down).
Display* x11Display = nullptr;
int (*x11Sync)(Display*, Bool) = nullptr;

// Requests about a window that has gone fail; that is no reason to end without the clean
// shutdown, and once it has gone no error is.
int OnXError(Display* display, XErrorEvent* error) {
  if (x11WindowGone.load() || error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
  return previousXErrorHandler ? previousXErrorHandler(display, error) : 0;
}

}  // namespace

using SetHandler = XErrorHandler (*)(XErrorHandler);

// Our handler is in place (from before SDL started, or from when the window was watched).
static bool handlerInstalled = false;

void CatchLostWindowErrors() {
  // The Xlib that SDL loads when its video starts (loaded here first, the same library).
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY);
  if (!xlib) return;
  auto setHandler = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
  if (!setHandler || handlerInstalled) return;
  previousXErrorHandler = setHandler(OnXError);
  handlerInstalled = true;
}

void WatchForLostWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // Xlib is SDL's own, already in the process.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  auto setHandler = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
  if (!setHandler) return;
  x11Window = info.info.x11.window;
  x11Display = info.info.x11.display;
  x11Sync = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(xlib, "XSync"));
  if (!handlerInstalled) {
    previousXErrorHandler = setHandler(OnXError);
    handlerInstalled = true;
  }
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool IsWindowDestroyed(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type != DestroyNotify || x11Window == 0 || x.xdestroywindow.window != x11Window) return false;
  x11WindowGone.store(true);
  return true;
}

void SettleWindowSystem() {
  if (x11Display && x11Sync) x11Sync(x11Display, False);
}

bool DisplayHasGpu(SDL_Window* window) {
  if (access("/dev/dri", F_OK) != 0) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  // An X server draws with the graphics processor for its clients only through direct
  // rendering (DRI3, or the older DRI2); one without (Xvfb, a remote server) leaves OpenGL
  // to a software rasteriser in our own process.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return true;
  using QueryExtension = Bool (*)(Display*, const char*, int*, int*, int*);
  auto query = reinterpret_cast<QueryExtension>(dlsym(xlib, "XQueryExtension"));
  if (!query) return true;
  int opcode, event, error;
  return query(info.info.x11.display, "DRI3", &opcode, &event, &error) ||
         query(info.info.x11.display, "DRI2", &opcode, &event, &error);
}

#else

void CatchLostWindowErrors() {}
void WatchForLostWindow(SDL_Window*) {}
bool IsWindowDestroyed(const SDL_Event&) { return false; }
void SettleWindowSystem() {}
bool DisplayHasGpu(SDL_Window*) { return access("/dev/dri", F_OK) == 0; }

#endif
