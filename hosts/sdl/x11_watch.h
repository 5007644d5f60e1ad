// The window's watch on X11 (x11_watch.cpp, apart from the rest because Xlib's names clash):
// another client destroying the window, and whether its display has a graphics processor.
#pragma once

struct SDL_Window;
union SDL_Event;

// Before SDL starts its video on X11: Xlib's errors about a window that has gone are not fatal
// from here to the end of the process. SDL's own handler, which it puts back when it closes its
// connections, passes the others on to this one. (A wake-up that another thread sent to the
// window on SDL's second connection may reach the server after the window is destroyed; its
// error comes in only when SDL closes that connection.)
void CatchLostWindowErrors();
// On X11, watches for the window being destroyed by another client (as `xdotool windowclose`
// does) so that the program can end as if it had been closed: Xlib's errors about the gone
// window stop being fatal, and IsWindowDestroyed recognises the window system's report.
void WatchForLostWindow(SDL_Window* window);
bool IsWindowDestroyed(const SDL_Event& event);
// Whether the window's display is drawn by a graphics processor: false for a display without
// direct rendering (a virtual X server, a remote one) or a machine without one.
bool DisplayHasGpu(SDL_Window* window);
// Takes in the window system's answers to the requests made so far (after the window is
// destroyed, while the errors about it are still harmless).
void SettleWindowSystem();
