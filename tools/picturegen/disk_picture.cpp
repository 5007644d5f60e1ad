// DiskPicture: on white, a hand holding a blue 3.5-inch floppy disk labelled ZEPHYR OS 3.1,
// drawn as line art.
#include <cmath>

#include "tools/picturegen/drawing.h"
#include "tools/picturegen/lettering.h"
#include "tools/picturegen/pictures.h"

namespace {

using drawing::Mask;

// The picture's colours: black lines, the disk's blue, its grey metal and label, white.
constexpr uint8_t kStray = 0;
constexpr uint8_t kLine = 1;
constexpr uint8_t kDiskBlue = 2;
constexpr uint8_t kGrey = 3;
constexpr uint8_t kWhite = 15;

// The disk as drawn flat: its size, and where and at what turn it is held (radians).
constexpr int kDiskWidth = 124, kDiskHeight = 128;
constexpr double kDiskX = 138.0, kDiskY = 86.0, kDiskTurn = 0.09;

// The disk seen from its label side, in its own frame: 0 outside, else the colour.
Image DrawFlatDisk() {
  Image flat;
  const int w = kDiskWidth, h = kDiskHeight;
  // The shell, its top-left corner cut off, outlined.
  Mask shell(w, h);
  drawing::FillPolygon(shell, {0, 8, 8, 0, double(w) - 2, 0, double(w), 2, double(w), double(h) - 2, double(w) - 2,
                               double(h), 2, double(h), 0, double(h) - 2});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (shell.Get(x, y)) {
        const bool edge = !shell.Get(x - 1, y) || !shell.Get(x + 1, y) || !shell.Get(x, y - 1) || !shell.Get(x, y + 1);
        flat.At(x, y) = edge ? kLine : kDiskBlue;
      }
  // The recess the shutter slides in.
  for (int x = 24; x <= 100; ++x) flat.At(x, 44) = kLine;
  for (int y = 1; y <= 44; ++y) {
    flat.At(24, y) = kLine;
    flat.At(100, y) = kLine;
  }
  // The metal shutter, its window showing the dark disc inside.
  for (int y = 1; y <= 41; ++y)
    for (int x = 33; x <= 84; ++x) flat.At(x, y) = (x == 33 || x == 84 || y == 41) ? kLine : kGrey;
  for (int y = 7; y <= 34; ++y)
    for (int x = 61; x <= 74; ++x) flat.At(x, y) = kLine;
  // The label, with the system's name and version and two ruled lines for writing on.
  for (int y = 55; y <= h - 1; ++y)
    for (int x = 9; x <= w - 10; ++x) flat.At(x, y) = (x == 9 || x == w - 10 || y == 55) ? kLine : kGrey;
  DrawTextScaled(flat, (w - TextWidthScaled("ZEPHYR OS", 2, 1)) / 2, 63, "ZEPHYR OS", kLine, 2, 2, 1);
  DrawText(flat, (w - TextWidthScaled("VERSION 3.1", 1, 2)) / 2, 83, "VERSION 3.1", kLine, 1, 1);
  for (int x = 17; x <= w - 18; ++x) {
    flat.At(x, 100) = kDiskBlue;
    flat.At(x, 111) = kDiskBlue;
  }
  // The write-protect window at the bottom right, the arrow of insertion at the top left.
  for (int y = h - 13; y <= h - 5; ++y)
    for (int x = w - 8; x <= w - 3; ++x) flat.At(x, y) = kLine;
  for (int i = 0; i < 5; ++i)
    for (int x = 12 - i; x <= 12 + i; ++x) flat.At(x, 15 + i) = kLine;
  return flat;
}

// Turns the flat disk onto the picture around its centre.
void PlaceDisk(Image& image, const Image& flat) {
  const double c = std::cos(kDiskTurn), s = std::sin(kDiskTurn);
  for (int y = 0; y < Image::kHeight; ++y)
    for (int x = 0; x < Image::kWidth; ++x) {
      const double dx = x + 0.5 - kDiskX, dy = y + 0.5 - kDiskY;
      const double u = dx * c + dy * s + kDiskWidth / 2.0;
      const double v = -dx * s + dy * c + kDiskHeight / 2.0;
      const int fu = static_cast<int>(std::floor(u)), fv = static_cast<int>(std::floor(v));
      if (fu < 0 || fv < 0 || fu >= kDiskWidth || fv >= kDiskHeight) continue;
      if (const uint8_t colour = flat.At(fu, fv)) image.At(x, y) = colour;
    }
}

// One part of the hand: a white shape with a black outline, drawn over what lies below.
void HandPart(Image& image, const Mask& part) { drawing::PaintOutlined(image, part, kWhite, kLine, 1); }

}  // namespace

Image DrawDiskPicture() {
  Image image;
  image.SetEntry(kLine, 0, 0, 0);
  image.SetEntry(kDiskBlue, 111, 111, 191);
  image.SetEntry(kGrey, 175, 175, 175);
  image.SetEntry(kWhite, 255, 255, 255);
  for (uint8_t& pixel : image.pixels) pixel = kWhite;

  // The forearm coming in from the bottom right, and the sleeve over it.
  Mask arm;
  drawing::FillCapsule(arm, 300, 215, 252, 146, 21);
  HandPart(image, arm);
  // The sleeve: a band square to the arm, its cuff crossing the arm at (282, 188).
  const double ax = 0.571, ay = 0.821;  // along the arm, towards the elbow
  auto band = [&](double from, double to, double half) {
    Mask part;
    const double cx = 282 + ax * from, cy = 188 + ay * from;
    const double ex = 282 + ax * to, ey = 188 + ay * to;
    drawing::FillPolygon(part, {cx + ay * half, cy - ax * half, ex + ay * half, ey - ax * half, ex - ay * half,
                                ey + ax * half, cx - ay * half, cy + ax * half});
    HandPart(image, part);
  };
  band(0, 80, 28);
  band(7, 80, 28);
  // The back of the hand.
  Mask back;
  drawing::FillEllipse(back, 238, 114, 20, 35);
  drawing::FillCapsule(back, 240, 120, 252, 146, 20);
  HandPart(image, back);
  // The four fingers, reaching behind the disk from its right.
  const double fingerY[4] = {84, 100, 116, 131};
  const double fingerR[4] = {8, 8.5, 8, 7};
  for (int k = 0; k < 4; ++k) {
    Mask finger;
    drawing::FillCapsule(finger, 234 - k, fingerY[k], 190, fingerY[k] + 4, fingerR[k]);
    HandPart(image, finger);
  }
  PlaceDisk(image, DrawFlatDisk());
  // The thumb, pressing on the front of the disk, with its nail.
  Mask thumb;
  drawing::FillCapsule(thumb, 246, 148, 222, 141, 11.5);
  drawing::FillCapsule(thumb, 224, 141, 195, 136, 9);
  HandPart(image, thumb);
  Mask nail;
  drawing::FillEllipse(nail, 197.5, 135.5, 5.5, 4.5);
  HandPart(image, nail);

  // The one stray pixel of colour 0, the first pixel of black line, where it does not show.
  for (int y = 0; y < Image::kHeight; ++y)
    for (int x = 0; x < Image::kWidth; ++x)
      if (image.At(x, y) == kLine) {
        image.At(x, y) = kStray;
        return image;
      }
  return image;
}
