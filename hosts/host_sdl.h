// The SDL2 host: the program in a window, with the machine's sound output, keyboard and wall clock.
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

#include "machine/cp437.h"
#include "machine/host.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

// The parts of the window's work that need no SDL: where the picture goes, how it is scaled,
// which PC key a key of the machine is. Kept apart so that the tests can check them.
namespace window {

// A rectangle of output pixels.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The largest 4:3 rectangle centred in an output of width x height pixels (the rest is
// letterbox).
inline Rect PictureRect(int width, int height) {
  Rect r;
  if (width <= 0 || height <= 0) return r;
  if (int64_t(width) * 3 >= int64_t(height) * 4) {
    r.h = height;
    r.w = int(int64_t(height) * 4 / 3);
  } else {
    r.w = width;
    r.h = int(int64_t(width) * 3 / 4);
  }
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

// The whole-number factor by which a raster side of source pixels is first blown up with
// nearest-neighbour sampling: the smallest that reaches target, so that every source pixel
// becomes the same number of pixels and the final linear step only shrinks (at most limit
// pixels in all).
inline int SharpFactor(int source, int target, int limit) {
  if (source <= 0) return 1;
  int factor = (target + source - 1) / source;
  if (factor < 1) factor = 1;
  while (factor > 1 && source * factor > limit) --factor;
  return factor;
}

// PC scan codes as the BIOS puts them in the keyboard buffer, by SDL scancode (the USB HID
// usage of the key): letters, digits, punctuation, the control keys, the function and
// cursor keys, the keypad. 0: the key has no PC scan code of its own.
inline constexpr std::array<uint8_t, 101> kPcScanCodes = {
    0x00, 0x00, 0x00, 0x00,                                      // (none)
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24,  // A-J
    0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14,  // K-T
    0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                          // U-Z
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,  // 1-9, 0
    0x1C, 0x01, 0x0E, 0x0F, 0x39,                                // Enter Esc Backspace Tab Space
    0x0C, 0x0D, 0x1A, 0x1B, 0x2B, 0x2B, 0x27, 0x28, 0x29,        // - = [ ] \ # ; ' `
    0x33, 0x34, 0x35, 0x3A,                                      // , . / CapsLock
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44,  // F1-F10
    0x85, 0x86,                                                  // F11 F12
    0x00, 0x46, 0x00,                                            // PrtSc ScrollLock Pause
    0x52, 0x47, 0x49, 0x53, 0x4F, 0x51,                          // Ins Home PgUp Del End PgDn
    0x4D, 0x4B, 0x50, 0x48,                                      // Right Left Down Up
    0x45, 0x35, 0x37, 0x4A, 0x4E, 0x1C,                          // NumLock / * - + Enter (keypad)
    0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52,  // keypad 1-9, 0
    0x53, 0x56,                                                  // keypad . and the extra \ key
};

inline uint8_t PcScanCode(int sdlScancode) {
  return sdlScancode >= 0 && sdlScancode < int(kPcScanCodes.size()) ? kPcScanCodes[sdlScancode] : 0;
}

// True for the keys that give no character, only their scan code: F1-F12 and the cursor
// block (Ins, Del, Home, End, PgUp, PgDn and the arrows).
inline bool IsKeyWithoutCharacter(int sdlScancode) {
  return (sdlScancode >= 58 && sdlScancode <= 69) || (sdlScancode >= 73 && sdlScancode <= 82);
}

// The keypad's digit and point keys (which act as the cursor block with Num Lock off).
inline bool IsKeypadCursorKey(int sdlScancode) { return sdlScancode >= 89 && sdlScancode <= 99; }

// The code-page-437 character that shows code point c; false when there is none to type.
inline bool Cp437FromUnicode(char32_t c, uint8_t& out) {
  if (c >= 0x20 && c < 0x7F) {
    out = uint8_t(c);
    return true;
  }
  for (int code = 0x80; code < 0x100; ++code)
    if (kCp437ToUnicode[code] == c) {
      out = uint8_t(code);
      return true;
    }
  return false;
}

// Decodes UTF-8 text (as SDL delivers typed text) into code points; malformed bytes are skipped.
inline std::vector<char32_t> DecodeUtf8(const char* text) {
  std::vector<char32_t> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const unsigned char b = *p;
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
      ++p;
      continue;
    }
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    int i = 1;
    for (; i <= extra && (p[i] & 0xC0) == 0x80; ++i) c = c << 6 | (p[i] & 0x3F);
    if (i <= extra) {
      p += i;
      continue;
    }
    p += extra + 1;
    out.push_back(c);
  }
  return out;
}

}  // namespace window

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
