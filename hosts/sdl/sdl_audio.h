// The SDL host's sound output: the sound card's stream, as the run computed it, played on the
// machine's audio device at the moments its demo time is due.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "machine/host.h"
#include "hosts/common/sound_stream.h"

class SdlAudio {
 public:
  SdlAudio() = default;
  ~SdlAudio() { CloseDevice(); }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Starts SDL's audio and sees whether its default device opens (SDL's dummy driver counts): a
  // machine without one plays no sound rather than failing to open a card.
  void OpenSystem();
  // The machine has a device to play on (the PC has a sound card).
  bool Ready() const { return ready_; }
  // Starts playing stream in format; heardAt tells, on the device's thread, the demo time at
  // which a buffer filled now is heard. False when the format or the device cannot be had.
  bool Open(const AudioFormat& format, SoundStream* stream, std::function<int64_t(int64_t bufferNs)> heardAt);
  // Stops playing: the device stays open, paused, until the host goes.
  void Close();
  // PC thread: holds the device still while the machine is paused, when it plays (hold true),
  // and lets it play on (hold false).
  void HoldForPause(bool hold);
  // Closes the device (when the host goes).
  void CloseDevice();

 private:
  // SDL's pull from its audio thread.
  static void Callback(void* self, uint8_t* stream, int length);

  // SDL's audio started and its default device opened.
  bool ready_ = false;
  // The open device (0: none), its format, and the stream it plays (nullptr while the device
  // plays silence, paused); the bytes of a sample frame.
  uint32_t device_ = 0;
  AudioFormat format_{};
  SoundStream* stream_ = nullptr;
  std::function<int64_t(int64_t)> heardAt_;
  size_t frameBytes_ = 1;
  // The device was playing when a pause held it still.
  bool heldForPause_ = false;
};
