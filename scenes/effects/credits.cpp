// The credits: 201 grey stars streaming out from the centre, and the thanks and greetings
// printed over them in the BIOS's 8x8 font at fixed frames, paced by the vertical retrace.
#include "scenes/effects/credits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "machine/cpu.h"
#include "machine/ports.h"
#include "machine/screen.h"
#include "runtime/bios.h"
#include "runtime/console.h"
#include "runtime/gfxkit.h"
#include "runtime/random.h"
#include "runtime/video_routines.h"
#include "scenes/scenes.h"

std::array<CreditStar, kCreditStarCount> creditStars;
std::array<uint16_t, kCreditStarCount> creditSpeeds;
const uint8_t* creditFont = nullptr;

const Palette CreditsPalette = [] {
  Palette palette{};
  for (int i = 0; i < 32; ++i) {
    const uint8_t grey = uint8_t(i < 16 ? 2 * i : 2 * i + 1);
    palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = grey;
  }
  palette[3 * 32] = 63, palette[3 * 32 + 1] = 51, palette[3 * 32 + 2] = 51;
  palette[3 * 33] = 63, palette[3 * 33 + 1] = 63, palette[3 * 33 + 2] = 51;
  return palette;
}();

// The lines and the clears, by frame; an empty text is a ClearScreen.
constexpr CreditEvent kCreditEventTable[] = {
    {1, 10, 95, "WE IN ZAQ WANT TO THANK THE FOLLOWING"},
    {1, 16, 105, "PERSONS FOR THEIR HELP WITH VARIOUS"},
    {1, 20, 115, "THINGS IN THIS DEMO, LISTED IN NO  "},
    {1, 20, 125, "SPECIFIC ORDER: "},
    {100, 0, 0, ""},
    {150, 66, 25, "GRUNDEL OF MOSSVEKT:"},
    {150, 10, 35, "FOR SOME HELP ON THE SOUND SYSTEM"},
    {185, 65, 65, "FLINTAK OF SKROVALDE:"},
    {185, 10, 75, "FOR NICE COMPANY AT SKUMRING 1995"},
    {210, 10, 95, "THE MAKERS OF THE MIDAS SOUND SYSTEM:"},
    {210, 10, 105, "FOR RELEASING THEIR SOURCE CODE"},
    {270, 0, 0, ""},
    {290, 10, 10, "GREETINGS GOES TO:"},
    {290, 10, 20, "KVELDRIM - TALLOWSKEPP - PLUMMETRONIK"},
    {320, 0, 0, ""},
    {340, 10, 90, "SEE YOU ALL AT SKUMRING 1996!"},
};
const std::span<const CreditEvent> kCreditEvents = kCreditEventTable;

namespace {

// The frame counter stops when it reaches this value: frames 1 to 499 are run.
constexpr int kCreditsEndFrame = 500;

// A screen position of the star field.
struct StarPoint {
  int column;
  int row;
};

// Centre + Round(product / 200), rounded half away from zero.
int Project(int centre, int32_t product) { return centre + int(std::lround(product / 200.0)); }

// Where the star was drawn as the erase computes it: the products x*z and y*z keep only
// their low 16 bits, so far-out stars erase somewhere else than where they were drawn.
StarPoint ErasePosition(const CreditStar& star) {
  const int16_t p = int16_t(star.x * star.z);
  const int16_t q = int16_t(star.y * star.z);
  return {Project(160, p), Project(100, q)};
}

// Where the star goes this frame, with the products exact in 32 bits.
StarPoint NewPosition(const CreditStar& star, uint16_t speed) {
  const int32_t zNext = int32_t(star.z) + int32_t(speed);
  return {Project(160, int32_t(star.x) * zNext), Project(100, int32_t(star.y) * zNext)};
}

// Strictly inside the screen: column 0 and row 0 count as outside.
bool InsideScreen(StarPoint point) {
  return point.column > 0 && point.column < kScreenWidth && point.row > 0 && point.row < kScreenHeight;
}

// The byte offset in the 64 KB video window, wrapping as a 16-bit address does.
uint16_t VideoOffset(int column, int row) { return uint16_t(kScreenWidth * row + column); }

}  // namespace

void ResetStar(int i) {
  CreditStar& star = creditStars[i];
  const StarPoint erase = ErasePosition(star);
  if (InsideScreen(erase)) PokeVideo(VideoOffset(erase.column, erase.row), 0);
  star.x = int16_t(Random(100) - 50);
  star.y = int16_t(Random(100) - 50);
  star.z = int16_t(Random(100) + 200);
}

void StepStars() {
  for (int i = 0; i < kCreditStarCount; ++i) {
    CreditStar& star = creditStars[i];
    const StarPoint erase = ErasePosition(star);
    const uint16_t offset = VideoOffset(erase.column, erase.row);
    // Text (colours above 31) is never erased here.
    if (offset < kScreenBytes && PeekVideo(offset) <= 31) PokeVideo(offset, 0);

    const StarPoint next = NewPosition(star, creditSpeeds[i]);
    if (InsideScreen(next)) {
      const uint8_t colour = uint8_t(std::min(star.z / 150 + 6, 31));
      const uint16_t at = VideoOffset(next.column, next.row);
      // Stars never cover text or another star.
      if (PeekVideo(at) == 0) PokeVideo(at, colour);
    } else {
      ResetStar(i);
    }

    star.z = int16_t(star.z + creditSpeeds[i]);
    if (star.z > 20000) ResetStar(i);
    // Stars near the axes fly fastest, and every star speeds up as it comes closer.
    creditSpeeds[i] = uint16_t((5 - std::abs(star.x * star.y) / 500) * (star.z / 150));
  }
}

void DrawCreditLine(int16_t x, int16_t y, std::string_view text, uint8_t colour) {
  WaitForRetrace();
  StepStars();
  for (size_t j = 1; j <= text.size(); ++j) {
    const uint8_t* glyph = creditFont + 8 * uint8_t(text[j - 1]);
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        if ((glyph[r] >> (7 - c)) & 1) PokeVideo(VideoOffset(x + 8 * int(j) + c, y + r), colour);
      }
    }
  }
}

void CreditsScene() {
  // Straight through the BIOS: the mode that the graphics kit remembers stays as it was.
  BiosSetVideoMode(0x13);
  Randomize();
  for (int i = 0; i < kCreditStarCount; ++i) {
    creditStars[i].x = int16_t(Random(100) - 50);
    creditStars[i].y = int16_t(Random(100) - 50);
    creditStars[i].z = int16_t(Random(900) + 200);
    creditSpeeds[i] = 0;
  }
  for (int i = 0; i < 256; ++i) {
    OutPortB(kDacWriteIndex, uint8_t(i));
    OutPortB(kDacData, CreditsPalette[3 * i]);
    OutPortB(kDacData, CreditsPalette[3 * i + 1]);
    OutPortB(kDacData, CreditsPalette[3 * i + 2]);
  }
  creditFont = BiosGetFontAddress(0x01);

  int t = 1;
  size_t next = 0;
  do {
    for (; next < kCreditEvents.size() && kCreditEvents[next].frame == t; ++next) {
      const CreditEvent& event = kCreditEvents[next];
      if (event.text.empty()) {
        ClearScreen();
      } else {
        DrawCreditLine(event.x, event.y, event.text, kCreditTextColour);
      }
    }
    ++t;
    WaitForRetrace();
    StepStars();
  } while (t != kCreditsEndFrame);
  ClrScr();
}
