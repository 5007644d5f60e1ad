// The window's watch on Windows (in place of x11_watch.cpp), where the window system needs none:
// a window goes only through the program's own close, and Direct3D always draws (on the graphics
// processor, or on Windows' own software device where there is none).
#include "hosts/sdl/x11_watch.h"

void CatchLostWindowErrors() {}
void WatchForLostWindow(SDL_Window*) {}
bool IsWindowDestroyed(const SDL_Event&) { return false; }
void SettleWindowSystem() {}
bool DisplayHasGpu(SDL_Window*) { return true; }
