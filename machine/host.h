// What the emulated PC needs from the machine it is shown on: a clock, a display, keys, sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class Machine;

// One picture as the display took it at the start of a vertical retrace.
struct DisplayFrame {
  uint64_t number = 0;              // frames displayed before this one
  int64_t timeNs = 0;               // when it was taken, since program start
  int width = 0;                    // 320 for the 256-colour modes, 720 for text mode
  int height = 0;                   // always 400 lines
  const uint8_t* pixels = nullptr;  // width x height DAC indices, row-major
  const uint8_t* dac = nullptr;     // 768 bytes, 6-bit components
  bool textMode = false;
  uint8_t biosMode = 0;                // the BIOS mode number, for the captures
  const uint8_t* textCells = nullptr;  // text mode: 80x25 pairs of character and attribute
  std::string_view scene;              // the procedure running when it was taken
  bool rasterChanged = true;           // false when pixels equal the previous frame's
  bool paletteChanged = true;          // false when dac equals the previous frame's
};

// A stream of sound samples that the host's audio output pulls.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Fills frames sample frames in the format the output was opened with.
  virtual void Render(uint8_t* out, size_t frames) = 0;
};

// The format of a sound card's stream: 8-bit samples are unsigned, 16-bit signed little-endian.
struct AudioFormat {
  int rate = 44100;
  int channels = 2;
  int bits = 16;
};

// A key as the keyboard delivers it.
struct KeyPress {
  uint8_t character = 0;  // 0 for keys without a character
  uint8_t scanCode = 0;
  bool ctrlBreak = false;  // Ctrl+Break instead of a key
};

class Host {
 public:
  virtual ~Host() = default;
  // Nanoseconds since program start.
  virtual int64_t NowNs() = 0;
  // Blocks until NowNs() >= ns, or until the host has input to deliver, whichever is first.
  virtual void SleepUntil(int64_t ns) = 0;
  // The next time (ns) at which the host will have input, or INT64_MAX for none known.
  virtual int64_t NextInputNs() = 0;
  // Delivers pending key presses to the machine; throws ProgramExit when the user ended the program.
  virtual void PollInput(Machine& machine) = 0;
  // True when no further key will ever arrive (a script that has run out).
  virtual bool InputExhausted() { return false; }
  // Called when the program waits for a key while InputExhausted() is true: the host decides how
  // the program goes on (it may end it by throwing ProgramExit); when it returns, the machine
  // waits on, frame by frame.
  virtual void KeysRanOut() {}
  // Called when a named procedure starts and ends (for the timeline).
  virtual void SceneStarted(std::string_view /*name*/, int64_t /*ns*/) {}
  virtual void SceneEnded(std::string_view /*name*/, int64_t /*ns*/) {}
  // Called when the setup screen has ended, however it ended: from then on the scenes run, and
  // the keys that are the host's own once they run (Escape, a screenshot key) are its.
  virtual void SetupEnded() {}
  // Called for every displayed frame.
  virtual void FrameDisplayed(const DisplayFrame& frame) = 0;
  // False while the host shows no picture (a seek running ahead): the frames it is handed then
  // carry no scanned-out raster.
  virtual bool WantsPictures() { return true; }
  // Seconds since midnight of the moment the program started, for seeding.
  virtual double StartTimeOfDay() = 0;
  // The sound output. A card is present only when HasAudioOutput() is true.
  virtual bool HasAudioOutput() = 0;
  // Starts pulling source in format; false when the output cannot be opened.
  virtual bool OpenAudio(const AudioFormat& format, AudioSource* source) = 0;
  // Stops pulling; after it returns, source is not called again.
  virtual void CloseAudio() = 0;
  // Between LockAudio and UnlockAudio the audio output does not pull (the foreground's critical
  // section).
  virtual void LockAudio() {}
  virtual void UnlockAudio() {}
};
