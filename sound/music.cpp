// The music service (placeholder: silent until the sound kit is in).
#include "sound/music.h"

#include "platform/types.h"

void SoundDefaults() {}
void SoundOptions() {}
void SoundInit() {}
ModuleHandle PlayModule(std::string_view) { return nullptr; }
void StopModule(ModuleHandle) {}
void SoundClose() {}
void SoundError(std::string_view) { throw ProgramExit{1}; }
void SoundUninitError(std::string_view) { throw ProgramExit{1}; }
