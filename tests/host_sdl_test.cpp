// The window's own rules: the picture's place and scaling, the keys, the typed text.
#include <gtest/gtest.h>

#include <string>

#include "hosts/common/sharp_scale.h"
#include "hosts/headless/headless_host.h"
#include "hosts/sdl/pc_keys.h"
#include "machine/cp437.h"

namespace {

struct RectCase {
  int width, height;
  sharp::Rect expected;
};

TEST(WindowPicture, IsTheLargestCentred4By3Rectangle) {
  const RectCase cases[] = {
      {1280, 960, {0, 0, 1280, 960}},    // exactly 4:3
      {1280, 1024, {0, 32, 1280, 960}},  // taller: bars above and below
      {1920, 1080, {240, 0, 1440, 1080}},  // wider: bars left and right
      {800, 800, {0, 100, 800, 600}},
      {641, 480, {0, 0, 640, 480}},  // the odd column goes to the right bar
      {1, 1, {0, 0, 1, 0}},
      {0, 0, {0, 0, 0, 0}},
  };
  for (const RectCase& c : cases) {
    const sharp::Rect r = sharp::PictureRect(c.width, c.height);
    EXPECT_EQ(r.x, c.expected.x) << c.width << "x" << c.height;
    EXPECT_EQ(r.y, c.expected.y) << c.width << "x" << c.height;
    EXPECT_EQ(r.w, c.expected.w) << c.width << "x" << c.height;
    EXPECT_EQ(r.h, c.expected.h) << c.width << "x" << c.height;
  }
}

TEST(WindowPicture, StaysInsideAndKeeps4By3AtEverySize) {
  for (int width = 200; width <= 2000; width += 37)
    for (int height = 150; height <= 1500; height += 29) {
      const sharp::Rect r = sharp::PictureRect(width, height);
      ASSERT_GE(r.x, 0);
      ASSERT_GE(r.y, 0);
      ASSERT_LE(r.x + r.w, width);
      ASSERT_LE(r.y + r.h, height);
      ASSERT_TRUE(r.w == width || r.h == height) << width << "x" << height;
      ASSERT_LE(std::abs(r.w * 3 - r.h * 4), 4) << width << "x" << height;
    }
}

struct FactorCase {
  int source, target, limit, expected;
};

TEST(SharpScaling, BlowsUpByTheSmallestWholeFactorThatReachesThePicture) {
  const FactorCase cases[] = {
      {320, 960, 16384, 3},    // exact
      {320, 961, 16384, 4},    // one pixel more needs the next factor
      {400, 720, 16384, 2},    // 400 lines in a 720-pixel picture
      {720, 1280, 16384, 2},
      {320, 320, 16384, 1},
      {320, 100, 16384, 1},    // a picture smaller than the raster: no blow-up
      {720, 10000, 8192, 11},  // held under the renderer's largest texture
      {0, 100, 16384, 1},
  };
  for (const FactorCase& c : cases)
    EXPECT_EQ(sharp::Factor(c.source, c.target, c.limit), c.expected)
        << c.source << " -> " << c.target;
}

// The SDL scancode (USB usage) of the US-layout key that types each character.
struct UsKey {
  char character;
  int usage;
};

TEST(WindowKeys, ScanCodesAgreeWithTheKeysTheRecorderTypes) {
  std::vector<UsKey> keys;
  for (int i = 0; i < 26; ++i) keys.push_back({char('a' + i), 4 + i});
  for (int i = 0; i < 9; ++i) keys.push_back({char('1' + i), 30 + i});
  const UsKey others[] = {{'0', 39}, {' ', 44},  {'-', 45}, {'=', 46}, {'[', 47}, {']', 48},
                          {'\\', 49}, {';', 51}, {'\'', 52}, {'`', 53}, {',', 54}, {'.', 55},
                          {'/', 56},  {13, 40},  {27, 41},  {8, 42},   {9, 43}};
  keys.insert(keys.end(), std::begin(others), std::end(others));
  for (const UsKey& key : keys)
    EXPECT_EQ(pc_keys::PcScanCode(key.usage), ScanCodeForCharacter(uint8_t(key.character)))
        << "character " << int(key.character);
}

struct ScanCase {
  int usage;
  uint8_t scan;
  bool withoutCharacter;
};

TEST(WindowKeys, FunctionAndCursorKeysGiveTheirBiosScanCodes) {
  const ScanCase cases[] = {
      {58, 0x3B, true},  {67, 0x44, true},  {68, 0x85, true},  {69, 0x86, true},  // F1 F10 F11 F12
      {73, 0x52, true},  {74, 0x47, true},  {75, 0x49, true},                     // Ins Home PgUp
      {76, 0x53, true},  {77, 0x4F, true},  {78, 0x51, true},                     // Del End PgDn
      {79, 0x4D, true},  {80, 0x4B, true},  {81, 0x50, true},  {82, 0x48, true},  // arrows
      {89, 0x4F, false}, {98, 0x52, false}, {88, 0x1C, false},  // keypad 1, 0, Enter
      {4, 0x1E, false},  {35, 0x07, false}, {72, 0x00, false},  // A, 6, Pause
      {500, 0x00, false}, {-1, 0x00, false},
  };
  for (const ScanCase& c : cases) {
    EXPECT_EQ(pc_keys::PcScanCode(c.usage), c.scan) << "usage " << c.usage;
    EXPECT_EQ(pc_keys::IsKeyWithoutCharacter(c.usage), c.withoutCharacter) << "usage " << c.usage;
  }
}

TEST(WindowText, TypedCharactersBecomeCodePage437) {
  const struct {
    char32_t c;
    bool typable;
    uint8_t code;
  } cases[] = {
      {U'6', true, '6'},       {U'~', true, '~'},       {U'\u00E9', true, 0x82},  // é
      {U'\u00FF', true, 0x98}, {U'\u00A3', true, 0x9C}, {U'\u00A0', true, 0xFF},  // ÿ £ nbsp
      {U'\u03B1', true, 0xE0}, {U'\u20AC', false, 0},   {char32_t(7), false, 0},    // α € bell
      {U'\u263A', false, 0},   {char32_t(0x7F), false, 0},   // the screen's symbols are not typed
  };
  for (const auto& c : cases) {
    uint8_t code = 0;
    EXPECT_EQ(Cp437FromUnicode(c.c, code), c.typable) << std::hex << uint32_t(c.c);
    if (c.typable) {
      EXPECT_EQ(code, c.code) << std::hex << uint32_t(c.c);
    }
  }
  for (int code = 0x80; code < 0x100; ++code) {
    uint8_t back = 0;
    ASSERT_TRUE(Cp437FromUnicode(kCp437ToUnicode[code], back)) << code;
    EXPECT_EQ(back, code);
  }
}

TEST(WindowText, DecodesUtf8AndSkipsMalformedBytes) {
  const struct {
    std::string text;
    std::vector<char32_t> expected;
  } cases[] = {
      {"6", {U'6'}},
      {"\xC3\xA9", {U'\u00E9'}},
      {"\xE2\x82\xAC", {U'\u20AC'}},
      {"\xF0\x9F\x98\x80", {U'\U0001F600'}},
      {"\xFF" "6", {U'6'}},        // a byte that starts nothing
      {"\xC3" "6", {U'6'}},        // a sequence cut short
      {"a\xE2\x82", {U'a'}},       // cut short at the end
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(pc_keys::DecodeUtf8(c.text.c_str()), c.expected) << c.text;
}

}  // namespace
