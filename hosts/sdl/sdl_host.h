// The SDL2 host: the program in a window, with the machine's sound output, keyboard and wall clock.
// Its parts each have a file: sdl_window.cpp (the window and its pictures), sdl_keys.cpp (the
// keys and the user's wish to end), sdl_clock.cpp (the wall clock), sdl_audio.cpp (the sound
// output) and sdl_x11.cpp (the watch over an X11 window).
//
// Two threads share it. The PC thread runs the program and calls the Host interface; the main
// thread owns the window and sleeps in SDL's event wait until an event or a changed frame
// wakes it. The PC thread's clock paces the frames at the display's 70.086 Hz from a fixed
// start, and the main thread presents each changed frame as it arrives. Keys go from the
// main thread to the PC thread through a queue, frames the other way through one slot.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hosts/common/keyscript.h"
#include "machine/host.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_PixelFormat;
union SDL_Event;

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

// How the window first appears.
struct SdlWindowSettings {
  int width = 0, height = 0;  // 0 x 0: from a few 4:3 sizes, the largest the desktop fits
  bool fullscreen = false;
};

class SdlHost : public Host {
 public:
  using WindowSettings = SdlWindowSettings;
  // Opens the window, its renderer and the sound system; nullptr and error (the cause, one
  // line) when there is no display. The clock starts once the window shows its first picture.
  static std::unique_ptr<SdlHost> Create(std::string& error, const WindowSettings& settings = {});
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // SIGINT, SIGTERM and SIGHUP end the program as closing the window does. Call before Create.
  static void InstallSignalHandlers();

  // Keys typed at their times on the wall clock, besides the user's (call before the program runs).
  void SetKeyScript(std::vector<ScriptedKey> keys) { script_ = std::move(keys); scriptNext_ = 0; }

  // Main thread: runs the window (events, presentation) until ProgramFinished is called.
  void RunEventLoop();
  // PC thread: the program has returned; RunEventLoop returns too.
  void ProgramFinished();
  // Main thread: closes the window. The sound output is closed with the host.
  void CloseWindow();
  // The frames the emulated display showed and what became of them, and when the first
  // reached the window, as one line for standard error.
  std::string StatsLine() const;

  // The Host interface, called on the PC thread (the audio calls also from the kit's).
  int64_t NowNs() override;
  void SleepUntil(int64_t ns) override;
  int64_t NextInputNs() override;
  void PollInput(Machine& machine) override;
  void FrameDisplayed(const DisplayFrame& frame) override;
  void SetupEnded() override { scenesRunning_.store(true); }
  double StartTimeOfDay() override { return startTimeOfDay_; }
  bool HasAudioOutput() override { return audioReady_; }
  bool OpenAudio(const AudioFormat& format, AudioSource* source) override;
  void CloseAudio() override;
  void LockAudio() override;
  void UnlockAudio() override;

 private:
  SdlHost() = default;
  bool Open(std::string& error, const WindowSettings& settings);
  bool OpenRenderer(std::string& error);
  void OpenAudioSystem();
  // Sets the clock's zero to now (and the time of day that goes with it).
  void StartClock();
  // The user (window, signal) asked to end the program; from either thread.
  void RequestQuit();
  void PushKey(const KeyPress& key);
  void HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_Event& event);
  void HandleText(const char* text);
  // Main thread: Pause, F12 and Escape, the window's own keys; true when the key was one of
  // them (and is not for the program).
  bool HandleWindowKey(int sym, uint16_t mod, bool repeat);
  // Main thread: the newest displayed frame as voranthe-NNNN.png, its path on stderr.
  void TakeScreenshot();
  // Main thread: asks the machine to stop, or to go on.
  void TogglePause();
  // PC thread (inputMutex_ held by lock): while a pause is asked for, the machine, its clock
  // and its sound stand still; returns when it is to go on or to end.
  void WaitWhilePaused(std::unique_lock<std::mutex>& lock);
  void ToggleFullScreen();
  // SDL's event filter: keeps sizes past the largest drawn from the renderer.
  static int FilterOversizedWindow(void* self, SDL_Event* event);
  // Main thread: takes a changed frame from the slot into the source texture; false when the
  // slot holds nothing new.
  bool UploadNewestFrame();
  void DestroyTextures();
  // Main thread: draws the source texture into the window and presents it; false when nothing
  // could be drawn.
  bool Present();
  // Main thread: draws the source texture's picture, sharply scaled and letterboxed, into the
  // renderer's output of outW x outH pixels.
  void DrawPicture(int outW, int outH);
  // Wakes the main thread from its wait for events (any thread).
  void WakeMainThread();
  // Throws ProgramExit{255} once, when the user has asked to end (inputMutex_ held).
  void ThrowIfQuitRequested();
  // A signal asked to end since the last call.
  static bool TakeSignal();
  // Milliseconds left of the grace given to a program asked to end; -1 before it was asked.
  int64_t QuitGraceLeftMs() const;
  // How long a program that was asked to end may take to get there.
  static constexpr int64_t kQuitGraceNs = 5000000000;
  void CloseAudioDevice();

  // The clock's zero: the moment the window was ready.
  std::chrono::steady_clock::time_point start_;
  // How long the machine has stood still in pauses (PC thread only): its clock leaves it out.
  std::chrono::steady_clock::duration pausedFor_{0};
  // Pause was pressed (and not again); changed with inputMutex_ held.
  std::atomic<bool> pauseRequested_{false};
  // The setup screen is over and the scenes run: Escape and F12 are the window's from then on.
  std::atomic<bool> scenesRunning_{false};
  // Local seconds since midnight at that moment.
  double startTimeOfDay_ = 0;

  // Key presses on their way to the PC, and the user's wish to end; guarded by inputMutex_.
  std::mutex inputMutex_;
  std::condition_variable inputArrived_;
  std::deque<KeyPress> keys_;
  bool quitRequested_ = false;
  // The ProgramExit for that wish has been thrown (it is thrown only once).
  bool exitThrown_ = false;
  // The key script and the next of its keys to type (PC thread only).
  std::vector<ScriptedKey> script_;
  size_t scriptNext_ = 0;
  // When the wish was made (steady clock, ns; 0: not yet), to give up on a program that
  // does not stop.
  std::atomic<int64_t> quitAtNs_{0};
  // The program has returned.
  std::atomic<bool> finished_{false};
  // An event to wake the main thread is on its way (not yet taken in).
  std::atomic<bool> wakePending_{false};
  uint32_t wakeEvent_ = 0;

  // The newest displayed frame, guarded by frameMutex_: width x 400 DAC indices and the DAC.
  mutable std::mutex frameMutex_;
  std::vector<uint8_t> slotPixels_;
  std::array<uint8_t, 768> slotDac_{};
  int slotWidth_ = 0;
  // The slot holds a picture that the window has not taken yet.
  bool slotFresh_ = false;
  // Frames the display showed, those whose picture differed from the frame before, and those
  // of them replaced in the slot before the window took them.
  uint64_t framesDisplayed_ = 0, framesChanged_ = 0, framesLost_ = 0;
  // Main thread: frames taken from the slot and presented, and when the first was (ns since
  // the process started; -1: none yet).
  uint64_t framesPresented_ = 0;
  std::atomic<int64_t> firstPictureNs_{-1};

  // Main thread only: the window and what it shows.
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* source_ = nullptr;      // the raster in colour, its own size
  SDL_Texture* magnified_ = nullptr;   // the raster blown up by whole factors
  int sourceWidth_ = 0;
  int magnifiedWidth_ = 0, magnifiedHeight_ = 0;
  bool magnifiedStale_ = true;          // magnified_ does not yet show source_
  bool canMagnify_ = true;              // the renderer draws into textures
  int maxTextureSide_ = 4096;
  // The textures' pixel format (SDL_PIXELFORMAT_*) and its layout, for the colours.
  uint32_t textureFormat_ = 0;
  SDL_PixelFormat* pixelFormat_ = nullptr;
  // The window thread's CPU time (ns) in the renderer's calls: putting frames into the source
  // texture, drawing the window's picture, presenting it.
  int64_t uploadCpuNs_ = 0, drawCpuNs_ = 0, presentCpuNs_ = 0;
  // The largest window side that is drawn, and the renderer's name (for --stats).
  int maxWindowSide_ = 4096;
  std::string rendererName_;
  // The window needs drawing again (exposed, resized) though the picture is the same.
  bool redraw_ = false;
  // The window was made larger than maxWindowSide_ (any thread sets it, the main thread takes it).
  std::atomic<bool> oversized_{false};
  std::vector<uint8_t> framePixels_;   // the frame copied out of the slot
  std::array<uint8_t, 768> frameDac_{};
  // The window was destroyed under us: nothing more is drawn.
  bool windowLost_ = false;
  // The PC scan code of the last key pressed, for the text it types.
  uint8_t textScanCode_ = 0;
  // The last key was acted on when pressed, so the text it may also give is dropped.
  bool dropText_ = false;

  // The sound output: SDL initialised its audio; the open device (0: none), its format and
  // its source (nullptr while the device plays silence, paused).
  bool audioReady_ = false;
  uint32_t audioDevice_ = 0;
  AudioFormat audioFormat_{};
  AudioSource* audioSource_ = nullptr;
  size_t audioFrameBytes_ = 1;
  static void AudioCallback(void* self, uint8_t* stream, int length);
};
