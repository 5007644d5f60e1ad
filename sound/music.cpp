// The music service: the sound choices of the run, the kit brought up and closed in order,
// the one module played in the background, and the fatal sound errors.
#include "sound/music.h"

#include <string>

#include "machine/program_exit.h"
#include "runtime/bios.h"
#include "runtime/console.h"
#include "runtime/sound_file.h"
#include "sound/setup_screen.h"

SoundSettings soundSettings;
SoundProgress soundProgress;
const ModulePlayer* modulePlayer = nullptr;

namespace {

// The exit code of both sound error exits: a failure does not end as a success.
constexpr int kSoundErrorExitCode = 1;
// Texts hold at most 255 characters.
constexpr size_t kMaxText = 255;
// The song positions that PlayerStart plays: all of them.
constexpr uint16_t kFirstPosition = 0;
constexpr uint16_t kLastPosition = 32767;

// Reports a failed kit operation while bringing the sound up or stopping the music.
void Check(uint16_t code) {
  if (code != kErrOk) SoundError(KitErrorMessage(code));
}

// Reports a failed kit operation while closing.
void CheckClose(uint16_t code) {
  if (code != kErrOk) SoundUninitError(KitErrorMessage(code));
}

}  // namespace

void SoundDefaults() {
  soundProgress = SoundProgress{};
  KitOptions& options = SoundKitOptions();
  options.kitBpmTempo = 1;
  options.kitPanning = 1;
  options.kitSurround = 0;
  soundSettings = SoundSettings{};
  modulePlayer = nullptr;
}

void ForceEightBitOutput() {
  soundSettings.outputMode = uint16_t((soundSettings.outputMode | kMode8Bit) & ~kMode16Bit);
}

void SoundInit() {
  uint16_t present = 0;
  Check(EmsOpen(present));
  KitOptions& options = SoundKitOptions();
  if (present == 1) {
    soundProgress.emsOpen = true;
    options.kitUseEms = 1;
  } else {
    options.kitUseEms = 0;
  }
  options.kitForceEms = 0;

  SetupScreen();
  if (!soundSettings.device) SoundError("Unable to detect Sound Device");
  SoundDevice& device = *soundSettings.device;
  if (soundSettings.port != kDevicePort) device.port = soundSettings.port;
  if (soundSettings.irq != kDeviceIrq) device.irq = soundSettings.irq;
  if (soundSettings.dma != kDeviceDma) device.dma = soundSettings.dma;

  Check(TimerOpen());
  soundProgress.timerOpen = true;
  Check(DeviceInit(device, soundSettings.mixRate, soundSettings.outputMode));
  soundProgress.deviceOpen = true;
}

// The file name is taken whole: it may be a path to the module beside the program.
ModuleHandle PlayModule(std::string_view fileName, std::string_view notFound) {
  void* block = nullptr;
  Check(KitAlloc(uint16_t(kModuleHeaderBytes), block));
  auto* header = static_cast<uint8_t*>(block);

  // Read-only, so that a module marked read-only plays too.
  ModuleFile file;
  if (!file.Open(fileName)) SoundError("Unable to open module file", notFound);
  if (file.Read(header, kModuleHeaderBytes) != long(kModuleHeaderBytes)) SoundError("Unable to read module header");
  file.Close();

  // The first player that recognises the header plays it: S3M before MOD.
  modulePlayer = nullptr;
  for (const ModulePlayer& player : kModulePlayerTable) {
    if (modulePlayer) break;
    uint16_t recognised = 0;
    Check(PlayerIdentify(player, header, recognised));
    if (recognised == 1) {
      modulePlayer = &player;
      SoundKitOptions().kitModuleType = player.moduleType;
    }
  }
  if (!modulePlayer) SoundError("Unknown module format");
  Check(KitFree(block));

  SoundDevice& device = *soundSettings.device;
  Check(PlayerInit(*modulePlayer, device));
  soundProgress.playerOpen = true;
  KitModule* module = nullptr;
  Check(PlayerLoad(*modulePlayer, fileName, device, module));
  const uint16_t channels = module->channelCount;
  Check(DeviceOpenChannels(device, channels));
  soundProgress.channelsOpen = true;
  Check(PlayerStart(*modulePlayer, module, 0, channels, kFirstPosition, kLastPosition));
  soundProgress.moduleStarted = true;
  Check(PlayerAttachTimer(*modulePlayer));
  soundProgress.timedPlayback = true;
  return module;
}

// The timer lets go of the player before the module is stopped and freed.
void StopModule(ModuleHandle module) {
  SoundDevice& device = *soundSettings.device;
  Check(PlayerDetachTimer(*modulePlayer));
  soundProgress.timedPlayback = false;
  Check(PlayerStop(*modulePlayer));
  soundProgress.moduleStarted = false;
  Check(PlayerFree(*modulePlayer, module, device));
  Check(PlayerClose(*modulePlayer));
  soundProgress.playerOpen = false;
  modulePlayer = nullptr;
  Check(DeviceCloseChannels(device));
  soundProgress.channelsOpen = false;
}

// Undoes, newest first, exactly the steps that are marked done.
void SoundClose() {
  if (soundProgress.timedPlayback) {
    CheckClose(PlayerDetachTimer(*modulePlayer));
    soundProgress.timedPlayback = false;
  }
  if (soundProgress.moduleStarted) {
    CheckClose(PlayerStop(*modulePlayer));
    soundProgress.moduleStarted = false;
  }
  if (soundProgress.playerOpen) {
    CheckClose(PlayerClose(*modulePlayer));
    soundProgress.playerOpen = false;
    modulePlayer = nullptr;
  }
  if (soundProgress.channelsOpen) {
    CheckClose(DeviceCloseChannels(*soundSettings.device));
    soundProgress.channelsOpen = false;
  }
  if (soundProgress.deviceOpen) {
    CheckClose(DeviceClose(*soundSettings.device));
    soundProgress.deviceOpen = false;
    soundSettings.device = nullptr;
  }
  if (soundProgress.timerOpen) {
    CheckClose(TimerClose());
    soundProgress.timerOpen = false;
  }
  if (soundProgress.emsOpen) {
    CheckClose(EmsClose());
    soundProgress.emsOpen = false;
  }
}

void SoundError(std::string_view message, std::string_view detail) {
  const std::string text(message.substr(0, kMaxText));
  TextMode3();
  Write("MIDAS Error: ");
  WriteLn(text);
  if (!detail.empty()) WriteLn(detail);
  SoundClose();
  throw ProgramExit{kSoundErrorExitCode};
}

// Writes below whatever SoundError has just written: the text mode is set only when the
// screen is not already showing it, and the colours go back to those found at start-up.
void SoundUninitError(std::string_view message) {
  const std::string text(message.substr(0, kMaxText));
  if (BiosVideoMode() != 3) {
    TextMode3();
  } else {
    NormVideo();
  }
  Write("FATAL: MIDAS uninitialization error: ");
  WriteLn(text);
  throw ProgramExit{kSoundErrorExitCode};
}
