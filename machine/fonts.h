// The two fonts of the emulated VGA BIOS, in code-page-437 order.
#pragma once

#include <cstdint>

// The 8x16 text-mode font: 16 bytes per character, top row first, bit 7 leftmost.
extern const uint8_t kTextFont8x16[256 * 16];
// The 8x8 graphics font: 8 bytes per character, top row first, bit 7 leftmost.
extern const uint8_t kGraphicsFont8x8[256 * 8];
