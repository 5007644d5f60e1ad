// Temporary black stand-ins for the photographs that are not drawn yet, so that the generator
// links. They are weak, so a photograph's own definition takes their place as soon as its
// file exists (photo_*.cpp sort before this file in the library, where the linker looks
// first). To the author of the photographs: delete each stand-in as yours lands, and this
// file when all five (DrawPortraitPicture, DrawSeatedPicture, DrawCostumePicture,
// DrawStagePicture, DrawCloseUpPicture) are yours.
#include "tools/picturegen/pictures.h"

namespace {

// A black picture whose palette is the linear grey ramp (entry i = grey i).
Image BlackGreyPicture() {
  Image image;
  for (int i = 0; i < 256; ++i) {
    const uint8_t grey = static_cast<uint8_t>(i);
    image.SetEntry(i, grey, grey, grey);
  }
  return image;
}

}  // namespace

__attribute__((weak)) Image DrawPortraitPicture() { return BlackGreyPicture(); }
__attribute__((weak)) Image DrawSeatedPicture() { return BlackGreyPicture(); }
__attribute__((weak)) Image DrawCostumePicture() { return BlackGreyPicture(); }
__attribute__((weak)) Image DrawStagePicture() { return BlackGreyPicture(); }
__attribute__((weak)) Image DrawCloseUpPicture() { return BlackGreyPicture(); }
