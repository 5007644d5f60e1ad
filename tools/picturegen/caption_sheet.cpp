// CaptionSheet: the intro's caption lines, white block letters on black, each in its own band.
#include <string_view>
#include <vector>

#include "tools/picturegen/lettering.h"
#include "tools/picturegen/pictures.h"

namespace {

// The two ink colours: pure white and a near white.
constexpr uint8_t kWhite = 15;
constexpr uint8_t kNearWhite = 16;
// The lines are centred on this column.
constexpr int kCentre = 160;
// The block letters of the 14-row lines: 5x7 letters drawn three wide and two high.
constexpr int kBlockX = 3, kBlockY = 2, kBlockGap = 3;

// A line of block letters centred on the sheet.
void BlockLine(Image& image, int y, std::string_view text, uint8_t colour) {
  const int width = TextWidthScaled(text, kBlockX, kBlockGap);
  DrawTextScaled(image, kCentre - width / 2, y, text, colour, kBlockX, kBlockY, kBlockGap);
}

// Draws the parts in wide letters (scaleX columns per grid column), the first starting at column left and the last
// ending at column right, with the space between them shared out evenly.
void SpreadLine(Image& image, int left, int right, int y, const std::vector<std::string_view>& parts, int scaleX,
                uint8_t colour) {
  int inked = 0;
  for (std::string_view part : parts) inked += TextWidthScaled(part, scaleX, 0);
  const int gaps = static_cast<int>(parts.size()) - 1;
  const int spare = right - left + 1 - inked;
  int x = left;
  for (int i = 0; i <= gaps; ++i) {
    DrawTextScaled(image, x, y, parts[i], colour, scaleX, 2, 0);
    x += TextWidthScaled(parts[i], scaleX, 0);
    if (i < gaps) x += (spare * (i + 1)) / gaps - (spare * i) / gaps;
  }
}

// The title: wide letters spread over columns left..right, the upper half of each letter in
// white and the lower half in near white.
void DrawTitle(Image& image, int left, int right, int y, std::string_view title) {
  constexpr int kScaleX = 5;
  const int letters = static_cast<int>(title.size());
  int inked = TextWidthScaled(title, kScaleX, 0);
  const int spare = right - left + 1 - inked;
  int x = left;
  for (int i = 0; i < letters; ++i) {
    const std::string_view letter = title.substr(i, 1);
    DrawTextScaled(image, x, y, letter, kWhite, kScaleX, 2, 0);
    // Repaint the lower half of the letter in near white.
    const int width = TextWidthScaled(letter, kScaleX, 0);
    for (int row = y + 7; row < y + 14; ++row)
      for (int col = x; col < x + width; ++col)
        if (image.At(col, row) == kWhite) image.At(col, row) = kNearWhite;
    x += width;
    if (i + 1 < letters) x += (spare * (i + 1)) / (letters - 1) - (spare * i) / (letters - 1);
  }
}

}  // namespace

Image DrawCaptionSheet() {
  Image image;
  image.SetEntry(kWhite, 255, 255, 255);
  image.SetEntry(kNearWhite, 239, 239, 239);

  BlockLine(image, 4, "A", kWhite);
  SpreadLine(image, 7, 310, 29, {"Z", "-", "A", "-", "Q"}, 6, kNearWhite);
  DrawTextCentred(image, kCentre, 48, "PRODUCTION", kWhite, 1, 1);
  DrawTitle(image, 21, 300, 65, "VORANTHE");
  BlockLine(image, 81, "RELEASED", kNearWhite);
  BlockLine(image, 97, "AT", kNearWhite);
  BlockLine(image, 113, "KOLDHAVN PARTY", kNearWhite);
  BlockLine(image, 130, "1995", kWhite);
  DrawTextCentred(image, kCentre, 153, "HALVARD   ZOLTIK   PERRIX", kWhite, 1, 1);
  BlockLine(image, 166, "PRESENTS", kNearWhite);
  return image;
}
