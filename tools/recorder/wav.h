// The recorder's sound capture: the card's stream as a WAV file in the card's own format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/host.h"

// Writes a WAV file of a stream in its own format (8-bit unsigned or 16-bit signed PCM).
// False when a write fails (errno says why).
bool WriteWav(const std::string& path, const AudioFormat& format, const std::vector<uint8_t>& bytes);
