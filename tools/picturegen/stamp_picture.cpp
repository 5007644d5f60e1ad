// StampPicture: the gravestone with a red rubber stamp across it hailing the ZEPHYR 64.
#include <cmath>

#include "tools/picturegen/drawing.h"
#include "tools/picturegen/gravestone.h"
#include "tools/picturegen/lettering.h"
#include "tools/picturegen/pictures.h"

namespace {

// The stamp's red ink.
constexpr uint8_t kInk = 55;
// The stamp as cut in rubber: its size, and the turn with which it was pressed (radians,
// negative rises to the right).
constexpr int kStampWidth = 154, kStampHeight = 103;
constexpr double kTurn = -0.13;
// Where the stamp's centre landed on the picture.
constexpr double kCentreX = 85.0, kCentreY = 68.5;

// The rubber: a heavy frame, three lines of bold capitals, and a diamond either side of the
// middle line.
drawing::Mask CutRubber() {
  drawing::Mask rubber(kStampWidth, kStampHeight);
  drawing::FillRect(rubber, 0, 0, kStampWidth - 1, kStampHeight - 1);
  drawing::FillRect(rubber, 4, 4, kStampWidth - 5, kStampHeight - 5, 0);
  Image canvas;
  auto line = [&](int y, const char* text, int scaleY) {
    const int width = TextWidthScaled(text, 3, 2);
    DrawTextScaled(canvas, (kStampWidth - width) / 2, y, text, 1, 3, scaleY, 2);
    return width;
  };
  line(8, "LONG LIVE", 4);
  const int the = line(41, "THE", 3);
  line(67, "ZEPHYR 64", 4);
  for (int y = 0; y < kStampHeight; ++y)
    for (int x = 0; x < kStampWidth; ++x)
      if (canvas.At(x, y)) rubber.Set(x, y, 1);
  for (int side = -1; side <= 1; side += 2) {
    const double cx = kStampWidth / 2.0 + side * (the / 2.0 + 16), cy = 51.5;
    drawing::FillPolygon(rubber, {cx, cy - 7, cx + 7, cy, cx, cy + 7, cx - 7, cy});
  }
  return rubber;
}

}  // namespace

Image DrawStampPicture() {
  Image image;
  stone::SetGreys(image);
  image.SetEntry(kInk, 255, 0, 0);
  stone::DrawGravestone(image, 23, 9, 125);

  const drawing::Mask rubber = CutRubber();
  const double c = std::cos(kTurn), s = std::sin(kTurn);
  for (int y = 0; y < Image::kHeight; ++y)
    for (int x = 0; x < Image::kWidth; ++x) {
      // Back from the picture into the rubber's own frame.
      const double dx = x + 0.5 - kCentreX, dy = y + 0.5 - kCentreY;
      const double u = dx * c + dy * s + kStampWidth / 2.0;
      const double v = -dx * s + dy * c + kStampHeight / 2.0;
      const int ru = static_cast<int>(std::floor(u)), rv = static_cast<int>(std::floor(v));
      if (!rubber.Get(ru, rv)) continue;
      // Uneven pressure: where it is low the ink breaks up into specks.
      const double pressure = 0.85 + 0.3 * drawing::ValueNoise(u, v, 16.0, 5) +
                              0.15 * drawing::ValueNoise(u, v, 5.0, 6);
      if (drawing::Hash(x, y, 7) > pressure + 0.1) continue;
      image.At(x, y) = kInk;
    }
  return image;
}
