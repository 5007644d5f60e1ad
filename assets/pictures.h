// The nine pictures built into the program, each the complete bytes of a PCX file.
#pragma once

#include <cstdint>

// One embedded picture: its first byte and its exact length.
struct EmbeddedPicture {
  const uint8_t* data;
  uint32_t length;
  const char* name;
};

extern const EmbeddedPicture CaptionSheet;
extern const EmbeddedPicture PortraitPicture;
extern const EmbeddedPicture SeatedPicture;
extern const EmbeddedPicture CostumePicture;
extern const EmbeddedPicture StagePicture;
extern const EmbeddedPicture CloseUpPicture;
extern const EmbeddedPicture LogoSheet;
extern const EmbeddedPicture StampPicture;
extern const EmbeddedPicture DiskPicture;

// All nine, in the order above.
extern const EmbeddedPicture* const kEmbeddedPictures[9];
