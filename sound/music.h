// The music service: the sound choices of the run, the kit brought up and closed in order,
// the one module played in the background, and the fatal sound errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/soundkit.h"

// The kit's reference to a loaded module (its KitModule record).
using ModuleHandle = void*;

// The sound choices of the run: set by SoundDefaults, SoundOptions and the setup screen,
// applied by SoundInit.
struct SoundSettings {
  SoundDevice* device = nullptr;  // the chosen device, none until the setup screen
  uint16_t port = 0xFFFF;         // base port for the device; 0xFFFF keeps the device's own
  uint8_t irq = 0xFF;             // interrupt line; 0xFF keeps the device's own
  uint8_t dma = 0xFF;             // DMA channel; 0xFF keeps the device's own
  uint16_t mixRate = 44100;       // output rate given to DeviceInit (Hz)
  uint16_t outputMode = 0;        // ModeMono, ModeStereo, Mode8Bit, Mode16Bit
};

// The steps of bringing the sound up that have succeeded and are not yet undone.
struct SoundProgress {
  bool emsOpen = false;
  bool timerOpen = false;
  bool deviceOpen = false;
  bool channelsOpen = false;
  bool playerOpen = false;
  bool moduleStarted = false;
  bool timedPlayback = false;
};

// The run's one instance of each.
extern SoundSettings soundSettings;
extern SoundProgress soundProgress;
// The player that recognised the module, none until PlayModule identifies it.
extern const ModulePlayer* modulePlayer;

// Bytes of the module header that PlayModule reads: the MOD tag ends at offset 1084.
constexpr size_t kModuleHeaderBytes = 1084;

void SoundDefaults();
void SoundOptions();
void SoundInit();
ModuleHandle PlayModule(std::string_view fileName);
void StopModule(ModuleHandle module);
void SoundClose();
[[noreturn]] void SoundError(std::string_view message);
[[noreturn]] void SoundUninitError(std::string_view message);
