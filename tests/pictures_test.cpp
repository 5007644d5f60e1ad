// The nine embedded pictures: their PCX format byte for byte, an exact decode, the colour
// entries each may use, and where each part of each picture lies; and the program's icon.
#include "assets/pictures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "machine/palette.h"
#include "runtime/bios.h"
#include "assets/window_icon.h"
#include "scenes/effects/random_dot_logo.h"
#include "tools/picturegen/icon.h"
#include "tools/picturegen/pcx.h"
#include "tools/picturegen/pictures.h"

namespace {

constexpr int kW = 320, kH = 200;

// A picture as our own decoder reads it, with every fault it found.
struct Decoded {
  std::vector<uint8_t> pixels;
  std::array<uint8_t, 768> palette{};
  std::vector<std::string> faults;
  uint8_t At(int x, int y) const { return pixels[y * kW + x]; }
};

// Decodes 200 rows of 320 bytes of run-length data from byte 128, noting a run that crosses
// the end of a row, data that runs into the palette marker or stops short of it.
Decoded DecodePcx(const uint8_t* data, size_t length) {
  Decoded d;
  if (length < 128 + 769) {
    d.faults.push_back("too short");
    return d;
  }
  const size_t end = length - 769;
  size_t pos = 128;
  for (int y = 0; y < kH; ++y) {
    int x = 0;
    while (x < kW) {
      if (pos >= end) {
        d.faults.push_back("data runs into the palette at row " + std::to_string(y));
        return d;
      }
      int count = 1;
      uint8_t value = data[pos++];
      if (value >= 0xC0) {
        count = value & 0x3F;
        if (pos >= end) {
          d.faults.push_back("run without its value at row " + std::to_string(y));
          return d;
        }
        value = data[pos++];
        if (count == 0) d.faults.push_back("empty run at row " + std::to_string(y));
      }
      if (x + count > kW) {
        d.faults.push_back("run crosses the end of row " + std::to_string(y));
        count = kW - x;
      }
      d.pixels.insert(d.pixels.end(), count, value);
      x += count;
    }
  }
  if (pos != end) d.faults.push_back(std::to_string(end - pos) + " bytes left before the marker");
  if (data[end] != 12) d.faults.push_back("no palette marker");
  std::copy(data + length - 768, data + length, d.palette.begin());
  return d;
}

uint32_t Rgb(const std::array<uint8_t, 768>& palette, int i) {
  return uint32_t(palette[3 * i] << 16 | palette[3 * i + 1] << 8 | palette[3 * i + 2]);
}

// The picture's draw procedure, by name.
Image (*DrawOf(const std::string& name))() {
  static const std::pair<const char*, Image (*)()> kDraw[] = {
      {"CaptionSheet", DrawCaptionSheet},   {"PortraitPicture", DrawPortraitPicture},
      {"SeatedPicture", DrawSeatedPicture}, {"CostumePicture", DrawCostumePicture},
      {"StagePicture", DrawStagePicture},   {"CloseUpPicture", DrawCloseUpPicture},
      {"LogoSheet", DrawLogoSheet},         {"StampPicture", DrawStampPicture},
      {"DiskPicture", DrawDiskPicture}};
  for (const auto& [n, draw] : kDraw)
    if (name == n) return draw;
  return nullptr;
}

const EmbeddedPicture& Named(const std::string& name) {
  for (const EmbeddedPicture* p : kEmbeddedPictures)
    if (name == p->name) return *p;
  ADD_FAILURE() << "no picture " << name;
  return *kEmbeddedPictures[0];
}

Decoded DecodeNamed(const std::string& name) {
  const EmbeddedPicture& p = Named(name);
  return DecodePcx(p.data, p.length);
}

// A photograph still standing in as a black picture (until its drawing lands).
bool IsStandIn(const Decoded& d) {
  return std::all_of(d.pixels.begin(), d.pixels.end(), [](uint8_t v) { return v == 0; });
}

class EachPicture : public ::testing::TestWithParam<int> {
 protected:
  const EmbeddedPicture& picture() const { return *kEmbeddedPictures[GetParam()]; }
};

TEST_P(EachPicture, HeaderIsTheSharedOneWithTheFirstSixteenColours) {
  const EmbeddedPicture& p = picture();
  ASSERT_GT(p.length, 128u + 769u);
  const uint8_t kFixed[16] = {10, 5, 1, 8, 0, 0, 0, 0, 319 & 255, 319 >> 8, 199, 0, 320 & 255, 320 >> 8, 200, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p.data[i], kFixed[i]) << p.name << " byte " << i;
  const uint8_t* palette = p.data + p.length - 768;
  for (int i = 0; i < 48; ++i) EXPECT_EQ(p.data[16 + i], palette[i]) << p.name << " byte " << 16 + i;
  EXPECT_EQ(p.data[64], 0) << p.name << " reserved";
  EXPECT_EQ(p.data[65], 1) << p.name << " colour planes";
  EXPECT_EQ(p.data[66] | p.data[67] << 8, 320) << p.name << " bytes per line";
  EXPECT_EQ(p.data[68] | p.data[69] << 8, 0) << p.name << " palette information";
  for (int i = 70; i < 128; ++i) EXPECT_EQ(p.data[i], 0) << p.name << " filler byte " << i;
}

TEST_P(EachPicture, DecodesExactlyToOneScreenWithTheMarkerAndPaletteAfter) {
  const EmbeddedPicture& p = picture();
  const Decoded d = DecodePcx(p.data, p.length);
  EXPECT_TRUE(d.faults.empty()) << p.name << ": " << (d.faults.empty() ? "" : d.faults[0]);
  EXPECT_EQ(d.pixels.size(), size_t(kW * kH)) << p.name;
  EXPECT_EQ(p.data[p.length - 769], 12) << p.name;
  EXPECT_EQ(Rgb(d.palette, 0), 0u) << p.name << " entry 0 is black";
}

TEST_P(EachPicture, EmbeddedBytesAreTheGeneratorsAndTheGeneratorRepeatsItself) {
  const EmbeddedPicture& p = picture();
  auto draw = DrawOf(p.name);
  ASSERT_NE(draw, nullptr) << p.name;
  const std::vector<uint8_t> first = EncodePcx(draw());
  const std::vector<uint8_t> again = EncodePcx(draw());
  EXPECT_EQ(first, again) << p.name;
  EXPECT_TRUE(std::equal(first.begin(), first.end(), p.data, p.data + p.length)) << p.name;
}

INSTANTIATE_TEST_SUITE_P(Pictures, EachPicture, ::testing::Range(0, 9), [](const ::testing::TestParamInfo<int>& test) {
  return std::string(kEmbeddedPictures[test.param]->name);
});

TEST(PcxWriter, RunsStopAtRowEndsAndHighValuesAreAlwaysCoded) {
  Image image;
  // A row of one colour throughout, a row of alternating high values, and the next row
  // continuing the same colour as the end of the one before.
  for (int x = 0; x < kW; ++x) {
    image.At(x, 0) = 200;
    image.At(x, 1) = x % 2 ? 0xC0 : 0xFF;
    image.At(x, 2) = 7;
    image.At(x, 3) = 7;
  }
  image.SetEntry(255, 1, 2, 3);
  const std::vector<uint8_t> bytes = EncodePcx(image);
  const Decoded d = DecodePcx(bytes.data(), bytes.size());
  EXPECT_TRUE(d.faults.empty()) << (d.faults.empty() ? "" : d.faults[0]);
  EXPECT_EQ(d.pixels, image.pixels);
  EXPECT_EQ(Rgb(d.palette, 255), 0x010203u);
  // Row 0 is five full runs of 63 and one of 5: 12 bytes; row 1 codes each byte as a run of 1.
  EXPECT_EQ(bytes[128], 0xC0 | 63);
  EXPECT_EQ(bytes[128 + 10], 0xC0 | 5);
  EXPECT_EQ(bytes[128 + 12], 0xC1);
  EXPECT_EQ(bytes[128 + 13], 0xFF);
}

// --- Colours -----------------------------------------------------------------------------

// Every entry a picture's pixels use, or in a rectangle of it.
std::set<int> EntriesUsed(const Decoded& d, int x0 = 0, int y0 = 0, int x1 = kW - 1, int y1 = kH - 1) {
  std::set<int> used;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) used.insert(d.At(x, y));
  return used;
}

bool AllIn(const std::set<int>& used, const std::function<bool(int)>& allowed, std::string* bad) {
  for (int e : used)
    if (!allowed(e)) {
      *bad = std::to_string(e);
      return false;
    }
  return true;
}

bool StoneGrey(int e) { return e == 8 || (e >= 24 && e <= 47); }

TEST(PictureColours, EachPictureUsesOnlyItsEntries) {
  struct Rule {
    const char* picture;
    std::function<bool(int)> allowed;
  };
  const Rule kRules[] = {
      {"CaptionSheet", [](int e) { return e == 0 || e == 15 || e == 16; }},
      {"PortraitPicture", [](int e) { return e <= 197; }},
      {"LogoSheet", [](int e) { return e == 0 || e == 1 || e == 4 || StoneGrey(e); }},
      {"StampPicture", [](int e) { return e == 0 || e == 55 || StoneGrey(e); }},
      {"DiskPicture", [](int e) { return e == 0 || e == 1 || e == 2 || e == 3 || e == 15; }},
  };
  for (const Rule& rule : kRules) {
    std::string bad;
    EXPECT_TRUE(AllIn(EntriesUsed(DecodeNamed(rule.picture)), rule.allowed, &bad))
        << rule.picture << " uses entry " << bad;
  }
}

TEST(PictureColours, WhatTheScenesFadeCoversEveryVisibleColour) {
  // The caption fades set entries 10..90; the stamped stone fades 0..64; the closing scene
  // sets 1..200 and leaves 0 black, which only one pixel uses.
  std::string bad;
  const Decoded caption = DecodeNamed("CaptionSheet");
  EXPECT_TRUE(AllIn(
      EntriesUsed(caption), [](int e) { return e == 0 || (e >= 10 && e <= 90); }, &bad))
      << "CaptionSheet uses " << bad;
  EXPECT_TRUE(AllIn(
      EntriesUsed(DecodeNamed("StampPicture")), [](int e) { return e <= 64; }, &bad))
      << "StampPicture uses " << bad;
  const Decoded disk = DecodeNamed("DiskPicture");
  EXPECT_TRUE(AllIn(
      EntriesUsed(disk), [](int e) { return e <= 200; }, &bad))
      << "DiskPicture uses " << bad;
  EXPECT_EQ(std::count(disk.pixels.begin(), disk.pixels.end(), 0), 1) << "DiskPicture's pixels of 0";
  // LogoBuildUp sets 10..100 from the sheet and relies on the default palette for 0, 1, 4, 8.
  const Decoded sheet = DecodeNamed("LogoSheet");
  auto grabbed = [](int e) { return e == 0 || e == 1 || e == 4 || e == 8 || (e >= 10 && e <= 100); };
  EXPECT_TRUE(AllIn(EntriesUsed(sheet, 5, 55, 150, 148), grabbed, &bad)) << "logo rectangle uses " << bad;
  EXPECT_TRUE(AllIn(EntriesUsed(sheet, 160, 0, 319, 125), grabbed, &bad)) << "stone rectangle uses " << bad;
}

TEST(PictureColours, PalettesHoldTheStatedColours) {
  struct Entry {
    const char* picture;
    int index;
    uint32_t rgb;
  };
  const Entry kEntries[] = {
      {"CaptionSheet", 15, 0xFFFFFF},
      {"CaptionSheet", 16, 0xEFEFEF},
      // The sheet's blue, red and darkest grey are the VGA defaults (0,0,42), (42,0,0), (21,21,21).
      {"LogoSheet", 1, 0x0000AA},
      {"LogoSheet", 4, 0xAA0000},
      {"LogoSheet", 8, 0x555555},
      {"StampPicture", 8, 0x555555},
      {"StampPicture", 55, 0xFF0000},
      {"DiskPicture", 1, 0x000000},
      {"DiskPicture", 2, 0x6F6FBF},
      {"DiskPicture", 3, 0xAFAFAF},
      {"DiskPicture", 15, 0xFFFFFF},
  };
  for (const Entry& e : kEntries)
    EXPECT_EQ(Rgb(DecodeNamed(e.picture).palette, e.index), e.rgb) << e.picture << " entry " << e.index;

  const Decoded sheet = DecodeNamed("LogoSheet"), stamp = DecodeNamed("StampPicture");
  for (int i = 24; i <= 47; ++i) {
    EXPECT_EQ(Rgb(stamp.palette, i), Rgb(sheet.palette, i)) << "stone grey " << i;
    const int v = sheet.palette[3 * i];
    EXPECT_EQ(Rgb(sheet.palette, i), uint32_t(v << 16 | v << 8 | v)) << "entry " << i << " is grey";
  }
  const Decoded seated = DecodeNamed("SeatedPicture");
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(Rgb(seated.palette, i), uint32_t(i << 16 | i << 8 | i)) << "SeatedPicture entry " << i;
  for (const char* grey : {"PortraitPicture", "CostumePicture", "StagePicture", "CloseUpPicture"}) {
    const Decoded d = DecodeNamed(grey);
    for (int i = 0; i < 256; ++i) {
      const uint32_t c = Rgb(d.palette, i), v = c & 0xFF;
      EXPECT_EQ(c, v << 16 | v << 8 | v) << grey << " entry " << i << " is grey";
    }
  }
}

TEST(PictureColours, DiskPictureIsOnWhite) {
  const Decoded disk = DecodeNamed("DiskPicture");
  const auto white = std::count(disk.pixels.begin(), disk.pixels.end(), 15);
  EXPECT_GT(white, kW * kH * 6 / 10);
  for (int e : {1, 2, 3}) EXPECT_GT(std::count(disk.pixels.begin(), disk.pixels.end(), e), 200) << e;
}

// --- Placement ---------------------------------------------------------------------------

// One part of a picture: the pixels of its ink, the rectangle they lie in, and whether the
// rectangle's rows and columns are its exact extent. A picture's ink outside all its parts
// is a fault.
struct Part {
  const char* picture;
  const char* what;
  int x0, y0, x1, y1;
  bool exactRows, exactCols;
};

bool Ink(const std::string& picture, int e) {
  if (picture == "DiskPicture") return e != 15;
  return e != 0;
}

// Which ink of a picture belongs to which part: the stamp's red apart from the stone.
bool InkOfPart(const std::string& picture, const std::string& what, int e) {
  if (!Ink(picture, e)) return false;
  if (picture == "StampPicture") return (what == std::string("stamp")) == (e == 55);
  if (picture == "LogoSheet" && what == std::string("logo")) return e == 1 || e == 4;
  return true;
}

const Part kParts[] = {
    {"CaptionSheet", "letter A", 0, 4, kW - 1, 17, true, false},
    {"CaptionSheet", "group name", 7, 29, 310, 42, true, true},
    {"CaptionSheet", "PRODUCTION", 0, 48, kW - 1, 54, true, false},
    {"CaptionSheet", "title", 21, 65, 300, 78, true, true},
    {"CaptionSheet", "RELEASED", 0, 81, kW - 1, 94, true, false},
    {"CaptionSheet", "AT", 0, 97, kW - 1, 110, true, false},
    {"CaptionSheet", "event", 0, 113, kW - 1, 126, true, false},
    {"CaptionSheet", "year", 0, 130, kW - 1, 143, true, false},
    {"CaptionSheet", "authors", 0, 153, kW - 1, 159, true, false},
    {"CaptionSheet", "PRESENTS", 0, 166, kW - 1, 179, true, false},
    {"PortraitPicture", "face", 67, 0, 272, 199, false, false},
    {"SeatedPicture", "photograph", 5, 1, 199, 158, false, false},
    {"SeatedPicture", "CODING BY", 0, 162, kW - 1, 168, true, false},
    {"SeatedPicture", "programmer", 0, 171, kW - 1, 177, true, false},
    {"SeatedPicture", "joke caption", 25, 182, 208, 198, true, true},
    {"CostumePicture", "photograph", 75, 2, 212, 125, false, false},
    {"CostumePicture", "ENTERTAINMENT BY", 27, 128, 268, 134, true, true},
    {"CostumePicture", "name", 73, 142, 226, 148, true, true},
    {"CostumePicture", "NOT INVOLVED", 55, 152, 245, 158, true, true},
    {"StagePicture", "photograph", 52, 3, 277, 174, false, false},
    {"StagePicture", "roles", 2, 40, 45, 80, true, true},
    {"StagePicture", "names", 51, 177, 269, 183, true, true},
    {"StagePicture", "SAMPLES", 17, 191, 70, 197, true, true},
    {"CloseUpPicture", "face", 16, 89, 155, 174, false, false},
    {"CloseUpPicture", "name", 10, 178, 161, 184, true, true},
    {"LogoSheet", "upper bar", 4, 3, 155, 26, true, true},
    {"LogoSheet", "lower bar", 4, 30, 155, 53, true, true},
    {"LogoSheet", "logo", 11, 61, 150, 145, false, false},
    {"LogoSheet", "gravestone", 170, 1, 302, 117, true, true},
    {"StampPicture", "stone", 23, 9, 155, 133, true, true},
    {"StampPicture", "stamp", 1, 2, 168, 134, false, false},
    {"DiskPicture", "hand and disk", 0, 0, kW - 1, kH - 1, false, false},
};

TEST(PicturePlacement, EveryPartLiesInItsRowsAndColumns) {
  std::set<std::string> notDrawn;
  for (const Part& part : kParts) {
    const Decoded d = DecodeNamed(part.picture);
    if (IsStandIn(d)) {
      notDrawn.insert(part.picture);
      continue;
    }
    // The part's ink near its rectangle (a row or column either side, not reaching the next).
    int minX = kW, minY = kH, maxX = -1, maxY = -1;
    for (int y = std::max(part.y0 - 1, 0); y <= std::min(part.y1 + 1, kH - 1); ++y)
      for (int x = std::max(part.x0 - 1, 0); x <= std::min(part.x1 + 1, kW - 1); ++x)
        if (InkOfPart(part.picture, part.what, d.At(x, y))) {
          minX = std::min(minX, x), maxX = std::max(maxX, x);
          minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    const std::string label = std::string(part.picture) + " " + part.what;
    ASSERT_GE(maxX, 0) << label << " has no ink";
    EXPECT_GE(minX, part.x0) << label;
    EXPECT_LE(maxX, part.x1) << label;
    EXPECT_GE(minY, part.y0) << label;
    EXPECT_LE(maxY, part.y1) << label;
    if (part.exactRows) {
      EXPECT_EQ(minY, part.y0) << label;
      EXPECT_EQ(maxY, part.y1) << label;
    }
    if (part.exactCols) {
      EXPECT_EQ(minX, part.x0) << label;
      EXPECT_EQ(maxX, part.x1) << label;
    }
  }
  if (!notDrawn.empty()) GTEST_SKIP() << notDrawn.size() << " photographs are still black stand-ins";
}

TEST(PicturePlacement, NoInkOutsideTheParts) {
  for (const EmbeddedPicture* p : kEmbeddedPictures) {
    const Decoded d = DecodePcx(p->data, p->length);
    int stray = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (!Ink(p->name, d.At(x, y))) continue;
        bool inside = false;
        for (const Part& part : kParts)
          inside |= p->name == std::string(part.picture) && x >= part.x0 && x <= part.x1 && y >= part.y0 &&
                    y <= part.y1;
        if (!inside && stray++ == 0) firstX = x, firstY = y;
      }
    EXPECT_EQ(stray, 0) << p->name << " has ink outside its parts, first at (" << firstX << ", " << firstY << ")";
  }
}

TEST(PicturePlacement, CaptionLinesAreCentredAndTwoReachJustOutsideTheirBands) {
  const Decoded d = DecodeNamed("CaptionSheet");
  // Each 14-row or 7-row line is centred on the sheet within a column or two.
  for (const Part& part : kParts) {
    if (part.picture != std::string("CaptionSheet")) continue;
    int minX = kW, maxX = -1;
    for (int y = part.y0; y <= part.y1; ++y)
      for (int x = 0; x < kW; ++x)
        if (d.At(x, y)) minX = std::min(minX, x), maxX = std::max(maxX, x);
    EXPECT_NEAR((minX + maxX) / 2.0, 159.5, 2.0) << part.what;
  }
  // The letter A loses its top row to the band 5..54; the group name its first three columns
  // to column 10.
  int aTop = 0, nameLeft = 0;
  for (int x = 0; x < kW; ++x) aTop += d.At(x, 4) != 0;
  for (int y = 29; y <= 42; ++y)
    for (int x = 7; x <= 9; ++x) nameLeft += d.At(x, y) != 0;
  EXPECT_GT(aTop, 0);
  EXPECT_GT(nameLeft, 0);
  // The title is in both whites; the names line is white, the PRESENTS line near white.
  const std::set<int> title = EntriesUsed(d, 21, 65, 300, 78);
  EXPECT_TRUE(title.count(15) && title.count(16));
  EXPECT_EQ(EntriesUsed(d, 0, 153, kW - 1, 159), (std::set<int>{0, 15}));
  EXPECT_EQ(EntriesUsed(d, 0, 166, kW - 1, 179), (std::set<int>{0, 16}));
  EXPECT_EQ(EntriesUsed(d, 0, 29, kW - 1, 42), (std::set<int>{0, 16}));
}

TEST(PicturePlacement, StageRolesStandOneBelowTheOtherCentredInTheirBox) {
  // The four role words fill columns 2..45 and rows 40..80 (the roles part above): each a
  // line of 7 rows, the widest spanning the box, each centred on its axis (column 23.5)
  // within half a column, and the rows between them shared out within one row.
  const Decoded d = DecodeNamed("StagePicture");
  struct Line {
    int top, bottom, left, right;
  };
  std::vector<Line> lines;
  for (int y = 40; y <= 80; ++y) {
    int left = kW, right = -1;
    for (int x = 2; x <= 45; ++x)
      if (d.At(x, y)) left = std::min(left, x), right = std::max(right, x);
    if (right < 0) continue;
    if (lines.empty() || lines.back().bottom != y - 1) lines.push_back({y, y, left, right});
    Line& line = lines.back();
    line.bottom = y, line.left = std::min(line.left, left), line.right = std::max(line.right, right);
  }
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.front().top, 40);
  EXPECT_EQ(lines.back().bottom, 80);
  int widestLeft = kW, widestRight = -1, narrowestGap = kH, widestGap = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    EXPECT_EQ(line.bottom - line.top + 1, 7) << "line " << i;
    EXPECT_LE(std::abs(line.left + line.right - 47), 1) << "line " << i << " is off the axis";
    if (line.right - line.left > widestRight - widestLeft) widestLeft = line.left, widestRight = line.right;
    if (i > 0) {
      narrowestGap = std::min(narrowestGap, line.top - lines[i - 1].bottom);
      widestGap = std::max(widestGap, line.top - lines[i - 1].bottom);
    }
  }
  EXPECT_EQ(widestLeft, 2);
  EXPECT_EQ(widestRight, 45);
  EXPECT_LE(widestGap - narrowestGap, 1);
}

// --- The icon ----------------------------------------------------------------------------

TEST(Icon, LettersAreTheRandomDotLogosInItsPaletteColours) {
  // The icon's Z, A and Q are the scene's rectangles, in the colours the scene's entries show.
  const Palette& palette = BiosDefaultPalette13();
  for (size_t i = 0; i < kLogoLetters.size(); ++i) {
    const LogoLetter& scene = kLogoLetters[i];
    const IconLetter& icon = IconLetters()[i];
    ASSERT_EQ(icon.rects.size(), scene.rects.size()) << "letter " << i;
    for (size_t r = 0; r < scene.rects.size(); ++r) {
      const LetterRect& a = scene.rects[r];
      const IconLetterRect& b = icon.rects[r];
      EXPECT_TRUE(a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom)
          << "letter " << i << " rectangle " << r;
    }
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(icon.rgb[c], Dac6To8(palette[scene.colour * 3 + c])) << "letter " << i << " component " << c;
  }
}

// Counts an icon's opaque pixels nearest to each letter's colour (within 40 per component).
std::array<int, 3> LetterPixels(const Icon& icon, int x0, int x1) {
  std::array<int, 3> count{};
  for (int y = 0; y < icon.size; ++y)
    for (int x = x0; x <= x1; ++x)
      for (size_t i = 0; i < 3; ++i) {
        const uint8_t* p = icon.At(x, y);
        const auto& rgb = IconLetters()[i].rgb;
        count[i] += p[3] == 255 && std::abs(p[0] - rgb[0]) <= 40 && std::abs(p[1] - rgb[1]) <= 40 &&
                    std::abs(p[2] - rgb[2]) <= 40;
      }
  return count;
}

TEST(Icon, EachSizeIsARoundedTileWithZAQFromLeftToRight) {
  for (int size : kIconSizes) {
    const Icon icon = DrawIcon(size);
    ASSERT_EQ(icon.rgba.size(), size_t(size) * size * 4) << size;
    // Corners cut round (their pixels less than a quarter covered), the tile opaque.
    for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
      EXPECT_LT(int(icon.At(x, y)[3]), 64) << size << " corner " << x << "," << y;
    for (int x = size / 8; x < size - size / 8; ++x) {
      EXPECT_EQ(int(icon.At(x, size / 2)[3]), 255) << size << " middle row at " << x;
      EXPECT_EQ(int(icon.At(x, size / 8)[3]), 255) << size << " upper row at " << x;
    }
    // The letters in their thirds: Z red at the left, A white in the middle, Q blue at the
    // right, each with a good share of its slot (4 x 10 sixteenths) and none of another's.
    const int unit = size / 16;
    const std::array<int, 3> slotLeft = {1 * unit, 6 * unit, 11 * unit};
    for (int i = 0; i < 3; ++i) {
      const std::array<int, 3> count = LetterPixels(icon, slotLeft[i], slotLeft[i] + 4 * unit - 1);
      for (int j = 0; j < 3; ++j) {
        if (j == i) EXPECT_GT(count[j], 4 * unit * 10 * unit / 4) << size << " letter " << i;
        else EXPECT_EQ(count[j], 0) << size << " letter " << j << " in slot " << i;
      }
    }
  }
}

TEST(Icon, SmallestSizeHasSharpLetters) {
  // At 16 x 16 every pixel of the letters' rows is wholly a letter's colour or the tile's.
  const Icon icon = DrawIcon(16);
  for (int y = 3; y < 13; ++y)
    for (int x = 1; x < 15; ++x) {
      const uint8_t* p = icon.At(x, y);
      bool pure = p[0] == 0 && p[1] == 0 && p[2] == 0;
      for (const IconLetter& letter : IconLetters())
        pure |= p[0] == letter.rgb[0] && p[1] == letter.rgb[1] && p[2] == letter.rgb[2];
      EXPECT_TRUE(pure) << x << "," << y;
    }
}

TEST(Icon, WrittenPngReadsBackAsTheSamePixels) {
  const Icon icon = DrawIcon(48);
  const std::string path = ::testing::TempDir() + "voranthe-icon-48.png";
  ASSERT_TRUE(WriteIconPng(icon, path));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  EXPECT_EQ(image.width, 48u);
  EXPECT_EQ(image.height, 48u);
  EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, PNG_FORMAT_FLAG_ALPHA);
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  EXPECT_EQ(pixels, icon.rgba);
  EXPECT_FALSE(WriteIconPng(icon, ::testing::TempDir() + "no-such-folder/icon.png"));
}

TEST(Icon, TheWindowsIconIsTheInstalledIconAtItsSize) {
  const Icon icon = DrawIcon(kWindowIconSize);
  const std::vector<uint8_t> embedded(kWindowIconRgba, kWindowIconRgba + sizeof kWindowIconRgba);
  EXPECT_EQ(embedded, icon.rgba);
}

}  // namespace
