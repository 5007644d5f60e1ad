// The program's icon, drawn from the group's logo by supersampling the letters' rectangles.
#include "tools/picturegen/icon.h"

#include <algorithm>
#include <cmath>

#include <png.h>

#include "tools/picturegen/drawing.h"

namespace {

// The icon's layout in sixteenths of its size: the three letter slots, 4 wide with 1
// between them, from column 1; rows 3 to 13. A letter is stretched to fill its slot.
constexpr double kSlotLeft = 1, kSlotWidth = 4, kSlotGap = 1, kSlotTop = 3, kSlotBottom = 13;
// The tile: the whole square with corners rounded to this radius (sixteenths).
constexpr double kCornerRadius = 2.5;
// The tile's black, its rim's dark grey (a line of about half a sixteenth) and the dark greys
// of the speckle that the random-dot logo starts from (default palette entries 19 and 20).
constexpr uint8_t kTile[3] = {0, 0, 0};
constexpr uint8_t kRim[3] = {65, 65, 65};
constexpr uint8_t kSpeckle[2][3] = {{45, 45, 45}, {57, 57, 57}};
constexpr double kRimWidth = 0.45;
// The smallest size that shows the speckle (below it the dots would only blur the letters).
constexpr int kSpeckleFrom = 64;
// The largest size drawn with sharp letters.
constexpr int kSharpUpTo = 16;
// Samples per pixel along each axis.
constexpr int kSamples = 8;

// The area of one letter in the logo: columns [left, right), rows [top, bottom), the union of
// its rectangles' pixels.
struct LetterBox {
  double left, right, top, bottom;
};

LetterBox BoxOf(const IconLetter& letter) {
  LetterBox box{1e9, -1e9, 1e9, -1e9};
  for (const IconLetterRect& r : letter.rects) {
    box.left = std::min(box.left, r.left + 1.0), box.right = std::max(box.right, double(r.right));
    box.top = std::min(box.top, r.top + 1.0), box.bottom = std::max(box.bottom, double(r.bottom));
  }
  return box;
}

// Whether a point of the logo, in continuous screen coordinates, lies on the letter.
bool OnLetter(const IconLetter& letter, double x, double y) {
  for (const IconLetterRect& r : letter.rects)
    if (x >= r.left + 1 && x < r.right && y >= r.top + 1 && y < r.bottom) return true;
  return false;
}

// Distance of a point (sixteenths) outside the tile's rounded square: negative inside.
double TileDistance(double u, double v) {
  const double half = 8.0, inner = half - kCornerRadius;
  const double dx = std::max(std::fabs(u - half) - inner, 0.0);
  const double dy = std::max(std::fabs(v - half) - inner, 0.0);
  if (dx > 0 && dy > 0) return std::sqrt(dx * dx + dy * dy) - kCornerRadius;
  return std::max(std::fabs(u - half), std::fabs(v - half)) - half;
}

// The letter at a point of the icon (sixteenths), if any: each letter is stretched to fill its slot.
const IconLetter* LetterAt(const std::array<IconLetter, 3>& letters, double u, double v) {
  const int slot = static_cast<int>(std::floor((u - kSlotLeft) / (kSlotWidth + kSlotGap)));
  const double inSlot = u - kSlotLeft - slot * (kSlotWidth + kSlotGap);
  if (slot < 0 || slot >= 3 || inSlot >= kSlotWidth || v < kSlotTop || v >= kSlotBottom) return nullptr;
  const IconLetter& letter = letters[slot];
  const LetterBox box = BoxOf(letter);
  const double lx = box.left + inSlot / kSlotWidth * (box.right - box.left);
  const double ly = box.top + (v - kSlotTop) / (kSlotBottom - kSlotTop) * (box.bottom - box.top);
  return OnLetter(letter, lx, ly) ? &letter : nullptr;
}

}  // namespace

const std::array<IconLetter, 3>& IconLetters() {
  static const std::array<IconLetter, 3> kLetters{{
      {{255, 0, 65},
       {{30, 90, 55, 68},
        {71, 90, 67, 78},
        {60, 79, 77, 88},
        {49, 68, 87, 98},
        {38, 57, 97, 108},
        {30, 46, 107, 118},
        {30, 90, 117, 130}}},
      {{255, 255, 255},
       {{132, 178, 55, 68},
        {126, 141, 61, 68},
        {169, 184, 61, 68},
        {120, 135, 67, 130},
        {175, 190, 67, 130},
        {134, 176, 91, 103}}},
      {{0, 0, 255},
       {{230, 280, 55, 68},
        {220, 235, 65, 118},
        {275, 290, 65, 110},
        {230, 272, 111, 124},
        {257, 269, 95, 106},
        {265, 277, 103, 114},
        {273, 285, 111, 122},
        {279, 290, 119, 130}}},
  }};
  return kLetters;
}

Icon DrawIcon(int size) {
  Icon icon;
  icon.size = size;
  icon.rgba.assign(size_t(size) * size * 4, 0);
  const double pixel = 16.0 / size;  // one pixel in sixteenths
  const auto& letters = IconLetters();
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The speckle: one in six pixels of the tile a dark grey dot, as the logo's dots lie.
      const double dot = drawing::Hash(x, y, size);
      const uint8_t* ground = kTile;
      if (size >= kSpeckleFrom && dot < 1.0 / 6) ground = kSpeckle[dot < 1.0 / 12 ? 0 : 1];
      // The letter over this pixel, and how much of the pixel it covers.
      const IconLetter* letter = nullptr;
      int letterCover = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const IconLetter* on = LetterAt(letters, (x + (sx + 0.5) / kSamples) * pixel,
                                          (y + (sy + 0.5) / kSamples) * pixel);
          if (on != nullptr) letter = on, ++letterCover;
        }
      // At the smallest sizes a pixel is the letter's or the tile's, so that the strokes stay
      // sharp; above them the letters' edges are smoothed.
      const bool sharp = size <= kSharpUpTo;
      if (sharp) letterCover = letterCover * 2 >= kSamples * kSamples ? kSamples * kSamples : 0;
      double sum[3] = {0, 0, 0}, cover = 0;
      int sample = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const double u = (x + (sx + 0.5) / kSamples) * pixel;
          const double v = (y + (sy + 0.5) / kSamples) * pixel;
          const double edge = TileDistance(u, v);
          if (edge >= 0) continue;
          const uint8_t* colour = edge > -kRimWidth ? kRim : ground;
          const bool onLetter = sharp ? sample++ < letterCover : LetterAt(letters, u, v) != nullptr;
          if (onLetter && letter != nullptr) colour = letter->rgb.data();
          for (int c = 0; c < 3; ++c) sum[c] += colour[c];
          cover += 1;
        }
      uint8_t* out = &icon.rgba[(size_t(y) * size + x) * 4];
      if (cover == 0) continue;
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(std::lround(sum[c] / cover));
      out[3] = static_cast<uint8_t>(std::lround(cover * 255.0 / (kSamples * kSamples)));
    }
  return icon;
}

bool WriteIconPng(const Icon& icon, const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(icon.size);
  image.height = static_cast<png_uint_32>(icon.size);
  image.format = PNG_FORMAT_RGBA;
  const int written = png_image_write_to_file(&image, path.c_str(), 0, icon.rgba.data(), icon.size * 4, nullptr);
  png_image_free(&image);
  return written != 0;
}
