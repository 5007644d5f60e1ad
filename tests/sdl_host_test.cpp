// The window's own rules: the picture's place and scaling, the keys, the typed text, the
// frames on their way to the window.
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "machine/cp437.h"
#include "hosts/common/keyscript.h"
#include "hosts/common/sharp_scale.h"
#include "hosts/sdl/frame_slot.h"
#include "hosts/sdl/pc_keys.h"
#include "hosts/sdl/sdl_keyboard.h"
#include "hosts/sdl/window_limits.h"

namespace {

struct RectCase {
  int width, height;
  sharp::Rect expected;
};

TEST(WindowPicture, IsTheLargestCentred4By3Rectangle) {
  const RectCase cases[] = {
      {1280, 960, {0, 0, 1280, 960}},      // exactly 4:3
      {1280, 1024, {0, 32, 1280, 960}},    // taller: bars above and below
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

TEST(WindowSize, AFirstSizeLargerThanTheDesktopIsShrunkInShapeToItsUsableArea) {
  struct Case {
    int width, height, usableWidth, usableHeight;
    int fittedWidth, fittedHeight;
  };
  const Case cases[] = {
      {3000, 2000, 1280, 1024, 1280, 853},     // wider than the desktop: its width
      {2000, 3000, 1280, 1024, 682, 1024},     // taller: its height
      {1280, 1024, 1280, 1024, 1280, 1024},    // exactly the usable area: kept
      {640, 480, 1280, 1024, 640, 480},        // fits: kept
      {1300, 400, 1280, 1024, 1280, 393},      // only too wide
      {16384, 320, 1280, 1024, 1280, 240},     // not below the smallest window
      {3000, 2000, 0, 0, 3000, 2000},          // no usable area known: kept
      {16384, 16384, 1920, 1040, 1040, 1040},  // a desktop less its panel
  };
  for (const Case& c : cases) {
    int width = c.width, height = c.height;
    FitToUsableArea(width, height, c.usableWidth, c.usableHeight);
    EXPECT_EQ(width, c.fittedWidth) << c.width << "x" << c.height << " on " << c.usableWidth << "x" << c.usableHeight;
    EXPECT_EQ(height, c.fittedHeight) << c.width << "x" << c.height << " on " << c.usableWidth << "x" << c.usableHeight;
  }
}

TEST(SharpScaling, BlowsUpByTheSmallestWholeFactorThatReachesThePicture) {
  const FactorCase cases[] = {
      {320, 960, 16384, 3},  // exact
      {320, 961, 16384, 4},  // one pixel more needs the next factor
      {400, 720, 16384, 2},  // 400 lines in a 720-pixel picture
      {720, 1280, 16384, 2},  {320, 320, 16384, 1},
      {320, 100, 16384, 1},    // a picture smaller than the raster: no blow-up
      {720, 10000, 8192, 11},  // held under the renderer's largest texture
      {0, 100, 16384, 1},
  };
  for (const FactorCase& c : cases)
    EXPECT_EQ(sharp::Factor(c.source, c.target, c.limit), c.expected) << c.source << " -> " << c.target;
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
  const UsKey others[] = {{'0', 39},  {' ', 44}, {'-', 45},  {'=', 46}, {'[', 47}, {']', 48},
                          {'\\', 49}, {';', 51}, {'\'', 52}, {'`', 53}, {',', 54}, {'.', 55},
                          {'/', 56},  {13, 40},  {27, 41},   {8, 42},   {9, 43}};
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
      {58, 0x3B, true},   {67, 0x44, true},  {68, 0x85, true},  {69, 0x86, true},  // F1 F10 F11 F12
      {73, 0x52, true},   {74, 0x47, true},  {75, 0x49, true},                     // Ins Home PgUp
      {76, 0x53, true},   {77, 0x4F, true},  {78, 0x51, true},                     // Del End PgDn
      {79, 0x4D, true},   {80, 0x4B, true},  {81, 0x50, true},  {82, 0x48, true},  // arrows
      {89, 0x4F, false},  {98, 0x52, false}, {88, 0x1C, false},                    // keypad 1, 0, Enter
      {4, 0x1E, false},   {35, 0x07, false}, {72, 0x00, false},                    // A, 6, Pause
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
      {U'6', true, '6'},       {U'~', true, '~'},          {U'\u00E9', true, 0x82},  // é
      {U'\u00FF', true, 0x98}, {U'\u00A3', true, 0x9C},    {U'\u00A0', true, 0xFF},  // ÿ £ nbsp
      {U'\u03B1', true, 0xE0}, {U'\u20AC', false, 0},      {char32_t(7), false, 0},  // α € bell
      {U'\u263A', false, 0},   {char32_t(0x7F), false, 0},  // the screen's symbols are not typed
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
      {"\xFF"
       "6",
       {U'6'}},  // a byte that starts nothing
      {"\xC3"
       "6",
       {U'6'}},               // a sequence cut short
      {"a\xE2\x82", {U'a'}},  // cut short at the end
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(pc_keys::DecodeUtf8(c.text.c_str()), c.expected) << c.text;
}

// A key press as SDL reports it.
SDL_KeyboardEvent Press(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NONE, bool repeat = false) {
  SDL_KeyboardEvent event{};
  event.type = SDL_KEYDOWN;
  event.state = SDL_PRESSED;
  event.repeat = repeat ? 1 : 0;
  event.keysym.scancode = scancode;
  event.keysym.sym = sym;
  event.keysym.mod = mod;
  return event;
}

TEST(WindowKeys, EachPressIsAPcKeyTextOrOneOfTheWindowsOwnActions) {
  const struct {
    const char* what;
    SDL_KeyboardEvent event;
    bool scenesRunning;
    KeyAction action;
    KeyPress key;  // for kPcKey
  } cases[] = {
      {"Escape on the setup screen", Press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), false, KeyAction::kPcKey, {27, 0x01}},
      {"Escape once the scenes run", Press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), true, KeyAction::kQuit, {}},
      {"Escape held", Press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, true), true, KeyAction::kNone, {}},
      {"F12 on the setup screen", Press(SDL_SCANCODE_F12, SDLK_F12), false, KeyAction::kPcKey, {0, 0x86}},
      {"F12 once the scenes run", Press(SDL_SCANCODE_F12, SDLK_F12), true, KeyAction::kScreenshot, {}},
      {"Shift+F12 once the scenes run",
       Press(SDL_SCANCODE_F12, SDLK_F12, KMOD_RSHIFT),
       true,
       KeyAction::kScreenshotAsSeen,
       {}},
      {"Shift+F12 on the setup screen",
       Press(SDL_SCANCODE_F12, SDLK_F12, KMOD_LSHIFT),
       false,
       KeyAction::kPcKey,
       {0, 0x86}},
      {"Pause", Press(SDL_SCANCODE_PAUSE, SDLK_PAUSE), false, KeyAction::kTogglePause, {}},
      {"Pause held", Press(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, true), true, KeyAction::kNone, {}},
      {"Ctrl+Pause is Ctrl+Break",
       Press(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL),
       true,
       KeyAction::kPcKey,
       {0, 0, true}},
      {"Ctrl+C", Press(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL), false, KeyAction::kQuit, {}},
      {"Alt+Enter", Press(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), false, KeyAction::kToggleFullScreen, {}},
      {"Enter", Press(SDL_SCANCODE_RETURN, SDLK_RETURN), false, KeyAction::kPcKey, {13, 0x1C}},
      {"Shift+Tab", Press(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT), false, KeyAction::kPcKey, {0, 0x0F}},
      {"Ctrl+A", Press(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), false, KeyAction::kPcKey, {1, 0x1E}},
      {"Alt+A", Press(SDL_SCANCODE_A, SDLK_a, KMOD_LALT), false, KeyAction::kPcKey, {0, 0x1E}},
      {"Alt+1", Press(SDL_SCANCODE_1, SDLK_1, KMOD_LALT), false, KeyAction::kPcKey, {0, 0x78}},
      {"AltGr+Q types its character",
       Press(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT | KMOD_LCTRL),
       false,
       KeyAction::kText,
       {}},
      {"a letter types its character", Press(SDL_SCANCODE_A, SDLK_a), false, KeyAction::kText, {}},
      {"keypad 8 without Num Lock is Up", Press(SDL_SCANCODE_KP_8, SDLK_KP_8), false, KeyAction::kPcKey, {0, 0x48}},
      {"keypad 8 with Num Lock types 8", Press(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), false, KeyAction::kText, {}},
  };
  for (const auto& c : cases) {
    SdlKeyboard keyboard;
    const KeyDown down = keyboard.Press(c.event, c.scenesRunning);
    EXPECT_EQ(down.action, c.action) << c.what;
    if (c.action != KeyAction::kPcKey) continue;
    EXPECT_EQ(down.key.character, c.key.character) << c.what;
    EXPECT_EQ(down.key.scanCode, c.key.scanCode) << c.what;
    EXPECT_EQ(down.key.ctrlBreak, c.key.ctrlBreak) << c.what;
  }
}

TEST(WindowText, TypesWithTheScanCodeOfItsKeyUnlessTheKeyWasActedOn) {
  SdlKeyboard keyboard;
  std::vector<KeyPress> keys;
  keyboard.Press(Press(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), false);
  keyboard.Type("A\xC3\xA9\xE2\x82\xAC", keys);  // A, e acute in code page 437, the euro sign in none
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].character, 'A');
  EXPECT_EQ(keys[1].character, 0x82);
  EXPECT_EQ(keys[0].scanCode, 0x1E);
  EXPECT_EQ(keys[1].scanCode, 0x1E);
  keys.clear();
  keyboard.Press(Press(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), false);
  keyboard.Type("a", keys);
  EXPECT_TRUE(keys.empty());
}

// A frame of the 320-pixel modes with every pixel and DAC component the given values.
struct TestFrame {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 400, 0);
  std::vector<uint8_t> dac = std::vector<uint8_t>(768, 0);
  DisplayFrame Frame(bool rasterChanged) const {
    DisplayFrame frame;
    frame.width = 320;
    frame.height = 400;
    frame.pixels = pixels.data();
    frame.dac = dac.data();
    frame.rasterChanged = rasterChanged;
    return frame;
  }
};

TEST(FrameSlot, KeepsChangedPicturesAndWakesTheWindowOncePerWakeUp) {
  FrameSlot slot;
  TestFrame frame;
  SlotPicture picture;
  EXPECT_FALSE(slot.Newest(picture));
  EXPECT_TRUE(slot.Put(frame.Frame(true)));  // the first picture wakes the window
  frame.dac[5] = 63;
  EXPECT_FALSE(slot.Put(frame.Frame(false)));  // a new palette, the wake-up already on its way
  EXPECT_FALSE(slot.Put(frame.Frame(true)));   // raster written over with the same pixels: no change
  ASSERT_TRUE(slot.Take(picture));
  EXPECT_EQ(picture.width, 320);
  EXPECT_EQ(picture.dac[5], 63);
  EXPECT_FALSE(slot.Take(picture));  // nothing new
  slot.WakeTaken();
  frame.pixels[1000] = 7;
  EXPECT_FALSE(slot.Put(frame.Frame(false)));  // the display says the raster is as before
  EXPECT_TRUE(slot.Put(frame.Frame(true)));
  ASSERT_TRUE(slot.Newest(picture));
  EXPECT_EQ(picture.pixels[1000], 7);
  const FrameSlot::Counts counts = slot.counts();
  EXPECT_EQ(counts.displayed, 5u);
  EXPECT_EQ(counts.changed, 3u);
  EXPECT_EQ(counts.lost, 1u);  // the first picture, replaced by the new palette before it was taken
}

}  // namespace
