// LogoSheet: a sheet of parts for the logo build-up: two stone bars, the ORBITEK letter logo
// in blue and red, and the gravestone of the ORBITEK 4000.
#include <cmath>

#include "tools/picturegen/drawing.h"
#include "tools/picturegen/gravestone.h"
#include "tools/picturegen/lettering.h"
#include "tools/picturegen/pictures.h"

namespace {

// The logo's two colours, which equal the VGA default palette's blue and red.
constexpr uint8_t kBlue = 1;
constexpr uint8_t kRed = 4;

// The emblem: a red planet with a blue ring around it, tilted.
constexpr double kPlanetX = 80.5, kPlanetY = 89.5, kPlanetRadius = 23.0;
constexpr double kRingA = 63.0, kRingB = 15.0, kRingTilt = -0.24, kRingWidth = 0.16;

// Position of a picture point in the ring's own frame (along and across the ring's axes).
void RingFrame(double x, double y, double& u, double& v) {
  const double dx = x - kPlanetX, dy = y - kPlanetY;
  u = dx * std::cos(kRingTilt) + dy * std::sin(kRingTilt);
  v = -dx * std::sin(kRingTilt) + dy * std::cos(kRingTilt);
}

// 0 off the ring, 1 on its far half (behind the planet), 2 on its near half.
int RingPart(double x, double y, double widen) {
  double u, v;
  RingFrame(x, y, u, v);
  const double r = std::sqrt((u / kRingA) * (u / kRingA) + (v / kRingB) * (v / kRingB));
  if (std::fabs(r - 1.0) > kRingWidth / 2 + widen) return 0;
  return v < 0 ? 1 : 2;
}

void DrawEmblem(Image& image) {
  for (int y = 58; y < 122; ++y)
    for (int x = 11; x <= 150; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double dx = px - kPlanetX, dy = py - kPlanetY;
      const double d = std::sqrt(dx * dx + dy * dy);
      uint8_t colour = 0;
      if (RingPart(px, py, 0) == 1) colour = kBlue;
      if (d <= kPlanetRadius) {
        colour = kRed;
        // Speed stripes across the lower half of the planet, widening towards its foot.
        if (dy > 2) {
          const int band = static_cast<int>(dy) % 6;
          const int cutRows = 1 + static_cast<int>(dy) / 9;
          if (band < cutRows) colour = 0;
        }
      }
      // The near half of the ring passes in front, with a black seam where it crosses.
      if (d <= kPlanetRadius + 1 && RingPart(px, py, 0.05) == 2) colour = 0;
      if (RingPart(px, py, 0) == 2) colour = kBlue;
      if (colour) image.At(x, y) = colour;
    }
  // A moon riding on the ring, on its near side to the right.
  drawing::Mask moon;
  drawing::FillEllipse(moon, kPlanetX + 50, kPlanetY + 9.5, 5.5, 5.5);
  drawing::PaintOutlined(image, moon, kBlue, 0, 1);
  drawing::Mask moonCore;
  drawing::FillEllipse(moonCore, kPlanetX + 50, kPlanetY + 9.5, 4.4, 4.4);
  drawing::PaintOutlined(image, moonCore, kBlue, kBlue, 0);
}

// The logotype: heavy square capitals of our own cut, leaning right, with a black speed
// stripe through them like the planet's.
constexpr int kWordTop = 121, kWordRows = 22, kWordLean = 6;
constexpr int kStem = 4, kBar = 4, kLetterGap = 3;

// Draws one letter of the logotype into the mask with its top-left corner at (x, kWordTop);
// returns its width.
int LogoLetter(drawing::Mask& mask, int x, char letter) {
  const int t = kWordTop, b = kWordTop + kWordRows - 1, mid = kWordTop + (kWordRows - kBar) / 2;
  auto box = [&](int x0, int y0, int x1, int y1) { drawing::FillRect(mask, x0, y0, x1, y1); };
  auto hole = [&](int x0, int y0, int x1, int y1) { drawing::FillRect(mask, x0, y0, x1, y1, 0); };
  auto corner = [&](double cx, double cy, double dx, double dy) {  // cuts a 3-pixel chamfer
    drawing::FillPolygon(mask, {cx, cy, cx + 3 * dx, cy, cx, cy + 3 * dy}, 0);
  };
  switch (letter) {
    case 'O': {
      constexpr int w = 17;
      box(x, t, x + w - 1, b);
      hole(x + kStem, t + kBar, x + w - 1 - kStem, b - kBar);
      corner(x, t, 1, 1);
      corner(x + w, t, -1, 1);
      corner(x, b + 1, 1, -1);
      corner(x + w, b + 1, -1, -1);
      return w;
    }
    case 'R':
    case 'B': {
      constexpr int w = 17;
      const int bowlBottom = letter == 'R' ? mid + kBar - 1 : b;
      box(x, t, x + w - 1, bowlBottom);
      hole(x + kStem, t + kBar, x + w - 1 - kStem, mid - 1);
      if (letter == 'B') hole(x + kStem, mid + kBar, x + w - 1 - kStem, b - kBar);
      corner(x + w, t, -1, 1);
      if (letter == 'B') {
        corner(x + w, b + 1, -1, -1);
        corner(x + w, mid, -1, -1);
        corner(x + w, mid + kBar, -1, 1);
      } else {
        // The leg: straight down from the bowl, set off from it by a notch.
        box(x, mid, x + kStem - 1, b);
        box(x + w - kStem, mid + kBar, x + w - 1, b);
        hole(x + w - kStem - 2, mid + kBar - 1, x + w - kStem - 1, mid + kBar - 1);
        corner(x + w, mid, -1, -1);
      }
      return w;
    }
    case 'I':
      box(x, t, x + kStem, b);
      return kStem + 1;
    case 'T': {
      constexpr int w = 17;
      box(x, t, x + w - 1, t + kBar - 1);
      box(x + 6, t, x + 6 + kStem - 1, b);
      return w;
    }
    case 'E': {
      constexpr int w = 15;
      box(x, t, x + kStem - 1, b);
      box(x, t, x + w - 1, t + kBar - 1);
      box(x, mid, x + w - 3, mid + kBar - 1);
      box(x, b - kBar + 1, x + w - 1, b);
      return w;
    }
    case 'K': {
      constexpr int w = 17;
      box(x, t, x + kStem - 1, b);
      drawing::FillPolygon(
          mask, {double(x + kStem), double(mid), double(x + w - 6), double(t), double(x + w), double(t),
                 double(x + kStem + 4), double(mid + kBar / 2), double(x + w), double(b + 1), double(x + w - 6),
                 double(b + 1), double(x + kStem), double(mid + kBar)});
      return w;
    }
  }
  return 0;
}

void DrawWord(Image& image) {
  const char* const word = "ORBITEK";
  drawing::Mask upright;
  int width = -kLetterGap;
  for (const char* c = word; *c; ++c) width += LogoLetter(upright, 0, *c) + kLetterGap;
  upright = drawing::Mask();
  const int left = static_cast<int>(kPlanetX) - (width + kWordLean) / 2;
  int x = left;
  for (const char* c = word; *c; ++c) x += LogoLetter(upright, x, *c) + kLetterGap;
  const int bottom = kWordTop + kWordRows - 1;
  for (int y = kWordTop; y <= bottom; ++y) {
    const int row = y - kWordTop;
    // A speed stripe through the letters' lower half.
    if (row == 15) continue;
    const int lean = ((bottom - y) * kWordLean + kWordRows / 2) / (kWordRows - 1);
    for (int px = left; px < left + width; ++px)
      if (upright.Get(px, y)) image.At(px + lean, y) = kBlue;
  }
  for (int y = 144; y <= 145; ++y)
    for (int px = left - 4; px <= left + width + kWordLean + 2; ++px) image.At(px, y) = kRed;
}

}  // namespace

Image DrawLogoSheet() {
  Image image;
  image.SetEntry(kBlue, 0, 0, 170);
  image.SetEntry(kRed, 170, 0, 0);
  stone::SetGreys(image);

  stone::DrawBar(image, 4, 3, 155, 26, 21);
  stone::DrawBar(image, 4, 30, 155, 53, 22);
  DrawEmblem(image);
  DrawWord(image);
  stone::DrawGravestone(image, 170, 1, 117);
  return image;
}
