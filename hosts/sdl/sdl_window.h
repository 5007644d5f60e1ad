// The SDL host's window: opening and closing it, its events, and presenting the newest picture
// in it. The window's thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "hosts/common/frame_choice.h"
#include "hosts/common/picture_layout.h"
#include "hosts/sdl/frame_slot.h"
#include "hosts/sdl/sdl_picture.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

// How the window first appears, and how it presents and scales the picture.
struct SdlWindowSettings {
  int width = 0, height = 0;  // 0 x 0: from a few 4:3 sizes, the largest the desktop fits
  bool fullscreen = false;
  int display = -1;  // the monitor it opens on (-1: the desktop's first)
  frame_choice::PresentMode present = frame_choice::PresentMode::kAuto;
  picture_layout::ScaleMode scale = picture_layout::ScaleMode::kSharp;
  picture_layout::Aspect aspect = picture_layout::Aspect::k4By3;
};

// Names the window's class for the window system (before SDL's video starts): the class the
// desktop entry names (StartupWMClass), so that docks group the window with its launcher; SDL
// would take the program file's name, which may differ. A class set in the environment stays.
void NameWindowClass();

class SdlWindow {
 public:
  // The window thread's CPU time (ns) in the renderer's calls.
  struct CpuTimes {
    int64_t uploadNs = 0;   // putting frames into the source texture
    int64_t drawNs = 0;     // drawing the window's picture
    int64_t presentNs = 0;  // presenting it
  };

  SdlWindow() = default;
  ~SdlWindow() { Close(); }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Opens the window and its renderer (SDL's video has started); false and error (the cause,
  // one line) when it cannot, with nothing left open.
  bool Open(const SdlWindowSettings& settings, std::string& error);
  // How the window was asked to be.
  const SdlWindowSettings& settings() const { return settings_; }
  // Shows the window black, its first picture.
  void ShowBlack();
  // Closes the window and lets the window system see it go.
  void Close();
  // Takes in an event about the window or its renderer; true when it asks the program to end
  // (the window closed, or destroyed under us).
  bool HandleEvent(const SDL_Event& event);
  void ToggleFullScreen();
  // Takes a fresh picture from slot and presents it, or presents the one it has when the window
  // needs drawing again; nothing once the window is lost.
  void Update(FrameSlot& slot);
  // The window was destroyed under us: nothing more is drawn.
  bool Lost() const { return lost_; }

  // For --stats: the presenting mode that runs and the display's refresh when the renderer was
  // made (Hz; 0: not known), pictures presented, when the first was (ns since the process
  // started; -1: none yet), the renderer and its textures' format, the CPU times.
  frame_choice::PresentMode presentMode() const { return present_; }
  int refreshHz() const { return refreshHz_; }
  uint64_t framesPresented() const { return framesPresented_; }
  int64_t firstPictureNs() const { return firstPictureNs_.load(); }
  const std::string& rendererName() const { return rendererName_; }
  uint32_t textureFormat() const { return picture_.format(); }
  const CpuTimes& cpu() const { return cpu_; }

 private:
  bool OpenRenderer(std::string& error);
  // Draws the picture into the window and presents it; false when nothing could be drawn.
  bool Present();
  // Asks a window grown past the largest side drawn back within it.
  void ShrinkToMaximum();
  // SDL's event filter: keeps sizes past the largest drawn from the renderer.
  static int FilterOversizedWindow(void* self, SDL_Event* event);

  // How the window was asked to be; the presenting mode that runs (emulated or display) and the
  // display's refresh when the renderer was made (Hz; 0: not known).
  SdlWindowSettings settings_;
  frame_choice::PresentMode present_ = frame_choice::PresentMode::kEmulated;
  int refreshHz_ = 0;
  // The window and its renderer (nullptr once closed).
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  // What the window shows, and the picture last taken from the slot.
  SdlPicture picture_;
  SlotPicture taken_;
  // The largest window side that is drawn.
  int maxWindowSide_ = 4096;
  std::string rendererName_;
  // The window needs drawing again (exposed, resized) though the picture is the same.
  bool redraw_ = false;
  // The window was made larger than maxWindowSide_ (any thread sets it, the window's takes it).
  std::atomic<bool> oversized_{false};
  // The window was destroyed under us.
  bool lost_ = false;
  // For --stats: the renderer's CPU time, the pictures taken from the slot and presented, and
  // when the first was (ns since the process started; -1: none yet).
  CpuTimes cpu_;
  uint64_t framesPresented_ = 0;
  std::atomic<int64_t> firstPictureNs_{-1};
};
