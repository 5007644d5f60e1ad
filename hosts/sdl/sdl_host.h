// The SDL2 host: the program in a window, with the machine's sound output and keyboard. The
// demo runs on the headless host's virtual clock, as in the recorder, held by the input's pace
// to at most a few frames ahead of the wall; its frames and its sound stream are stamped with
// demo time and shown and played when that time is due, so a busy machine can delay a picture or
// replace it by a newer one but never move the pictures against the music. The host is made of
// parts that each own their state: the window and its presentation (sdl_window.h, with the
// picture in sdl_picture.h), the frame slot that the window takes the due frame from
// (frame_slot.h), the input on its way to the PC with the pace, the pause, the seeks, the wish to
// end and the signals (sdl_input.h), the keyboard's translation (sdl_keyboard.h) and the sound
// output (sdl_audio.h); the frames on their way (frame_queue.h), the sound stream
// (sound_stream.h) and the frame log (frame_log.h) are the real-time hosts' shared parts.
//
// Two threads share it. The PC thread runs the program and calls the Host interface; the main
// thread owns the window and sleeps in SDL's event wait until an event or the next frame's
// moment. Keys and seeks go from the main thread to the PC thread through the input's queue,
// frames the other way through the frame queue.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/host.h"
#include "hosts/common/frame_choice.h"
#include "hosts/common/frame_hash.h"
#include "hosts/common/frame_log.h"
#include "hosts/common/frame_queue.h"
#include "hosts/common/keyscript.h"
#include "hosts/common/sound_stream.h"
#include "hosts/headless/headless_host.h"
#include "hosts/sdl/frame_slot.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_clock.h"
#include "hosts/sdl/sdl_input.h"
#include "hosts/sdl/sdl_keyboard.h"
#include "hosts/sdl/sdl_window.h"

union SDL_Event;

class SdlHost : public HeadlessHost {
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

  // Before the program runs: the frame log's file (false and error when it cannot be written);
  // a seek to begin with. (SetStartTimeOfDay pins the time of day, which is the local time when
  // the window is ready unless set.)
  bool OpenFrameLog(const std::string& path, std::string& error) { return log_.Open(path, error); }
  void SeekAtStart(SeekTarget target) {
    seekAskedNs_.store(WallNs());
    input_.Seek(std::move(target));
  }
  // PC thread: a run starts anew from its beginning (after RestartRun), with the keys typed so far.
  void RestartRun();

  // Main thread: runs the window (events, presentation) until ProgramFinished is called.
  void RunEventLoop();
  // PC thread: the program has returned; RunEventLoop returns too.
  void ProgramFinished();
  // Main thread, after RunEventLoop: keeps the window and its last picture until a key, a
  // click, the close button, a lost window or a signal.
  void WaitForDismissal();
  // Main thread: closes the window. The sound output is closed with the host.
  void CloseWindow() { window_.Close(); }
  // The presenting mode that ran and the display's refresh, the frames the emulated display
  // showed and what became of them, and when the first reached the window, as one line for
  // standard error.
  std::string StatsLine() const;

  // The Host interface, called on the PC thread: the headless host's clock, keys and sound
  // stream, and these.
  void FrameDisplayed(const DisplayFrame& frame) override;
  bool WantsPictures() override { return !input_.seeker().Busy(); }
  void SceneStarted(std::string_view name, int64_t ns) override;
  // The setup screen is over and the scenes run: Escape, F12, Shift+F12 and the seek keys are the
  // window's from then on.
  void SetupEnded() override { scenesRunning_.store(true); }
  bool HasAudioOutput() override { return audio_.Ready(); }
  bool OpenAudio(const AudioFormat& format, AudioSource* source) override;
  void CloseAudio() override;

 private:
  SdlHost();
  // Starts SDL's video on a real display, then opens the parts.
  bool Open(std::string& error, const WindowSettings& settings);
  // Main thread: one event from SDL.
  void HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_Event& event);
  // Main thread: the newest displayed frame as voranthe-NNNN.png, its path (or the causes and
  // the folder it went to instead) on stderr: the raster's own pixels with their shape in a pHYs
  // chunk, or (asSeen) scaled to 4:3 as the window shows it.
  void TakeScreenshot(bool asSeen);
  // Main thread: hands the window the frame due now, and logs what became of the frames.
  void ShowDueFrame();
  // Main thread: how long SDL's event wait may sleep before the next frame is due (ms).
  int WaitMs() const;
  // Main thread: the user asks for a seek.
  void SeekTo(SeekTarget target);
  // PC thread: a seek has landed at demo time ns.
  void Landed(int64_t ns);
  // Wakes the main thread from its wait for events (any thread).
  void WakeMainThread();

  SdlAudio audio_;                 // the sound output
  SdlInput input_;                 // keys, seeks, the wish to end, the pause and the pace, for the PC thread
  FrameQueue queue_;               // the frames on their way to their moments
  SoundStream stream_;             // the card's stream on its way to the sound output
  FrameLog log_;                   // --frame-log
  framehash::FrameHasher hasher_;  // the log's fingerprints (PC thread)
  FrameSlot slot_;                 // the frame due now, for the window
  SdlWindow window_;               // the window and what it shows (main thread)
  SdlKeyboard keyboard_;           // the window's key presses and typed text (main thread)
  // The setup screen is over (set by the PC thread, read by the main thread).
  std::atomic<bool> scenesRunning_{false};
  // The program has returned.
  std::atomic<bool> finished_{false};
  // SDL's event type that wakes the main thread (registered when SDL starts).
  uint32_t wakeEvent_ = 0;
  // When the user asked for the seek that runs (wall ns; 0: none, or the one at the start).
  std::atomic<int64_t> seekAskedNs_{0};
  // The frames taken from the queue in their order, each shown or passed over for a newer one
  // due first (main thread): the chooser counts them by their place in that order, and
  // framesOut_ is the next place.
  frame_choice::FrameChooser chooser_;
  int64_t framesOut_ = 0;
  // The newest frame taken from the queue (main thread).
  DueFrame due_;
};
