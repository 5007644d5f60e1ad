// The music service: the sound choices of the run, the kit brought up and closed in order,
// the one module played in the background, and the fatal sound errors.
#pragma once

#include <cstdint>
#include <string_view>

// The kit's reference to a loaded module.
using ModuleHandle = void*;

void SoundDefaults();
void SoundOptions();
void SoundInit();
ModuleHandle PlayModule(std::string_view fileName);
void StopModule(ModuleHandle module);
void SoundClose();
[[noreturn]] void SoundError(std::string_view message);
[[noreturn]] void SoundUninitError(std::string_view message);
