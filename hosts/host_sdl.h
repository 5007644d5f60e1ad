// The SDL2 host: the program in a window, with the machine's sound output, keyboard and wall clock.
// Its parts each have a file: sdl_window.cpp (the window and its pictures), sdl_keys.cpp (the
// keys and the user's wish to end), sdl_clock.cpp (the wall clock), sdl_audio.cpp (the sound
// output) and sdl_x11.cpp (the watch over an X11 window).
//
// Two threads share it. The PC thread runs the program and calls the Host interface; the main
// thread owns the window, runs SDL's events and presents the newest displayed frame at the
// monitor's own refresh. Keys go from the main thread to the PC thread through a queue, frames
// the other way through one slot.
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

#include "machine/host.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

// On X11, watches for the window being destroyed by another client (as `xdotool windowclose`
// does) so that the program can end as if it had been closed: Xlib's errors about the gone
// window stop being fatal, and IsWindowDestroyed recognises the window system's report.
void WatchForLostWindow(SDL_Window* window);
bool IsWindowDestroyed(const SDL_Event& event);
// Takes in the window system's answers to the requests made so far (after the window is
// destroyed, while the errors about it are still harmless).
void SettleWindowSystem();

class SdlHost : public Host {
 public:
  // Opens the window, its renderer and the sound system; nullptr and error (the cause, one
  // line) when there is no display.
  static std::unique_ptr<SdlHost> Create(std::string& error);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // SIGINT and SIGTERM end the program as closing the window does. Call before Create.
  static void InstallSignalHandlers();

  // Main thread: runs the window (events, presentation) until ProgramFinished is called.
  void RunEventLoop();
  // PC thread: the program has returned; RunEventLoop returns too.
  void ProgramFinished();
  // Main thread: closes the window. The sound output is closed with the host.
  void CloseWindow();

  // The Host interface, called on the PC thread (the audio calls also from the kit's).
  int64_t NowNs() override;
  void SleepUntil(int64_t ns) override;
  int64_t NextInputNs() override;
  void PollInput(Machine& machine) override;
  void FrameDisplayed(const DisplayFrame& frame) override;
  double StartTimeOfDay() override { return startTimeOfDay_; }
  bool HasAudioOutput() override { return audioReady_; }
  bool OpenAudio(const AudioFormat& format, AudioSource* source) override;
  void CloseAudio() override;
  void LockAudio() override;
  void UnlockAudio() override;

 private:
  SdlHost();
  bool Open(std::string& error);
  // Main thread: the user (window, signal) asked to end the program.
  void RequestQuit();
  void PushKey(const KeyPress& key);
  void HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_Event& event);
  void HandleText(const char* text);
  void ToggleFullScreen();
  // Main thread: takes the newest frame from the slot into the source texture.
  void UploadNewestFrame();
  void DestroyTextures();
  void Present();
  // Throws ProgramExit{255} once, when the user has asked to end (inputMutex_ held).
  void ThrowIfQuitRequested();

  // The wall clock's zero: the moment the host was made.
  std::chrono::steady_clock::time_point start_;
  // Local seconds since midnight at that moment.
  double startTimeOfDay_ = 0;

  // Key presses on their way to the PC, and the user's wish to end; guarded by inputMutex_.
  std::mutex inputMutex_;
  std::condition_variable inputArrived_;
  std::deque<KeyPress> keys_;
  bool quitRequested_ = false;
  // The ProgramExit for that wish has been thrown (it is thrown only once).
  bool exitThrown_ = false;
  // When the wish was made, to give up on a program that does not stop.
  std::chrono::steady_clock::time_point quitAt_;
  // The program has returned.
  std::atomic<bool> finished_{false};

  // The newest displayed frame, guarded by frameMutex_: width x 400 DAC indices and the DAC.
  std::mutex frameMutex_;
  std::vector<uint8_t> slotPixels_;
  std::array<uint8_t, 768> slotDac_{};
  int slotWidth_ = 0;
  uint64_t slotSerial_ = 0;  // frames put into the slot so far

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
  uint64_t shownSerial_ = 0;           // the slot's frame that source_ shows
  std::vector<uint8_t> framePixels_;   // the frame copied out of the slot
  std::array<uint8_t, 768> frameDac_{};
  std::vector<uint32_t> frameColours_;  // the frame in 32-bit colour
  // The window was destroyed under us: nothing more is drawn.
  bool windowLost_ = false;
  // The PC scan code of the last key pressed, for the text it types.
  uint8_t textScanCode_ = 0;
  // The last key was acted on when pressed, so the text it may also give is dropped.
  bool dropText_ = false;
  // One refresh of the monitor and when the last picture was presented.
  std::chrono::nanoseconds refreshPeriod_{16666667};
  std::chrono::steady_clock::time_point lastPresent_;

  // The sound output: SDL initialised its audio; the open device (0: none) and its source.
  bool audioReady_ = false;
  uint32_t audioDevice_ = 0;
  AudioSource* audioSource_ = nullptr;
  size_t audioFrameBytes_ = 1;
  static void AudioCallback(void* self, uint8_t* stream, int length);
};
