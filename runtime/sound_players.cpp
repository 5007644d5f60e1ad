// The module players: S3M and MOD, recognised by their signatures, loaded and played by
// libopenmpt with the resampling of the device they play through.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <libopenmpt/libopenmpt.h>

#include "runtime/pc.h"
#include "runtime/sound_file.h"
#include "runtime/sound_internal.h"

namespace {

// Where each format's signature lies in the module header.
constexpr size_t kS3mSignatureAt = 44;
constexpr size_t kModTagAt = 1080;
// The tags by which a MOD names its channel count.
constexpr const char* kModTags[] = {"M.K.", "M!K!", "FLT4", "FLT8", "6CHN", "8CHN", "OCTA"};

bool IsS3mPlayer(const ModulePlayer& player) { return &player == &kModulePlayerTable[0]; }

// True when libopenmpt read the file as the player's own format.
bool OfPlayersFormat(const ModulePlayer& player, openmpt_module* mpt) {
  const char* type = openmpt_module_get_metadata(mpt, "type");
  const bool match = type && std::strcmp(type, IsS3mPlayer(player) ? "s3m" : "mod") == 0;
  openmpt_free_string(type);
  return match;
}

// Sets the mixer as the device mixes: the mixing cards take the nearest sample (no
// interpolation) and change volume at once; the Gravis Ultrasound interpolates linearly
// and ramps its volumes. Neither dithers, and MODs get no Amiga filter on any card.
void SetDeviceMixing(openmpt_module* mpt, const SoundDevice& device) {
  const bool gravis = device.hardware == SoundHardware::GravisUltrasound;
  openmpt_module_set_render_param(mpt, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, gravis ? 2 : 1);
  openmpt_module_set_render_param(mpt, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, gravis ? -1 : 0);
  openmpt_module_ctl_set_integer(mpt, "dither", 0);
  openmpt_module_ctl_set_boolean(mpt, "render.resampler.emulate_amiga", 0);
}

bool IsLoaded(const SoundKit& kit, const KitModule* module) {
  return std::any_of(kit.modules.begin(), kit.modules.end(),
                     [module](const auto& loaded) { return loaded.get() == module; });
}

}  // namespace

uint16_t PlayerIdentify(const ModulePlayer& player, const uint8_t* header, uint16_t& recognised) {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "PlayerIdentify", player.name)) return fault;
  recognised = 0;
  if (IsS3mPlayer(player)) {
    recognised = std::memcmp(header + kS3mSignatureAt, "SCRM", 4) == 0 ? 1 : 0;
  } else {
    for (const char* tag : kModTags)
      if (std::memcmp(header + kModTagAt, tag, 4) == 0) recognised = 1;
  }
  return kErrOk;
}

uint16_t PlayerInit(const ModulePlayer& player, SoundDevice& device) {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "PlayerInit", player.name)) return fault;
  kit.player = &player;
  kit.playerDevice = &device;
  return kErrOk;
}

uint16_t PlayerClose(const ModulePlayer& player) {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "PlayerClose", player.name)) return fault;
  KitAudioLock lock(kit);
  kit.timerAttached = false;
  kit.playing = nullptr;
  kit.player = nullptr;
  kit.playerDevice = nullptr;
  return kErrOk;
}

// Reads the whole file (opened again by the kit) and has libopenmpt load it; the module
// repeats from the range's first position, so the song's own end is where the player turns.
// A file larger than the kit holds is refused before anything is allocated for it.
uint16_t PlayerLoad(const ModulePlayer& player, std::string_view fileName, SoundDevice& device, KitModule*& module) {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "PlayerLoad", player.name)) return fault;
  try {
    ModuleFile file;
    if (!file.Open(fileName)) return kErrFileOpen;
    const long size = file.Size();
    if (size < 0) return kErrFileRead;
    if (size > kMaxModuleBytes) return kErrOutOfMemory;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    if (file.Read(data.data(), data.size()) != size) return kErrFileRead;
    file.Close();

    auto loaded = std::make_unique<KitModule>();  // first, so that it owns the module at once
    int error = OPENMPT_ERROR_OK;
    openmpt_module* mpt = openmpt_module_create_from_memory2(data.data(), data.size(), openmpt_log_func_silent, nullptr,
                                                             nullptr, nullptr, &error, nullptr, nullptr);
    if (!mpt) return error == OPENMPT_ERROR_OUT_OF_MEMORY ? kErrOutOfMemory : kErrInvalidModule;
    loaded->mpt = mpt;
    if (!OfPlayersFormat(player, mpt)) return kErrInvalidModule;
    const int32_t channels = openmpt_module_get_num_channels(mpt);
    if (channels <= 0 || channels > kMaxKitChannels) return kErrInvalidChannel;
    loaded->channelCount = uint16_t(channels);
    loaded->moduleType = player.moduleType;
    openmpt_module_set_repeat_count(mpt, 0);
    openmpt_module_ctl_set_text(mpt, "play.at_end", "stop");
    SetDeviceMixing(mpt, device);

    KitAudioLock lock(kit);
    kit.modules.push_back(std::move(loaded));
    module = kit.modules.back().get();
    return kErrOk;
  } catch (const std::bad_alloc&) {
    // The machine's own memory ran out while loading: the kit's out-of-memory code.
    return kErrOutOfMemory;
  }
}

uint16_t PlayerFree(const ModulePlayer& player, KitModule* module, SoundDevice& /*device*/) {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "PlayerFree", player.name)) return fault;
  if (!IsLoaded(kit, module)) return kErrInvalidBlock;
  KitAudioLock lock(kit);
  if (kit.playing == module) kit.playing = nullptr;
  std::erase_if(kit.modules, [module](const auto& loaded) { return loaded.get() == module; });
  return kErrOk;
}

uint16_t PlayerStart(const ModulePlayer& player, KitModule* module, uint16_t firstChannel, uint16_t channels,
                     uint16_t firstPosition, uint16_t lastPosition) {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "PlayerStart", player.name)) return fault;
  if (!IsLoaded(kit, module)) return kErrInvalidModule;
  if (kit.channelsOpen == 0) return kErrNoChannels;
  if (channels == 0 || firstChannel + channels > kit.channelsOpen) return kErrInvalidChannel;
  KitAudioLock lock(kit);
  kit.firstPosition = firstPosition;
  kit.lastPosition = lastPosition;
  openmpt_module_set_position_order_row(module->mpt, firstPosition, 0);
  kit.playing = module;
  return kErrOk;
}

uint16_t PlayerStop(const ModulePlayer& player) {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "PlayerStop", player.name)) return fault;
  KitAudioLock lock(kit);
  kit.playing = nullptr;
  return kErrOk;
}

uint16_t PlayerAttachTimer(const ModulePlayer& player) {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "PlayerAttachTimer", player.name)) return fault;
  KitAudioLock lock(kit);
  kit.timerAttached = true;
  return kErrOk;
}

uint16_t PlayerDetachTimer(const ModulePlayer& player) {
  SoundKit& kit = CurrentKit();
  if (const uint16_t fault = EnterKitOperation(kit, "PlayerDetachTimer", player.name)) return fault;
  KitAudioLock lock(kit);
  kit.timerAttached = false;
  return kErrOk;
}
