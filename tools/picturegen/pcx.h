// Writing a picture as a 320x200 256-colour PCX file.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/picturegen/image.h"

// The complete file: 128-byte header, run-length rows (no run crosses a row's end),
// the byte 12 and the 768-byte palette.
std::vector<uint8_t> EncodePcx(const Image& image);
