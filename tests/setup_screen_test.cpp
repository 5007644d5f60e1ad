// The sound setup screen as the user sees it: every cell of each menu's screen, the cursor
// where each menu waits, the keys each menu ignores, and autodetection.
#include "sound/setup_screen.h"

#include <cstring>

#include <gtest/gtest.h>

#include "machine/program_exit.h"
#include "runtime/soundkit.h"
#include "runtime/soundkitstate.h"
#include "sound/music.h"
#include "tests/sound_fixtures.h"
#include "tests/testing.h"

using namespace soundtest;

namespace {

// Attributes of the screen: white, yellow and light green on blue.
constexpr uint8_t kWhite = 0x1F;
constexpr uint8_t kYellow = 0x1E;
constexpr uint8_t kGreen = 0x1A;

// The frame: title box, lines and credit line on a blue screen.
TextScreen FrameScreen() {
  TextScreen s = TextScreen::Blank(kWhite);
  s.Put(2, 32, "\xC9" + std::string(18, '\xCD') + "\xBB", kWhite);
  s.Put(3, 32, "\xBA V O R A N T H E  \xBA", kWhite);
  s.Put(4, 32, "\xBA   SETUP SCREEN   \xBA", kWhite);
  s.Put(5, 32, "\xC8" + std::string(18, '\xCD') + "\xBC", kWhite);
  s.Put(6, 3, std::string(76, '='), kWhite);
  s.Put(7, 9, kSetupCreditLine, kYellow);
  s.Put(8, 3, std::string(76, '='), kWhite);
  return s;
}

TextScreen DeviceMenuScreen() {
  TextScreen s = FrameScreen();
  s.Put(9, 34, "SOUND DEVICES : ", kGreen);
  const char* choices[] = {"1. Gravis Ultrasound ",  "2. SoundBlaster 16 / AWE 32 ",  "3. SoundBlaster PRO ",
                           "4. PRO AUDIO SPECTRUM ", "5. AMIGA SOUND CHIP EMULATOR ", "6. AUTODETECTION "};
  for (int i = 0; i < 6; ++i) s.Put(10 + i, 30, choices[i], kWhite);
  return s;
}

TextScreen PortMenuScreen() {
  TextScreen s = FrameScreen();
  s.Put(9, 36, "BASE PORTS : ", kGreen);
  const char* choices[] = {"1. 200 ", "2. 210", "3. 220", "4. 230", "5. 240"};
  for (int i = 0; i < 5; ++i) s.Put(10 + i, 38, choices[i], kWhite);
  return s;
}

TextScreen IrqMenuScreen() {
  TextScreen s = PortMenuScreen();
  s.Clear(31, 9, 50, 17, kWhite);
  s.Put(9, 35, "IRQ VALUES : ", kGreen);
  const char* choices[] = {"1. 1 ", "2. 3", "3. 5", "4. 7", "5. 11"};
  for (int i = 0; i < 5; ++i) s.Put(10 + i, 38, choices[i], kWhite);
  return s;
}

TextScreen DmaMenuScreen() {
  TextScreen s = IrqMenuScreen();
  s.Clear(32, 9, 50, 17, kWhite);
  s.Put(9, 36, "DMA VALUES : ", kGreen);
  const char* choices[] = {"1. 0 ", "2. 1", "3. 3"};
  for (int i = 0; i < 3; ++i) s.Put(11 + i, 39, choices[i], kWhite);
  return s;
}

// How a run of the setup screen ended.
struct SetupRun {
  int exitCode = 0;                  // 2: it waited for a key that never came; 0: it returned
  TextScreen screen;                 // the screen at that moment
  int cursorRow = 0, cursorCol = 0;  // where the cursor was, from 1
};

// Runs SetupScreen with the keys typed one after another on a start-up screen (white on
// black, as the demo finds it), stopping when it returns or waits for a key that is not there.
SetupRun RunSetup(TestPc& t, const std::string& keys) {
  t.pc.console.normAttr = t.pc.console.textAttr = 0x07;
  TypeKeys(t.host, keys);
  SoundDefaults();
  ForceEightBitOutput();
  SetupRun run;
  try {
    SetupScreen();
  } catch (const ProgramExit& exit) {
    run.exitCode = exit.code;
  }
  run.screen = TextScreen::Of(t.pc);
  run.cursorRow = t.pc.console.cursorY + 1;
  run.cursorCol = t.pc.console.cursorX + 1;
  return run;
}

}  // namespace

TEST(SetupScreen, CreditLineNamesTheDemoTheGroupAndItsCoders) {
  const std::string line = kSetupCreditLine;
  EXPECT_EQ(line.size(), 66u);
  for (const char* name : {"VORANTHE", "ZAQ", "HALVARD", "ZOLTIK", "PERRIX"})
    EXPECT_NE(line.find(name), std::string::npos) << name;
}

// Each menu as it waits for its key: the whole screen, cell by cell, and the cursor.
TEST(SetupScreen, EachMenuWaitsOnItsScreen) {
  struct Case {
    const char* keys;
    const char* menu;
    TextScreen screen;
    int cursorRow, cursorCol;
  };
  const Case cases[] = {
      {"", "device menu", DeviceMenuScreen(), 16, 30},
      {"1", "port menu", PortMenuScreen(), 15, 38},
      {"12", "interrupt menu", IrqMenuScreen(), 15, 31},
      {"123", "DMA menu", DmaMenuScreen(), 14, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    TestPc t;
    const SetupRun run = RunSetup(t, c.keys);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(FirstDifference(run.screen, c.screen), "");
    EXPECT_EQ(run.cursorRow, c.cursorRow);
    EXPECT_EQ(run.cursorCol, c.cursorCol);
  }
}

// Keys that are not choices leave each menu as it was; a key without a character is a zero
// (ignored) and then its scan code, judged as a character.
TEST(SetupScreen, KeysThatAreNotChoicesLeaveTheMenuAsItWas) {
  struct Case {
    const char* keys;
    const char* menu;
    TextScreen screen;
  };
  const Case cases[] = {
      {"07x \\x0d\\x00\\x3b", "device menu", DeviceMenuScreen()},  // F1: 0, then ';'
      {"1096\\x00\\x48", "port menu", PortMenuScreen()},           // cursor up: 0, then 'H'
      {"1206a", "interrupt menu", IrqMenuScreen()},
      {"12306q", "DMA menu", DmaMenuScreen()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    TestPc t;
    const SetupRun run = RunSetup(t, c.keys);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(FirstDifference(run.screen, c.screen), "");
  }
}

// What a wrong key redraws: the device menu only writes itself again, the port menu draws
// the whole frame anew, the interrupt and DMA menus clear their rectangle. Seen by marking
// two cells while the menu waits: one outside the menu's rectangle, one inside it that the
// menu does not write.
TEST(SetupScreen, AWrongKeyRedrawsWhatItsMenuDraws) {
  struct Case {
    const char* keys;
    const char* menu;
    int insideRow, insideCol;
    bool outsideKept, insideKept;
  };
  const Case cases[] = {
      {"x", "device menu", 17, 50, true, true},
      {"1x", "port menu", 16, 45, false, false},
      {"11x", "interrupt menu", 16, 45, true, false},
      {"111x", "DMA menu", 16, 45, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    TestPc t(kDefaultHeapBytes, false);
    // The wrong key comes last; mark the cells 100 ms before it.
    const int64_t markNs = int64_t(std::strlen(c.keys)) * 250000000LL - 100000000LL;
    bool marked = false;
    auto mark = [&](int row, int col) { t.pc.vga.planes[0][((row - 1) * 80 + col - 1) * 2] = '#'; };
    t.host.onFrame = [&](const DisplayFrame& frame) {
      if (marked || frame.timeNs < markNs) return;
      mark(21, 6);
      mark(c.insideRow, c.insideCol);
      marked = true;
    };
    const SetupRun run = RunSetup(t, c.keys);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(marked);
    EXPECT_EQ(run.screen.Char(21, 6) == '#', c.outsideKept);
    EXPECT_EQ(run.screen.Char(c.insideRow, c.insideCol) == '#', c.insideKept);
  }
}

TEST(SetupScreen, AnExtendedKeyIsReadAsZeroThenItsScanCode) {
  TestPc t;
  // Alt+full stop has no character and scan code 34h, the character '4': the Pro Audio
  // Spectrum.
  const SetupRun run = RunSetup(t, "\\x00\\x34111");
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_NE(soundSettings.device, nullptr);
  EXPECT_STREQ(soundSettings.device->name, "Pro Audio Spectrum");
  EXPECT_EQ(soundSettings.mixRate, 22050);
}

TEST(SetupScreen, DmaKeysFourAndFiveKeepTheDevicesOwnChannel) {
  for (const char* keys : {"2114", "2115"}) {
    TestPc t;
    const SetupRun run = RunSetup(t, keys);
    EXPECT_EQ(run.exitCode, 0) << keys;
    EXPECT_EQ(soundSettings.dma, 0xFF) << keys;
    EXPECT_EQ(soundSettings.port, 0x200) << keys;
    EXPECT_EQ(soundSettings.irq, 1) << keys;
    // The menu stays on the screen, the window still its rectangle.
    EXPECT_EQ(FirstDifference(run.screen, DmaMenuScreen()), "") << keys;
    EXPECT_EQ(t.pc.console.left, 31);
    EXPECT_EQ(t.pc.console.top, 8);
    EXPECT_EQ(t.pc.console.textAttr, kWhite);
  }
}

TEST(SetupScreen, AutodetectionTriesTheDevicesInTableOrder) {
  struct Case {
    bool audioDevice;
    const char* found;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {true, "Gravis Ultrasound", {"DeviceDetect(Gravis Ultrasound)"}},
      {false,
       "No Sound",
       {"DeviceDetect(Gravis Ultrasound)", "DeviceDetect(Pro Audio Spectrum)", "DeviceDetect(Windows Sound System)",
        "DeviceDetect(Sound Blaster)", "DeviceDetect(No Sound)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.found);
    TestPc t;
    t.host.SetAudioDevice(c.audioDevice);
    const SetupRun run = RunSetup(t, "6");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_NE(soundSettings.device, nullptr);
    EXPECT_STREQ(soundSettings.device->name, c.found);
    EXPECT_EQ(SoundKitOf(t.pc).calls, c.calls);
    // Autodetection keeps the rate and mode of the defaults and sets no port, IRQ or DMA.
    EXPECT_EQ(soundSettings.mixRate, 44100);
    EXPECT_EQ(soundSettings.outputMode, kMode8Bit);
    EXPECT_EQ(soundSettings.port, 0xFFFF);
    // The device menu stays on the screen.
    EXPECT_EQ(FirstDifference(run.screen, DeviceMenuScreen()), "");
  }
}

TEST(SetupScreen, ADetectionFailureEndsOnTheErrorMessage) {
  TestPc t;
  t.pc.kitFaults["DeviceDetect"] = kErrHardwareFailure;
  const SetupRun run = RunSetup(t, "6");
  EXPECT_EQ(run.exitCode, 1);
  TextScreen expected = TextScreen::Blank(0x07);
  expected.Put(1, 1, "MIDAS Error: Sound Device hardware failure", 0x07);
  EXPECT_EQ(FirstDifference(run.screen, expected), "");
}

TEST(SetupScreen, FramesAreLabelledWithTheScene) {
  TestPc t;
  RunSetup(t, "1111");
  ASSERT_FALSE(t.frames.empty());
  for (const CapturedFrame& frame : t.frames) EXPECT_EQ(frame.scene, kSetupScreenName);
  // The port menu's frame as the display took it, half-way between the first two keys.
  const CapturedFrame* shown = nullptr;
  for (const CapturedFrame& frame : t.frames)
    if (frame.timeNs < 375 * 1000000LL) shown = &frame;
  ASSERT_NE(shown, nullptr);
  TextScreen screen;
  screen.cells = shown->cells;
  EXPECT_EQ(FirstDifference(screen, PortMenuScreen()), "");
}
