// The music service: the order of the kit's calls on the normal path and on each failure,
// what SoundClose undoes, the module file's checks, the settings that the choices make,
// and the messages of the two error exits.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "machine/program_exit.h"
#include "runtime/console.h"
#include "runtime/gfxkit.h"
#include "runtime/soundkit.h"
#include "runtime/soundkitstate.h"
#include "sound/music.h"
#include "tools/compose/modules.h"
#include "tests/sound_fixtures.h"
#include "tests/testing.h"

using namespace soundtest;

namespace {

using Calls = std::vector<std::string>;

// The kit's calls of a whole run with autodetection choosing the Gravis Ultrasound.
const Calls kNormalCalls = {
    "EmsOpen",
    "DeviceDetect(Gravis Ultrasound)",
    "TimerOpen",
    "DeviceInit(Gravis Ultrasound)",
    "KitAlloc",
    "PlayerIdentify(S3M)",
    "KitFree",
    "PlayerInit(S3M)",
    "PlayerLoad(S3M)",
    "DeviceOpenChannels(Gravis Ultrasound)",
    "PlayerStart(S3M)",
    "PlayerAttachTimer(S3M)",
    // StopModule
    "PlayerDetachTimer(S3M)",
    "PlayerStop(S3M)",
    "PlayerFree(S3M)",
    "PlayerClose(S3M)",
    "DeviceCloseChannels(Gravis Ultrasound)",
    // SoundClose
    "DeviceClose(Gravis Ultrasound)",
    "TimerClose",
};

// The normal path's calls up to and including the first call of op, then then.
Calls CallsUpTo(const std::string& op, const Calls& then) {
  // Builds the expected log of a run that fails at op: the normal calls through the failing one,
  // which is logged too, followed by what closing adds. If op matches no call, the whole normal
  // list is kept.
  Calls calls;
  for (const std::string& call : kNormalCalls) {
    calls.push_back(call);
    // The character after the name must be the end or a bracket. Without that test "DeviceClose"
    // would already match "DeviceCloseChannels(Gravis Ultrasound)", which comes earlier in the
    // list, and the expected calls would stop too soon.
    if (call.compare(0, op.size(), op) == 0 && (call.size() == op.size() || call[op.size()] == '(')) break;
  }
  calls.insert(calls.end(), then.begin(), then.end());
  return calls;
}

// A module file in a fresh directory.
std::string ModuleFile(const std::string& test, const std::vector<uint8_t>& bytes) {
  const std::string path = TempDir(test) + "/voranthe.s3m";
  EXPECT_TRUE(WriteFileBytes(path, bytes));
  return path;
}

// What a run of the driver's sound path left behind.
struct SoundRun {
  // The fields below it keep their defaults when the path exits before the music is played, so a
  // zero audioBytes can also mean that the run never got that far.
  int exitCode = 0;  // 0 when the path ran to its end
  Calls calls;
  TextScreen screen;
  size_t audioBytes = 0;  // the card's stream while the music played
  bool audible = false;   // the stream was not all silence
};

// The driver's sound path with the keys typed on the setup screen: SoundDefaults,
// ForceEightBitOutput, SoundInit, PlayModule(path), a second of music in the graphics mode, then
// the text mode back, StopModule and SoundClose.
SoundRun RunSoundPath(TestPc& t, const std::string& keys, const std::string& path, const std::string& notFound = {}) {
  // The keys are queued before the path starts, because SoundInit reads the setup answers from the
  // keyboard.
  TypeKeys(t.host, keys);
  SoundRun run;
  // A program exit arrives here as a thrown ProgramExit, which skips the remaining steps.
  // SoundClose in the try block therefore runs only on the normal path; on a failure the closing
  // calls in the log come from the error exit itself.
  try {
    SoundDefaults();
    ForceEightBitOutput();
    SoundInit();
    ModuleHandle module = PlayModule(path, notFound);
    SetGraphicsMode();
    t.Advance(1000);
    const auto& bytes = t.host.AudioBytes();
    run.audioBytes = bytes.size();
    // An 8-bit stream is unsigned and rests at 0x80, a 16-bit one is signed and rests at zero
    // bytes. Comparing with the wrong value would make plain silence look audible.
    const uint8_t silence = t.host.Format().bits == 8 ? 0x80 : 0x00;
    run.audible = std::any_of(bytes.begin(), bytes.end(), [&](uint8_t b) { return b != silence; });
    // The text mode has to be back before StopModule and SoundClose, since a failure in either
    // prints its message, and the tests read that from the text screen.
    RestoreVideoMode();
    Window(1, 1, kTextColumns, kTextRows);
    StopModule(module);
    SoundClose();
  } catch (const ProgramExit& exit) {
    run.exitCode = exit.code;
  }
  // Read after the try block, so that a failed run is recorded as fully as one that reached its
  // end.
  run.calls = SoundKitOf(t.pc).calls;
  run.screen = TextScreen::Of(t.pc);
  return run;
}

}  // namespace

TEST(MusicService, DefaultsAndOptions) {
  TestPc t;
  // Three values are disturbed first, one each in the settings, the progress flags and the kit's
  // options, so the checks below prove a reset and not just a fresh start.
  soundSettings.port = 0x330;
  soundProgress.deviceOpen = true;
  SoundKitOptions().kitPanning = 0;
  SoundDefaults();
  EXPECT_EQ(soundSettings.device, nullptr);
  // All bits set stands for a value the user has not chosen. SoundInit leaves the device's own
  // setting in place for it, as the setup cases further down show.
  EXPECT_EQ(soundSettings.port, 0xFFFF);
  EXPECT_EQ(soundSettings.irq, 0xFF);
  EXPECT_EQ(soundSettings.dma, 0xFF);
  EXPECT_EQ(soundSettings.mixRate, 44100);
  EXPECT_EQ(soundSettings.outputMode, 0);
  EXPECT_FALSE(soundProgress.deviceOpen);
  EXPECT_EQ(modulePlayer, nullptr);
  EXPECT_EQ(SoundKitOptions().kitBpmTempo, 1);
  EXPECT_EQ(SoundKitOptions().kitPanning, 1);
  EXPECT_EQ(SoundKitOptions().kitSurround, 0);
  // Only the sample size may change: the 16-bit flag is replaced by the 8-bit one, and the stereo
  // choice has to survive.
  soundSettings.outputMode = kMode16Bit | kModeStereo;
  ForceEightBitOutput();
  EXPECT_EQ(soundSettings.outputMode, kMode8Bit | kModeStereo);
}

TEST(MusicService, NormalPathCallsTheKitInOrderAndClosesEverything) {
  TestPc t;
  const SoundRun run = RunSoundPath(t, "6", ModuleFile("music-normal", BuildTestS3m()));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.calls, kNormalCalls);
  EXPECT_TRUE(run.audible);
  // One second at 44100 Hz with two channels of two bytes is 176400 bytes. The 8-bit request made
  // by ForceEightBitOutput does not change this card's stream.
  EXPECT_EQ(run.audioBytes, 44100u * 4);
  EXPECT_EQ(SoundKitOptions().kitUseEms, 0);
  EXPECT_EQ(SoundKitOptions().kitForceEms, 0);
  EXPECT_EQ(SoundKitOptions().kitModuleType, 0);
  // Every step undone, nothing printed.
  const SoundProgress& p = soundProgress;
  // One flag left set would make a later SoundClose undo a step that has already been undone.
  EXPECT_FALSE(p.emsOpen || p.timerOpen || p.deviceOpen || p.channelsOpen || p.playerOpen || p.moduleStarted ||
               p.timedPlayback);
  EXPECT_EQ(soundSettings.device, nullptr);
  EXPECT_EQ(run.screen.Line(1), "");
  // The header buffer that PlayModule gets from KitAlloc must be back with the kit by the end, or
  // a block would remain here.
  EXPECT_EQ(SoundKitOf(t.pc).blocks.size(), 0u);
}

TEST(MusicService, ProgressFlagsFollowTheSteps) {
  TestPc t;
  TypeKeys(t.host, "6");
  SoundDefaults();
  ForceEightBitOutput();
  SoundInit();
  EXPECT_TRUE(soundProgress.timerOpen && soundProgress.deviceOpen);
  // The EMS flag stays false although EmsOpen was called and succeeded, since it reported no
  // expanded memory and there is nothing to close. The player and channel flags belong to
  // PlayModule, which has not run yet.
  EXPECT_FALSE(soundProgress.emsOpen || soundProgress.playerOpen || soundProgress.channelsOpen);
  ModuleHandle module = PlayModule(ModuleFile("music-flags", BuildTestS3m()));
  EXPECT_TRUE(soundProgress.playerOpen && soundProgress.channelsOpen && soundProgress.moduleStarted &&
              soundProgress.timedPlayback);
  EXPECT_EQ(static_cast<KitModule*>(module)->channelCount, 4);
  StopModule(module);
  // StopModule takes back just what PlayModule did. The timer and the card came from SoundInit and
  // stay open until SoundClose, so another module could be played in between.
  EXPECT_FALSE(soundProgress.playerOpen || soundProgress.channelsOpen || soundProgress.moduleStarted ||
               soundProgress.timedPlayback);
  EXPECT_TRUE(soundProgress.timerOpen && soundProgress.deviceOpen);
  EXPECT_EQ(modulePlayer, nullptr);
  SoundClose();
  EXPECT_FALSE(soundProgress.timerOpen || soundProgress.deviceOpen);
}

// A kit failure at each step: its message, exit code 1, and SoundClose undoing exactly the
// steps that had succeeded. A step that fails again while closing adds the second line.
TEST(MusicService, EachKitFailureReportsAndUndoesWhatWasDone) {
  const std::string gus = "(Gravis Ultrasound)";
  // The two closing steps that follow a failure once the card is running. The card goes before the
  // timer, the reverse of the order in which they were opened.
  const std::string closeTail[] = {"DeviceClose" + gus, "TimerClose"};
  struct Case {
    const char* op;
    uint16_t code;
    Calls undo;
    std::string line1, line2;
  };
  const std::string fatal = "FATAL: MIDAS uninitialization error: ";
  // Follow the undo lists down the table: they grow as more steps have succeeded and leave out the
  // failed step itself. A PlayerLoad failure closes the player but frees no module, as there is
  // none. In the rows whose closing repeats the failed operation, the fault strikes again, the
  // second line is printed and nothing further is closed. For DeviceClose and TimerClose the
  // failure comes from SoundClose, so its line is the first.
  const Case cases[] = {
      {"EmsOpen", 8, {}, "MIDAS Error: Expanded Memory Manager failure", ""},
      {"DeviceDetect", kHighestKitError, {}, "MIDAS Error: Sound Device hardware failure", ""},
      {"TimerOpen", 1, {}, "MIDAS Error: Undefined error", ""},
      {"DeviceInit", kHighestKitError, {"TimerClose"}, "MIDAS Error: Sound Device hardware failure", ""},
      {"KitAlloc", 2, {closeTail[0], closeTail[1]}, "MIDAS Error: Out of conventional memory", ""},
      {"PlayerIdentify", 1, {closeTail[0], closeTail[1]}, "MIDAS Error: Undefined error", ""},
      {"KitFree", 4, {closeTail[0], closeTail[1]}, "MIDAS Error: Invalid conventional memory block", ""},
      {"PlayerInit", 12, {closeTail[0], closeTail[1]}, "MIDAS Error: Out of instrument handles", ""},
      {"PlayerLoad", 15, {"PlayerClose(S3M)", closeTail[0], closeTail[1]}, "MIDAS Error: Invalid module file", ""},
      {"DeviceOpenChannels",
       18,
       {"PlayerClose(S3M)", closeTail[0], closeTail[1]},
       "MIDAS Error: Invalid channel number",
       ""},
      {"PlayerStart",
       20,
       {"PlayerClose(S3M)", "DeviceCloseChannels" + gus, closeTail[0], closeTail[1]},
       "MIDAS Error: Sound Device channels not open",
       ""},
      {"PlayerAttachTimer",
       1,
       {"PlayerStop(S3M)", "PlayerClose(S3M)", "DeviceCloseChannels" + gus, closeTail[0], closeTail[1]},
       "MIDAS Error: Undefined error",
       ""},
      {"PlayerDetachTimer", 1, {"PlayerDetachTimer(S3M)"}, "MIDAS Error: Undefined error", fatal + "Undefined error"},
      {"PlayerStop", 1, {"PlayerStop(S3M)"}, "MIDAS Error: Undefined error", fatal + "Undefined error"},
      {"PlayerFree",
       4,
       {"PlayerClose(S3M)", "DeviceCloseChannels" + gus, closeTail[0], closeTail[1]},
       "MIDAS Error: Invalid conventional memory block",
       ""},
      {"PlayerClose", 1, {"PlayerClose(S3M)"}, "MIDAS Error: Undefined error", fatal + "Undefined error"},
      {"DeviceCloseChannels",
       20,
       {"DeviceCloseChannels" + gus},
       "MIDAS Error: Sound Device channels not open",
       fatal + "Sound Device channels not open"},
      {"DeviceClose", kHighestKitError, {}, fatal + "Sound Device hardware failure", ""},
      {"TimerClose", 1, {}, fatal + "Undefined error", ""},
  };
  // Made once outside the loop, because the cases only read it and differ in the injected fault
  // alone.
  const std::string path = ModuleFile("music-faults", BuildTestS3m());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    TestPc t;
    t.pc.kitFaults[c.op] = c.code;
    const SoundRun run = RunSoundPath(t, "6", path);
    EXPECT_EQ(run.exitCode, 1);
    // The log is compared whole and not just its tail, so an extra call before the failure is
    // caught as well as a wrong undo.
    EXPECT_EQ(run.calls, CallsUpTo(c.op, c.undo));
    EXPECT_EQ(run.screen.Line(1), c.line1);
    EXPECT_EQ(run.screen.Line(2), c.line2);
    EXPECT_EQ(run.screen.Line(3), "");
    EXPECT_EQ(run.screen.Attr(1, 1), t.pc.console.normAttr);
  }
}

// The module file's own checks, before the kit loads it.
TEST(MusicService, ModuleFileChecks) {
  const std::vector<uint8_t> s3m = BuildTestS3m();
  std::vector<uint8_t> scrmOnly(1084, 0), neither(1084, 0), modTagOnly(1084, 0);
  std::memcpy(&scrmOnly[44], "SCRM", 4);
  std::memcpy(&modTagOnly[1080], "M.K.", 4);
  const std::string dir = TempDir("music-checks");
  // The directory carries the name of a module, so the name alone would look right; what is found
  // at the path has to be checked.
  std::filesystem::create_directory(dir + "/voranthe.s3m");
  ASSERT_EQ(mkfifo((dir + "/fifo.s3m").c_str(), 0644), 0);
  ASSERT_TRUE(WriteSparseFile(dir + "/huge.s3m", s3m, kSixtyFourGigabytes));
  const std::string lookedIn = "Looked for voranthe.s3m in the current directory";
  const std::string closeTail[] = {"DeviceClose(Gravis Ultrasound)", "TimerClose"};
  struct Case {
    const char* what;
    std::string path;
    std::string line1;          // empty: it plays
    Calls from;                 // the calls from KitAlloc on, up to the end of SoundClose
    std::string notFound = {};  // what the driver gives PlayModule when it found no module
  };
  // The header check passes here and its buffer is freed, so the failure comes from PlayerLoad.
  // The player has been started by then and is closed before the card and the timer.
  const Calls loadFails = {"KitAlloc",        "PlayerIdentify(S3M)", "KitFree",    "PlayerInit(S3M)",
                           "PlayerLoad(S3M)", "PlayerClose(S3M)",    closeTail[0], closeTail[1]};
  // The cases fall into stages that the call lists tell apart. A file that cannot be opened or is
  // shorter than 1084 bytes stops after KitAlloc, an unknown signature stops after both players
  // were asked, and bad contents or size stop at PlayerLoad. The 1083-byte case is one byte short
  // of a header.
  const Case cases[] = {
      {"missing",
       dir + "/missing.s3m",
       "MIDAS Error: Unable to open module file",
       {"KitAlloc", closeTail[0], closeTail[1]}},
      {"missing, and where the program looked",
       dir + "/missing.s3m",
       "MIDAS Error: Unable to open module file",
       {"KitAlloc", closeTail[0], closeTail[1]},
       lookedIn},
      {"a directory",
       dir + "/voranthe.s3m",
       "MIDAS Error: Unable to open module file",
       {"KitAlloc", closeTail[0], closeTail[1]}},
      {"a FIFO",
       dir + "/fifo.s3m",
       "MIDAS Error: Unable to open module file",
       {"KitAlloc", closeTail[0], closeTail[1]}},
      {"64 GiB: more than the kit holds", dir + "/huge.s3m", "MIDAS Error: Out of conventional memory", loadFails},
      {"1083 bytes",
       ModuleFile("music-1083", std::vector<uint8_t>(s3m.begin(), s3m.begin() + 1083)),
       "MIDAS Error: Unable to read module header",
       {"KitAlloc", closeTail[0], closeTail[1]}},
      {"empty",
       ModuleFile("music-empty", {}),
       "MIDAS Error: Unable to read module header",
       {"KitAlloc", closeTail[0], closeTail[1]}},
      {"1084 bytes with SCRM", ModuleFile("music-scrm", scrmOnly), "MIDAS Error: Invalid module file", loadFails},
      {"neither signature",
       ModuleFile("music-neither", neither),
       "MIDAS Error: Unknown module format",
       {"KitAlloc", "PlayerIdentify(S3M)", "PlayerIdentify(MOD)", closeTail[0], closeTail[1]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPc t;
    const SoundRun run = RunSoundPath(t, "6", c.path, c.notFound);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.screen.Line(1), c.line1);
    // Holds where the program looked when the caller gave that text. For the other cases notFound
    // is empty, and so must the line be.
    EXPECT_EQ(run.screen.Line(2), c.notFound);
    EXPECT_EQ(run.screen.Line(3), "");
    // The cases share the four calls of SoundInit, EmsOpen to DeviceInit, so each one lists only
    // what PlayModule and the closing add.
    Calls expected = CallsUpTo("DeviceInit", {});
    expected.insert(expected.end(), c.from.begin(), c.from.end());
    EXPECT_EQ(run.calls, expected);
  }
}

TEST(MusicService, ModulesThatPlay) {
  std::vector<uint8_t> exactMod(1084, 0);  // a header and nothing else: a MOD of silence
  std::memcpy(&exactMod[1080], "M.K.", 4);
  const std::string readOnly = ModuleFile("music-readonly", BuildTestS3m());
  // The path must open the file for reading alone; asking for write access would fail on this one
  // for an ordinary user.
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  struct Case {
    const char* what;
    std::string path;
    const char* player;
    uint16_t moduleType;
    bool audible;
  };
  const Case cases[] = {
      {"read-only S3M", readOnly, "S3M", 0, true},
      {"both signatures", ModuleFile("music-both", MakeS3m({}, "M.K.")), "S3M", 0, true},
      {"M.K. MOD", ModuleFile("music-mod", BuildTestMod()), "MOD", 1, true},
      {"exactly 1084 bytes", ModuleFile("music-1084", exactMod), "MOD", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPc t;
    SoundRun run;
    // Held as a std::string so that the comparisons below compare the text. Two const char
    // pointers would compare addresses.
    const std::string player = c.player;
    // The module type is the kit's while it plays: look before StopModule.
    TypeKeys(t.host, "6");
    SoundDefaults();
    ForceEightBitOutput();
    SoundInit();
    ModuleHandle module = nullptr;
    // An unexpected exit would otherwise leave the test as a bare exception. Caught here, it is
    // reported with the message that the program put on the screen.
    try {
      module = PlayModule(c.path);
    } catch (const ProgramExit& exit) {
      FAIL() << "exit " << exit.code << ": " << TextScreen::Of(t.pc).Line(1);
    }
    EXPECT_EQ(SoundKitOptions().kitModuleType, c.moduleType);
    // Has to be read while the module plays, since StopModule sets modulePlayer back to null.
    EXPECT_EQ(modulePlayer->name, player);
    t.Advance(500);
    const auto& bytes = t.host.AudioBytes();
    // Zero is silence here because key 6 picks the card with signed 16-bit output. The bare MOD
    // header must play without an error and yet leave nothing but zeros.
    EXPECT_EQ(std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; }), c.audible);
    StopModule(module);
    SoundClose();
    const Calls& calls = SoundKitOf(t.pc).calls;
    // The first player that recognises the header wins; the MOD player is asked only after the S3M one.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "PlayerIdentify(MOD)"), player == "MOD" ? 1 : 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "PlayerLoad(" + player + ")"), 1);
  }
}

// What each path through the menus sets, and what SoundInit writes into the device.
TEST(MusicService, SetupChoicesReachTheDevice) {
  // The first group of values is what the menus left in soundSettings, the second what SoundInit
  // then put into the device entry. They differ only where a setting was not chosen.
  struct Case {
    const char* keys;
    bool audioDevice;
    const char* device;
    uint16_t port;
    uint8_t irq, dma;
    uint16_t mixRate, outputMode;
    uint16_t devicePort;
    uint8_t deviceIrq, deviceDma;
  };
  // Row "2555" shows the rule: the port 0x240 and IRQ 11 were chosen and are copied, while DMA
  // stayed 0xFF, so the device keeps its own 1. With "6" nothing is chosen and the device keeps
  // its table values throughout. A second "6" without an output shows autodetection ending at the
  // silent device.
  const Case cases[] = {
      {"1111", true, "Gravis Ultrasound", 0x200, 1, 0, 44100, kMode8Bit | kModeStereo, 0x200, 1, 0},
      {"2555", true, "Sound Blaster", 0x240, 11, 0xFF, kSoundBlasterMixRate, kMode8Bit | kModeMono, 0x240, 11, 1},
      {"3234", true, "Sound Blaster", 0x210, 5, 0xFF, kSoundBlasterMixRate, kMode8Bit | kModeMono, 0x210, 5, 1},
      {"4543", true, "Pro Audio Spectrum", 0x240, 7, 3, 22050, kMode8Bit | kModeMono, 0x240, 7, 3},
      {"5322", true, "No Sound", 0x220, 3, 1, 44100, kMode8Bit, 0x220, 3, 1},
      {"5325", false, "No Sound", 0x220, 3, 0xFF, 44100, kMode8Bit, 0x220, 3, 0},
      {"6", true, "Gravis Ultrasound", 0xFFFF, 0xFF, 0xFF, 44100, kMode8Bit, 0x220, 0, 0},
      {"6", false, "No Sound", 0xFFFF, 0xFF, 0xFF, 44100, kMode8Bit, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + (c.audioDevice ? "" : " without a sound output"));
    TestPc t;
    t.host.SetAudioDevice(c.audioDevice);
    TypeKeys(t.host, c.keys);
    SoundDefaults();
    ForceEightBitOutput();
    SoundInit();
    // Stops the case here when no device was set, since the lines below read through the pointer.
    ASSERT_NE(soundSettings.device, nullptr);
    EXPECT_STREQ(soundSettings.device->name, c.device);
    EXPECT_EQ(soundSettings.port, c.port);
    EXPECT_EQ(soundSettings.irq, c.irq);
    EXPECT_EQ(soundSettings.dma, c.dma);
    EXPECT_EQ(soundSettings.mixRate, c.mixRate);
    EXPECT_EQ(soundSettings.outputMode, c.outputMode);
    EXPECT_EQ(soundSettings.device->port, c.devicePort);
    EXPECT_EQ(soundSettings.device->irq, c.deviceIrq);
    EXPECT_EQ(soundSettings.device->dma, c.deviceDma);
    // Comes last because closing sets soundSettings.device back to null, after which the device's
    // values could not be read through it.
    SoundClose();
  }
}

TEST(MusicService, ACardChosenByHandWithoutASoundOutputFailsToStart) {
  TestPc t;
  t.host.SetAudioDevice(false);
  const SoundRun run = RunSoundPath(t, "2111", ModuleFile("music-nocard", BuildTestS3m()));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.screen.Line(1), "MIDAS Error: Sound Device hardware failure");
  // There is no DeviceDetect, since a card chosen by hand is taken at its word. The missing output
  // shows only when DeviceInit fails, and the timer is then the one step left to undo.
  const Calls expected = {"EmsOpen", "TimerOpen", "DeviceInit(Sound Blaster)", "TimerClose"};
  EXPECT_EQ(run.calls, expected);
}

TEST(MusicService, NoSoundPlaysEverythingInSilence) {
  TestPc t;
  const SoundRun run = RunSoundPath(t, "5111", ModuleFile("music-silent", BuildTestS3m()));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(t.host.AudioOpened());
  // The player must really have been started: skipping the music for the silent device would also
  // leave the output unopened and exit with 0.
  EXPECT_EQ(std::count(run.calls.begin(), run.calls.end(), "PlayerStart(S3M)"), 1);
  EXPECT_EQ(run.calls.back(), "TimerClose");
}

// After a SoundError a failure while closing writes its line under the first one.
TEST(MusicService, FailureWhileClosingAfterAnErrorKeepsBothLines) {
  TestPc t;
  t.pc.kitFaults["DeviceClose"] = kErrHardwareFailure;
  // The directory is new and holds no such file, so opening the module fails first. The error exit
  // then starts closing and runs into the DeviceClose fault.
  const SoundRun run = RunSoundPath(t, "6", TempDir("music-both-lines") + "/voranthe.s3m");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.screen.Line(1), "MIDAS Error: Unable to open module file");
  EXPECT_EQ(run.screen.Line(2), "FATAL: MIDAS uninitialization error: Sound Device hardware failure");
  // The timer service stays open: nothing after the failed step is undone.
  EXPECT_EQ(run.calls.back(), "DeviceClose(Gravis Ultrasound)");
}

TEST(MusicService, CtrlBreakOnTheSetupScreenEndsWithoutClosing) {
  TestPc t;
  // The first key picks a card and the break arrives at the next question, so SoundInit is left
  // halfway, after EmsOpen and before the timer is opened.
  const SoundRun run = RunSoundPath(t, "1^C", ModuleFile("music-break", BuildTestS3m()));
  EXPECT_EQ(run.exitCode, 255);
  // No closing call follows, unlike after a kit error. Exit code 255 also sets the break apart
  // from those errors, which end with 1.
  EXPECT_EQ(run.calls, Calls{"EmsOpen"});
}
