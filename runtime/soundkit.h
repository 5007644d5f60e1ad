// The sound kit's public calls: sound devices and module players over libopenmpt, its timer,
// EMS and memory services, its tables and error codes (the state it keeps for the PC is in
// soundkitstate.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class Pc;
struct openmpt_module;

// The kit's error codes: every operation returns one, kErrOk for success.
enum KitError : uint16_t {
  kErrOk = 0,
  kErrUndefined = 1,
  kErrOutOfMemory = 2,
  kErrHeapCorrupted = 3,
  kErrInvalidBlock = 4,
  kErrOutOfEms = 5,
  kErrEmsHeapCorrupted = 6,
  kErrInvalidEmsBlock = 7,
  kErrEmmFailure = 8,
  kErrOutOfCardMemory = 9,
  kErrCardHeapCorrupted = 10,
  kErrInvalidCardBlock = 11,
  kErrOutOfInstruments = 12,
  kErrFileOpen = 13,
  kErrFileRead = 14,
  kErrInvalidModule = 15,
  kErrInvalidInstrument = 16,
  kErrInvalidPatterns = 17,
  kErrInvalidChannel = 18,
  kErrInvalidInstHandle = 19,
  kErrNoChannels = 20,
  kErrHardwareFailure = 21,
};
// The highest code of the kit: a code above it is not the kit's.
constexpr uint16_t kHighestKitError = kErrHardwareFailure;
constexpr int kKitErrorCount = kHighestKitError + 1;

// The most channels a device opens and a module may have.
constexpr uint16_t kMaxKitChannels = 32;

// The largest module file the kit holds. The kit keeps a module's samples in conventional and
// expanded memory, and the EMS 4.0 standard gives at most 32 MiB of expanded memory: no larger
// file can be a module the kit plays, and PlayerLoad refuses it before reading it.
constexpr long kMaxModuleBytes = 32L * 1024 * 1024;

// Bytes of the module header that PlayerIdentify reads: the MOD tag ends at offset 1084.
constexpr size_t kModuleHeaderBytes = 1084;

// The message for each kit error code.
extern const char* const kKitErrorMessages[kKitErrorCount];
// kKitErrorMessages[code], or "Undefined error" for a code outside the table.
const char* KitErrorMessage(uint16_t code);

// Output-mode flags of DeviceInit. Where neither flag of a pair is set the device chooses.
constexpr uint16_t kModeMono = 1;
constexpr uint16_t kModeStereo = 2;
constexpr uint16_t kMode8Bit = 4;
constexpr uint16_t kMode16Bit = 8;

// The hardware a sound device drives.
enum class SoundHardware { GravisUltrasound, ProAudioSpectrum, WindowsSoundSystem, SoundBlaster, NoSound };

// One entry of the device table: the card, and the port, IRQ and DMA it is set to.
struct SoundDevice {
  const char* name;
  SoundHardware hardware;
  uint16_t port;
  uint8_t irq;
  uint8_t dma;
};
constexpr int kSoundDevices = 5;

// One entry of the player table: the module format it plays.
struct ModulePlayer {
  const char* name;
  uint16_t moduleType;  // the value of kitModuleType for its modules: 0 S3M, 1 MOD
};
constexpr int kModulePlayers = 2;

// The player table, in the order in which the players are tried: S3M, then MOD.
extern const std::array<ModulePlayer, kModulePlayers> kModulePlayerTable;

// The kit's options, read while modules load and play. libopenmpt has no switch for any of
// them: it always obeys the panning commands and takes MOD set-speed values above 32 as the
// tempo (as kitPanning 1 and kitBpmTempo 1 ask), has no hardware voices to spend on surround,
// and reads a module's format from the file itself; the PC has no EMS. The kit keeps them as
// its callers set them.
struct KitOptions {
  uint16_t kitBpmTempo = 1;    // MOD set-speed values above 32 set the tempo
  uint16_t kitPanning = 1;     // the modules' panning commands are obeyed
  uint16_t kitSurround = 0;    // the Gravis Ultrasound spends two voices on a channel
  uint16_t kitUseEms = 0;      // sample data may go to EMS
  uint16_t kitForceEms = 0;    // all sample data must go to EMS
  uint16_t kitModuleType = 0;  // format of the module being played: 0 S3M, 1 MOD
};

// A loaded module: the module record that PlayerLoad returns.
struct KitModule {
  uint16_t channelCount = 0;      // the module's channels
  uint16_t moduleType = 0;        // 0 S3M, 1 MOD
  openmpt_module* mpt = nullptr;  // libopenmpt's module
  ~KitModule();
};

// The device table of the current PC: Gravis Ultrasound, Pro Audio Spectrum, Windows Sound
// System, Sound Blaster, No Sound, in the order of autodetection.
std::array<SoundDevice, kSoundDevices>& SoundDeviceTable();
// The kit options of the current PC.
KitOptions& SoundKitOptions();

// The kit's operations. Each returns kErrOk when it has done its work, or the kit error code
// named in its comment; any operation also returns the code that a test forces on it (the
// recorder's --fail), before it does anything.

// The operations by name, as the call log and the forced faults name them: a new operation is
// one entry here, and its code names itself by it (the compiler checks the name against this list).
inline constexpr auto kKitOperations = std::to_array<std::string_view>({
    "DeviceClose",
    "DeviceCloseChannels",
    "DeviceDetect",
    "DeviceInit",
    "DeviceOpenChannels",
    "EmsClose",
    "EmsOpen",
    "KitAlloc",
    "KitFree",
    "PlayerAttachTimer",
    "PlayerClose",
    "PlayerDetachTimer",
    "PlayerFree",
    "PlayerIdentify",
    "PlayerInit",
    "PlayerLoad",
    "PlayerStart",
    "PlayerStop",
    "TimerClose",
    "TimerOpen",
});
// True when name is one of kKitOperations.
constexpr bool IsKitOperation(std::string_view name) {
  for (const std::string_view operation : kKitOperations)
    if (operation == name) return true;
  return false;
}

// EMS service: present is 1 when expanded memory is ready; this PC has none, so present is 0.
// Returns kErrOk.
uint16_t EmsOpen(uint16_t& present);
// Returns kErrOk.
uint16_t EmsClose();
// Timer service: owns the timer interrupt from TimerOpen to TimerClose. Both return kErrOk.
uint16_t TimerOpen();
uint16_t TimerClose();

// Sound devices.
// Sets present to 1 when the device's card is there (No Sound always is; a card whenever the
// machine has a sound output), else 0. Returns kErrOk.
uint16_t DeviceDetect(SoundDevice& device, uint16_t& present);
// Starts the device's output at mixRate in outputMode. Returns kErrHardwareFailure when the card
// has no sound output to play through, or the output cannot be opened.
uint16_t DeviceInit(SoundDevice& device, uint16_t mixRate, uint16_t outputMode);
// Stops the device's output (nothing to do for a device not started). Returns kErrOk.
uint16_t DeviceClose(SoundDevice& device);
// Returns kErrHardwareFailure when the device is not the one started, kErrInvalidChannel when
// channels is 0 or above kMaxKitChannels.
uint16_t DeviceOpenChannels(SoundDevice& device, uint16_t channels);
// Returns kErrNoChannels when the device is not the one started or has no channels open.
uint16_t DeviceCloseChannels(SoundDevice& device);

// Conventional memory from the PC's heap.
// Returns kErrOutOfMemory when the heap cannot supply size bytes.
uint16_t KitAlloc(uint16_t size, void*& block);
// Returns kErrInvalidBlock when block is not one that KitAlloc gave and is still held.
uint16_t KitFree(void* block);

// Module players.
// Sets recognised to 1 when the header (kModuleHeaderBytes) carries the player's signature,
// else 0. Returns kErrOk.
uint16_t PlayerIdentify(const ModulePlayer& player, const uint8_t* header, uint16_t& recognised);
// Sets the player up to play through device. Returns kErrOk.
uint16_t PlayerInit(const ModulePlayer& player, SoundDevice& device);
// Stops the player and lets go of its device. Returns kErrOk.
uint16_t PlayerClose(const ModulePlayer& player);
// Loads the whole module file for playing through device. Returns kErrFileOpen when the file
// cannot be opened (missing, not an ordinary file, refused), kErrFileRead when it cannot be read
// to its end, kErrOutOfMemory when it is larger than the kit can hold (kMaxModuleBytes) or memory
// runs out while loading, kErrInvalidModule when it is no module of the player's format, and
// kErrInvalidChannel when the module has no channels or more than kMaxKitChannels.
uint16_t PlayerLoad(const ModulePlayer& player, std::string_view fileName, SoundDevice& device, KitModule*& module);
// Releases the module and its samples. device is kept as the original call passes it: the kit
// needs only the module. Returns kErrInvalidBlock when module is not a loaded module.
uint16_t PlayerFree(const ModulePlayer& player, KitModule* module, SoundDevice& device);
// Plays song positions firstPosition..lastPosition on channels firstChannel onward, repeating
// from firstPosition. Returns kErrInvalidModule when module is not a loaded module, kErrNoChannels
// when no channels are open, kErrInvalidChannel when channels is 0 or the range runs past the
// open channels.
uint16_t PlayerStart(const ModulePlayer& player, KitModule* module, uint16_t firstChannel, uint16_t channels,
                     uint16_t firstPosition, uint16_t lastPosition);
// Stops the music. Returns kErrOk.
uint16_t PlayerStop(const ModulePlayer& player);
// From attach to detach the timer calls the player, and only then does the music advance.
// Both return kErrOk.
uint16_t PlayerAttachTimer(const ModulePlayer& player);
uint16_t PlayerDetachTimer(const ModulePlayer& player);

// Closes whatever the kit still holds (the audio output first); safe at any time, also
// when the program ends on an error while the music plays.
void SoundKitShutdown(Pc& pc);
