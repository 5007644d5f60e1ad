// The music service: the sound choices of the run, the kit brought up and closed in order,
// the one module played in the background, and the fatal sound errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/soundkit.h"
#include "sound/settings.h"

// The kit's reference to a loaded module: the module record that PlayerLoad returns.
using ModuleHandle = KitModule*;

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

// The run's one instance.
extern SoundProgress soundProgress;
// The player that recognised the module, none until PlayModule identifies it.
extern const ModulePlayer* modulePlayer;

void SoundDefaults();
// The driver's sound options step: forces 8-bit output (kMode8Bit added to the chosen output
// mode, kMode16Bit taken out). It reads no command line.
void ForceEightBitOutput();
void SoundInit();
// Loads the module file and starts it playing. When the file cannot be opened, notFound (where
// the program looked, when it found no module file at all) is written under the kit's message.
ModuleHandle PlayModule(std::string_view fileName, std::string_view notFound = {});
void StopModule(ModuleHandle module);
void SoundClose();
// The fatal error while closing: "FATAL: MIDAS uninitialization error: " and the message.
[[noreturn]] void SoundUninitError(std::string_view message);
