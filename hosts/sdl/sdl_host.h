// The SDL2 host: the program in a window, with the machine's sound output, keyboard and wall
// clock, made of parts that each own their state: the window and its presentation
// (sdl_window.h, with the picture in sdl_picture.h), the frame slot between the threads
// (frame_slot.h), the input on its way to the PC with the pause, the wish to end and the
// signals (sdl_input.h, with the clock in sdl_clock.h), the keyboard's translation
// (sdl_keyboard.h) and the sound output (sdl_audio.h).
//
// Two threads share it. The PC thread runs the program and calls the Host interface; the main
// thread owns the window and sleeps in SDL's event wait until an event or a changed frame
// wakes it. The PC thread's clock paces the frames at the display's 70.086 Hz from a fixed
// start, and the main thread presents each changed frame as it arrives. Keys go from the
// main thread to the PC thread through the input's queue, frames the other way through the slot.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/common/keyscript.h"
#include "hosts/sdl/frame_slot.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_input.h"
#include "hosts/sdl/sdl_keyboard.h"
#include "hosts/sdl/sdl_window.h"
#include "machine/host.h"

union SDL_Event;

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
  static void InstallSignalHandlers() { SdlInput::InstallSignalHandlers(); }

  // Keys typed at their times on the wall clock, besides the user's (call before the program runs).
  void SetKeyScript(std::vector<ScriptedKey> keys) { input_.SetKeyScript(std::move(keys)); }

  // Main thread: runs the window (events, presentation) until ProgramFinished is called.
  void RunEventLoop();
  // PC thread: the program has returned; RunEventLoop returns too.
  void ProgramFinished();
  // Main thread: closes the window. The sound output is closed with the host.
  void CloseWindow() { window_.Close(); }
  // The frames the emulated display showed and what became of them, and when the first
  // reached the window, as one line for standard error.
  std::string StatsLine() const;

  // The Host interface, called on the PC thread (the audio calls also from the kit's).
  int64_t NowNs() override { return input_.NowNs(); }
  void SleepUntil(int64_t ns) override { input_.SleepUntil(ns); }
  int64_t NextInputNs() override { return input_.NextInputNs(); }
  void PollInput(Machine& machine) override { input_.PollInput(machine); }
  void FrameDisplayed(const DisplayFrame& frame) override;
  // The setup screen is over and the scenes run: Escape and F12 are the window's from then on.
  void SetupEnded() override { scenesRunning_.store(true); }
  double StartTimeOfDay() override { return input_.StartTimeOfDay(); }
  bool HasAudioOutput() override { return audio_.Ready(); }
  bool OpenAudio(const AudioFormat& format, AudioSource* source) override { return audio_.Open(format, source); }
  void CloseAudio() override { audio_.Close(); }
  void LockAudio() override { audio_.Lock(); }
  void UnlockAudio() override { audio_.Unlock(); }

 private:
  SdlHost();
  // Starts SDL's video on a real display, then opens the parts.
  bool Open(std::string& error, const WindowSettings& settings);
  // Main thread: one event from SDL.
  void HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_Event& event);
  // Main thread: the newest displayed frame as voranthe-NNNN.png, its path on stderr.
  void TakeScreenshot();
  // Wakes the main thread from its wait for events (any thread).
  void WakeMainThread();

  SdlAudio audio_;        // the sound output
  SdlInput input_;        // keys, the wish to end, the pause and the clock, for the PC thread
  FrameSlot slot_;        // the newest picture, for the main thread
  SdlWindow window_;      // the window and what it shows (main thread)
  SdlKeyboard keyboard_;  // the window's key presses and typed text (main thread)
  // The setup screen is over (set by the PC thread, read by the main thread).
  std::atomic<bool> scenesRunning_{false};
  // The program has returned.
  std::atomic<bool> finished_{false};
  // SDL's event type that wakes the main thread (registered when SDL starts).
  uint32_t wakeEvent_ = 0;
};
