// The sound kit's tables and state, its EMS, timer and memory services, and its shutdown.
#include "runtime/soundkit.h"

#include <libopenmpt/libopenmpt.h>

#include "runtime/heap.h"
#include "runtime/pc.h"
#include "runtime/sound_internal.h"

const char* const kKitErrorMessages[kKitErrorCount] = {
    "OK",
    "Undefined error",
    "Out of conventional memory",
    "Conventional memory heap corrupted",
    "Invalid conventional memory block",
    "Out of EMS memory",
    "EMS memory heap corrupted",
    "Invalid EMS memory block",
    "Expanded Memory Manager failure",
    "Out of soundcard memory",
    "Soundcard memory heap corrupted",
    "Invalid soundcard memory block",
    "Out of instrument handles",
    "Unable to open file",
    "Unable to read file",
    "Invalid module file",
    "Invalid instrument in module",
    "Invalid pattern data in module",
    "Invalid channel number",
    "Invalid instrument handle",
    "Sound Device channels not open",
    "Sound Device hardware failure",
};

const char* KitErrorMessage(uint16_t code) {
  return code <= kHighestKitError ? kKitErrorMessages[code] : kKitErrorMessages[kErrUndefined];
}

const std::array<ModulePlayer, kModulePlayers> kModulePlayerTable = {{
    {"S3M", 0},
    {"MOD", 1},
}};

namespace {

// The devices with their own port, IRQ and DMA, in the order of autodetection.
constexpr std::array<SoundDevice, kSoundDevices> kDeviceDefaults = {{
    {"Gravis Ultrasound", SoundHardware::GravisUltrasound, 0x220, 0, 0},
    {"Pro Audio Spectrum", SoundHardware::ProAudioSpectrum, 0x388, 15, 5},
    {"Windows Sound System", SoundHardware::WindowsSoundSystem, 0x530, 9, 3},
    {"Sound Blaster", SoundHardware::SoundBlaster, 0x220, 5, 1},
    {"No Sound", SoundHardware::NoSound, 0, 0, 0},
}};

}  // namespace

KitModule::~KitModule() {
  if (mpt) openmpt_module_destroy(mpt);
}

SoundKit::SoundKit(Pc& owner) : pc(owner), devices(kDeviceDefaults) {}

SoundKit::~SoundKit() {
  // The host must not pull a stream that is going away.
  if (audioOpen) pc.host.CloseAudio();
}

SoundKit& SoundKitOf(Pc& pc) {
  if (!pc.sound) pc.sound = std::make_shared<SoundKit>(pc);
  return *pc.sound;
}

SoundKit& CurrentKit() { return SoundKitOf(CurrentPc()); }

uint16_t EnterKitOperation(SoundKit& kit, KitOperationName op, const char* subject) {
  std::string entry(op.Text());
  if (subject) entry.append("(").append(subject).append(")");
  kit.calls.push_back(std::move(entry));
  const auto fault = kit.pc.kitFaults.find(op.Text());
  if (fault == kit.pc.kitFaults.end()) return kErrOk;
  // The kit has no codes beyond its table.
  return fault->second <= kHighestKitError ? fault->second : uint16_t(kErrUndefined);
}

KitAudioLock::KitAudioLock(SoundKit& kit) : kit_(kit) {
  kit_.pc.host.LockAudio();
  kit_.mutex.lock();
}

KitAudioLock::~KitAudioLock() {
  kit_.mutex.unlock();
  kit_.pc.host.UnlockAudio();
}

std::array<SoundDevice, kSoundDevices>& SoundDeviceTable() { return CurrentKit().devices; }

KitOptions& SoundKitOptions() { return CurrentKit().options; }

// The PC has no expanded memory manager: EMS is reported absent and holds nothing.
uint16_t EmsOpen(uint16_t& present) {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "EmsOpen")) return fault;
  present = 0;
  return kErrOk;
}

uint16_t EmsClose() {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "EmsClose")) return fault;
  kit.emsOpen = false;
  return kErrOk;
}

// The timer service. The emulated PC's clock keeps TickCount by itself, so owning the
// timer only means that the player may now be called from it.
uint16_t TimerOpen() {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "TimerOpen")) return fault;
  kit.timerOpen = true;
  return kErrOk;
}

uint16_t TimerClose() {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "TimerClose")) return fault;
  KitAudioLock lock(kit);
  kit.timerOpen = false;
  kit.timerAttached = false;
  return kErrOk;
}

uint16_t KitAlloc(uint16_t size, void*& block) {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "KitAlloc")) return fault;
  void* memory = TryGetMem(size);
  if (!memory) return kErrOutOfMemory;
  kit.blocks[memory] = size;
  block = memory;
  return kErrOk;
}

uint16_t KitFree(void* block) {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "KitFree")) return fault;
  const auto found = kit.blocks.find(block);
  if (found == kit.blocks.end()) return kErrInvalidBlock;
  FreeMem(found->first, found->second);
  kit.blocks.erase(found);
  return kErrOk;
}

void SoundKitShutdown(Pc& pc) {
  if (!pc.sound) return;
  SoundKit& kit = *pc.sound;
  // The output first, so that nothing pulls the stream while the rest goes.
  if (kit.audioOpen) pc.host.CloseAudio();
  kit.audioOpen = false;
  {
    KitAudioLock lock(kit);
    kit.timerAttached = false;
    kit.playing = nullptr;
    kit.modules.clear();
    kit.player = nullptr;
    kit.playerDevice = nullptr;
    kit.channelsOpen = 0;
    kit.activeDevice = nullptr;
    kit.timerOpen = false;
    kit.emsOpen = false;
  }
  kit.stream.reset();
  PcScope scope(pc);
  for (const auto& [block, size] : kit.blocks) FreeMem(block, size);
  kit.blocks.clear();
}
