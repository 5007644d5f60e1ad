// The keyboard: the BIOS buffer, extended keys, Ctrl+Break, and the headless host's scripted keys
// running out.
#include "machine/keyboard.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine/machine.h"
#include "machine/program_exit.h"
#include "runtime/console.h"
#include "hosts/headless/headless_host.h"
#include "tests/testing.h"

namespace {

TEST(Keyboard, ExtendedKeysReadAsZeroThenTheScanCode) {
  TestPc t;
  std::vector<HeadlessHost::ScriptedKey> keys;
  std::string error;
  ASSERT_TRUE(ParseKeyScript("7\\x00\\x3B\\x41", keys, error)) << error;
  ASSERT_EQ(keys.size(), 3u);
  t.host.SetKeys(keys);
  EXPECT_EQ(ReadKey(), '7');
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 0x3B);
  EXPECT_EQ(ReadKey(), 'A');
  EXPECT_NEAR(double(t.pc.Now()) / 1e6, 750.0, 1.0);  // the third key came at 750 ms
}

TEST(Keyboard, CtrlBreakWhileWaitingEchoesAndEndsWith255) {
  TestPc t;
  TextMode3();
  std::vector<HeadlessHost::ScriptedKey> keys;
  std::string error;
  ASSERT_TRUE(ParseKeyScript("^C", keys, error));
  t.host.SetKeys(keys);
  try {
    ReadKey();
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 255);
  }
  EXPECT_EQ(t.pc.vga.planes[0][0], '^');
  EXPECT_EQ(t.pc.vga.planes[0][2], 'C');
  EXPECT_EQ(t.pc.console.cursorY, 1);
}

TEST(Keyboard, NoKeyLeftToTypeStopsTheRecorderWithCode2) {
  TestPc t;
  try {
    ReadKey();
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 2);
  }
}

TEST(Keyboard, TheBufferHoldsFifteenKeys) {
  TestPc t;
  for (int i = 0; i < 20; ++i) t.pc.keyboard.Push(KeyPress{uint8_t('a' + i), 0, false});
  EXPECT_EQ(t.pc.keyboard.Count(), 15);
}

TEST(Keyboard, TheBufferKeepsItsOrderAfterWrappingRound) {
  Keyboard keyboard;
  // Ten in and out: the oldest key now sits at position 10 of the 15.
  for (int i = 0; i < 10; ++i) keyboard.Push(KeyPress{uint8_t('0' + i), 0, false});
  for (int i = 0; i < 10; ++i) ASSERT_EQ(keyboard.Pop().character, '0' + i);
  ASSERT_TRUE(keyboard.Empty());
  // Fifteen more fill it across the end of its storage; the sixteenth is dropped.
  for (int i = 0; i < 16; ++i) keyboard.Push(KeyPress{uint8_t('a' + i), uint8_t(i), false});
  ASSERT_EQ(keyboard.Count(), Keyboard::kCapacity);
  for (int i = 0; i < 15; ++i) {
    const KeyPress key = keyboard.Pop();
    EXPECT_EQ(key.character, 'a' + i);
    EXPECT_EQ(key.scanCode, i);
  }
  EXPECT_TRUE(keyboard.Empty());
  // Room again after the wrap: a key pushed now is the next one popped.
  keyboard.Push(KeyPress{'z', 0x2C, false});
  EXPECT_EQ(keyboard.Pop().character, 'z');
}

TEST(Keyboard, CtrlBreakIsFlaggedAndTakesNoPlaceInTheBuffer) {
  Keyboard keyboard;
  keyboard.Push(KeyPress{0, 0, true});
  EXPECT_TRUE(keyboard.breakPending);
  EXPECT_TRUE(keyboard.Empty());
}

// A headless host that, told three times that its script has run out, finds one more key.
class LateKeyHost : public HeadlessHost {
 public:
  int told = 0;
  void KeysRanOut() override { ++told; }
  void PollInput(Machine& machine) override {
    if (told == 3 && machine.keyboard.Empty()) machine.keyboard.Push(KeyPress{'x', 0x2D, false});
  }
};

TEST(Keyboard, KeysRunningOutAreTheHostsToDecide) {
  // The headless host ends the run with code 2, after telling its owner; the machine prints nothing.
  HeadlessHost headless;
  Machine machine(headless);
  int told = 0;
  headless.onKeysRanOut = [&] { ++told; };
  testing::internal::CaptureStderr();
  try {
    machine.WaitForKey();
    ADD_FAILURE() << "WaitForKey returned without a key";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 2);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(told, 1);

  // A host that lets the program wait on: the machine waits frame by frame until a key comes.
  LateKeyHost late;
  Machine waiting(late);
  waiting.WaitForKey();
  EXPECT_EQ(late.told, 3);
  EXPECT_EQ(waiting.keyboard.Pop().character, 'x');
  EXPECT_EQ(waiting.framesDisplayed, 3u);
  EXPECT_EQ(waiting.Now(), Machine::RetraceStartNs(3));
}

TEST(Keyboard, TheRecorderStopsWithCode2AndSaysWhyWhenNoKeyIsLeft) {
  // Key 7 chooses a card on the setup screen, which then waits for the next answer.
  const RecorderRun run = RunRecorder("--keys 7");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "voranthe-record: the program waits for a key and none is left to type\n");
}

}  // namespace
