// The carved grey stone shared by LogoSheet and StampPicture: its greys, the gravestone of
// the ORBITEK 4000 and plain stone bars, lit from the top left.
#pragma once

#include "tools/picturegen/image.h"

namespace stone {

// The stone's darkest grey (85, 85, 85) and its ramp of lighter greys.
constexpr int kDarkest = 8;
constexpr int kFirstGrey = 24;
constexpr int kLastGrey = 47;

// Sets entry 8 and the greys 24..47 of the palette.
void SetGreys(Image& image);
// The gravestone, 133 columns wide and height rows high (at least 117), its top-left corner
// at (left, top): an arched headstone on a plinth, inscribed RIP, ORBITEK 4000, 1986-1994.
void DrawGravestone(Image& image, int left, int top, int height);
// A plain bevelled stone bar covering the rectangle, corners inclusive.
void DrawBar(Image& image, int x0, int y0, int x1, int y1, int seed);

}  // namespace stone
