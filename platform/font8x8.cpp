// The 8x8 graphics font of the emulated BIOS (placeholder: blank until drawn).
#include "platform/fonts.h"

const uint8_t kGraphicsFont8x8[256 * 8] = {};
