// The run's sound choices and the fatal sound error: what the setup screen shares with the
// music service beneath it.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/soundkit.h"

// The mix rates the sound choices give the card (Hz): the default, and what the setup screen
// picks for the Sound Blaster and the Pro Audio Spectrum.
constexpr uint16_t kDefaultMixRate = 44100;
constexpr uint16_t kSoundBlasterMixRate = 10280;
constexpr uint16_t kProAudioSpectrumMixRate = 22050;

// What port, irq and dma hold while they keep the device's own value.
constexpr uint16_t kDevicePort = 0xFFFF;
constexpr uint8_t kDeviceIrq = 0xFF;
constexpr uint8_t kDeviceDma = 0xFF;

// The sound choices of the run: set by SoundDefaults, ForceEightBitOutput and the setup screen,
// applied by SoundInit.
struct SoundSettings {
  SoundDevice* device = nullptr;       // the chosen device, none until the setup screen
  uint16_t port = kDevicePort;         // base port for the device
  uint8_t irq = kDeviceIrq;            // interrupt line
  uint8_t dma = kDeviceDma;            // DMA channel
  uint16_t mixRate = kDefaultMixRate;  // output rate given to DeviceInit (Hz)
  uint16_t outputMode = 0;             // kModeMono, kModeStereo, kMode8Bit, kMode16Bit
};

// The run's one instance (the music service's).
extern SoundSettings soundSettings;

// The fatal sound error (the music service's): text mode, "MIDAS Error: " and the message, the
// line detail under it when it is given, the sound closed, and the program ended (exit code 1).
[[noreturn]] void SoundError(std::string_view message, std::string_view detail = {});
