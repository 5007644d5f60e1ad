// The nine pictures the program embeds, each drawn from code.
#pragma once

#include "tools/picturegen/image.h"

Image DrawCaptionSheet();
Image DrawPortraitPicture();
Image DrawSeatedPicture();
Image DrawCostumePicture();
Image DrawStagePicture();
Image DrawCloseUpPicture();
Image DrawLogoSheet();
Image DrawStampPicture();
Image DrawDiskPicture();
