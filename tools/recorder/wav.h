// The recorder's sound capture: the card's stream as a WAV file in the card's own format.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/host.h"
#include "tools/recorder/capture.h"

// Writes a WAV file of a stream in its own format (8-bit unsigned or 16-bit signed PCM) into an
// open file (whose Close then tells whether every write succeeded).
void WriteWav(OutputFile& file, const AudioFormat& format, const std::vector<uint8_t>& bytes);
