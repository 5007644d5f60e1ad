// The sound devices: the four emulated cards and the silent No Sound device, their
// detection, start-up, channels and closing.
#include <algorithm>

#include "runtime/pc.h"
#include "runtime/sound_internal.h"

namespace {

// Lowest rate any of the mixing cards plays at (Hz).
constexpr int kMinCardRate = 4000;
// The Gravis Ultrasound mixes in its own hardware, always at this rate in stereo.
constexpr int kGravisRate = 44100;

// Highest rate each mixing card plays at (Hz).
int MaxCardRate(SoundHardware hardware) { return hardware == SoundHardware::WindowsSoundSystem ? 48000 : 44100; }

// The stream a card puts out when asked for mixRate in outputMode: the mixing cards play
// what was asked as far as they can (stereo and 16-bit where the flags leave the choice);
// the Gravis Ultrasound always plays 44100 Hz stereo 16-bit.
AudioFormat CardFormat(const SoundDevice& device, uint16_t mixRate, uint16_t outputMode) {
  if (device.hardware == SoundHardware::GravisUltrasound) return {kGravisRate, 2, 16};
  AudioFormat format;
  format.rate = std::clamp<int>(mixRate, kMinCardRate, MaxCardRate(device.hardware));
  format.channels = (outputMode & kModeMono) && !(outputMode & kModeStereo) ? 1 : 2;
  format.bits = (outputMode & kMode8Bit) && !(outputMode & kMode16Bit) ? 8 : 16;
  return format;
}

// Stops the host pulling the card's stream.
void CloseCardOutput(SoundKit& kit) {
  if (kit.audioOpen) kit.pc.host.CloseAudio();
  kit.audioOpen = false;
  kit.stream.reset();
}

}  // namespace

// A card answers whenever the machine has a sound output, at whatever port, IRQ and DMA
// it was set to; No Sound is always there.
uint16_t DeviceDetect(SoundDevice& device, uint16_t& present) {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "DeviceDetect", device.name)) return fault;
  present = device.hardware == SoundHardware::NoSound || kit.pc.host.HasAudioOutput() ? 1 : 0;
  return kErrOk;
}

uint16_t DeviceInit(SoundDevice& device, uint16_t mixRate, uint16_t outputMode) {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "DeviceInit", device.name)) return fault;
  CloseCardOutput(kit);
  kit.activeDevice = nullptr;
  kit.channelsOpen = 0;
  if (device.hardware == SoundHardware::NoSound) {
    // Plays along in silence: no output is opened.
    kit.activeDevice = &device;
    return kErrOk;
  }
  if (!kit.pc.host.HasAudioOutput()) return kErrHardwareFailure;
  kit.format = CardFormat(device, mixRate, outputMode);
  kit.mix.assign(size_t(kit.format.rate) * size_t(kit.format.channels) / 4, 0);
  kit.stream = std::make_unique<CardStream>(kit);
  if (!kit.pc.host.OpenAudio(kit.format, kit.stream.get())) {
    kit.stream.reset();
    return kErrHardwareFailure;
  }
  kit.audioOpen = true;
  // The host may be pulling the stream already.
  KitAudioLock lock(kit);
  kit.activeDevice = &device;
  return kErrOk;
}

uint16_t DeviceClose(SoundDevice& device) {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "DeviceClose", device.name)) return fault;
  if (kit.activeDevice != &device) return kErrOk;
  CloseCardOutput(kit);
  KitAudioLock lock(kit);
  kit.activeDevice = nullptr;
  kit.channelsOpen = 0;
  return kErrOk;
}

uint16_t DeviceOpenChannels(SoundDevice& device, uint16_t channels) {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "DeviceOpenChannels", device.name)) return fault;
  if (kit.activeDevice != &device) return kErrHardwareFailure;
  if (channels == 0 || channels > kMaxKitChannels) return kErrInvalidChannel;
  KitAudioLock lock(kit);
  kit.channelsOpen = channels;
  return kErrOk;
}

uint16_t DeviceCloseChannels(SoundDevice& device) {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "DeviceCloseChannels", device.name)) return fault;
  if (kit.activeDevice != &device || kit.channelsOpen == 0) return kErrNoChannels;
  KitAudioLock lock(kit);
  kit.channelsOpen = 0;
  return kErrOk;
}
