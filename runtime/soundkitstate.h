// The sound kit's state for one PC: its devices and options, the card's stream, the loaded
// modules and what plays, and the call log.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "machine/host.h"
#include "runtime/soundkit.h"

// The card's sample stream, pulled by the host's audio output.
class CardStream : public AudioSource {
 public:
  explicit CardStream(struct SoundKit& kit) : kit_(kit) {}
  void Render(uint8_t* out, size_t frames) override;

 private:
  struct SoundKit& kit_;
};

// Everything the kit holds for one PC (Pc::sound).
struct SoundKit {
  explicit SoundKit(Pc& pc);
  ~SoundKit();

  Pc& pc;
  // The device table, with the port, IRQ and DMA last written into each device.
  std::array<SoundDevice, kSoundDevices> devices;
  KitOptions options;
  // Every operation called, by name, in order (for the tests).
  std::vector<std::string> calls;
  // Blocks from KitAlloc and their sizes.
  std::map<void*, size_t> blocks;
  bool emsOpen = false;
  bool timerOpen = false;

  // The card started by DeviceInit, its stream's format and whether the host plays it.
  SoundDevice* activeDevice = nullptr;
  AudioFormat format;
  bool audioOpen = false;
  std::unique_ptr<CardStream> stream;
  uint16_t channelsOpen = 0;  // channels opened on the active device

  // The player set up by PlayerInit and the device it plays through.
  const ModulePlayer* player = nullptr;
  SoundDevice* playerDevice = nullptr;
  // Modules loaded and not yet freed.
  std::vector<std::unique_ptr<KitModule>> modules;
  // The module started by PlayerStart, its range of song positions, and whether the
  // timer calls the player (only then does the music advance).
  KitModule* playing = nullptr;
  uint16_t firstPosition = 0;
  uint16_t lastPosition = 0;
  bool timerAttached = false;

  // Held by the card stream while it renders and by the foreground while it changes the
  // player's state (with the host's audio lock around it).
  std::mutex mutex;
  // Mixing buffer of 16-bit samples, and the sample frames the card has put out so far.
  std::vector<int16_t> mix;
  uint64_t framesOut = 0;
};

// The kit of pc, created on first use.
SoundKit& SoundKitOf(Pc& pc);
