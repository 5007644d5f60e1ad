// The pictures built into the program (assets/picture_list.h), each the complete bytes of a PCX file.
#pragma once

#include <cstddef>
#include <cstdint>

// One embedded picture: its first byte and its exact length.
struct EmbeddedPicture {
  const uint8_t* data;
  uint32_t length;
  const char* name;
};

#define PICTURE(name) extern const EmbeddedPicture name;
#include "assets/picture_list.h"
#undef PICTURE

// How many pictures the list holds.
inline constexpr size_t kEmbeddedPictureCount = 0
#define PICTURE(name) +1
#include "assets/picture_list.h"
#undef PICTURE
    ;

// All of them, in the list's order.
extern const EmbeddedPicture* const kEmbeddedPictures[kEmbeddedPictureCount];
