// The sound setup screen: the text-mode menus in which the user picks the sound device,
// its port, IRQ and DMA, or asks for autodetection.
#include "sound/setup_screen.h"

#include <iterator>
#include <span>
#include <string>

#include "machine/machine.h"
#include "machine/screen.h"
#include "runtime/console.h"
#include "runtime/pc.h"
#include "sound/settings.h"

const char* const kSetupCreditLine = "VORANTHE  -  A ZAQ PRODUCTION  -  CODE BY HALVARD, ZOLTIK & PERRIX";

namespace {

// Text colours of the screen.
constexpr uint8_t kBlue = 1;
constexpr uint8_t kLightGreen = 10;
constexpr uint8_t kYellow = 14;
constexpr uint8_t kBrightWhite = 15;

// Box characters of the PC character set.
constexpr char kTopLeft = '\xC9';
constexpr char kHorizontal = '\xCD';
constexpr char kTopRight = '\xBB';
constexpr char kVertical = '\xBA';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';

// Index of each device in the SoundDeviceTable.
constexpr int kGravisUltrasound = 0;
constexpr int kProAudioSpectrum = 1;
constexpr int kSoundBlaster = 3;
constexpr int kNoSound = 4;

// One choice of the device menu by hand: its device, the mode flags it adds and removes, and
// its mix rate (0 keeps the rate).
struct DeviceChoice {
  int device;
  uint16_t addMode;
  uint16_t removeMode;
  uint16_t mixRate;
};

// Keys 1 to 5 of the device menu; key 6 is autodetection.
constexpr DeviceChoice kDeviceChoices[] = {
    {kGravisUltrasound, kModeStereo, kModeMono, kDefaultMixRate},
    {kSoundBlaster, kModeMono, kModeStereo, kSoundBlasterMixRate},
    {kSoundBlaster, kModeMono, kModeStereo, kSoundBlasterMixRate},
    {kProAudioSpectrum, kModeMono, kModeStereo, kProAudioSpectrumMixRate},
    {kNoSound, 0, 0, 0},
};
constexpr int kAutodetectionChoice = int(std::size(kDeviceChoices));
// The values that the port, interrupt and DMA menus' choices set.
constexpr uint16_t kPorts[] = {0x200, 0x210, 0x220, 0x230, 0x240};
constexpr uint8_t kIrqs[] = {1, 3, 5, 7, 11};
constexpr uint8_t kDmas[] = {0, 1, 3};

// What a menu draws on before it writes itself: the screen as it is, a freshly drawn frame
// (the whole screen cleared), or its own window cleared.
enum class MenuGround { Screen, Frame, ClearedWindow };

// One menu: its ground, its window (screen columns and rows), its heading and where it
// starts, its choices' texts, one per row from where the first starts, where the cursor
// waits (window positions), and how many digit keys it accepts.
struct Menu {
  MenuGround ground;
  int left, top, right, bottom;
  int headingX, headingY;
  const char* heading;
  int choicesX, choicesY;
  std::span<const char* const> choices;
  int cursorX, cursorY;
  int keys;
};

constexpr const char* kDeviceTexts[] = {"1. Gravis Ultrasound ",         "2. SoundBlaster 16 / AWE 32 ",
                                        "3. SoundBlaster PRO ",          "4. PRO AUDIO SPECTRUM ",
                                        "5. AMIGA SOUND CHIP EMULATOR ", "6. AUTODETECTION "};
constexpr const char* kPortTexts[] = {"1. 200 ", "2. 210", "3. 220", "4. 230", "5. 240"};
constexpr const char* kIrqTexts[] = {"1. 1 ", "2. 3", "3. 5", "4. 7", "5. 11"};
constexpr const char* kDmaTexts[] = {"1. 0 ", "2. 1", "3. 3"};
// Each menu shows one text per value it sets; the device menu adds autodetection.
static_assert(std::size(kDeviceTexts) == std::size(kDeviceChoices) + 1);
static_assert(std::size(kPortTexts) == std::size(kPorts));
static_assert(std::size(kIrqTexts) == std::size(kIrqs));
static_assert(std::size(kDmaTexts) == std::size(kDmas));

// The four menus, in the order the dialogue runs them.
constexpr Menu kDeviceMenu = {MenuGround::Screen, 30, 8, 60, 17, 5, 2, "SOUND DEVICES : ", 1, 3, kDeviceTexts, 1, 9, 6};
constexpr Menu kPortMenu = {MenuGround::Frame, 32, 9, 50, 17, 5, 1, "BASE PORTS : ", 7, 2, kPortTexts, 7, 7, 5};
constexpr Menu kInterruptMenu = {MenuGround::ClearedWindow, 31, 9, 50,        17, 5, 1,
                                 "IRQ VALUES : ",           8,  2, kIrqTexts, 1,  7, 5};
// Keys 4 and 5 are accepted without a choice of their own: they keep the device's channel.
constexpr Menu kDmaMenu = {MenuGround::ClearedWindow, 32, 9, 50, 17, 5, 1, "DMA VALUES : ", 8, 3, kDmaTexts, 1, 6, 5};

// The menu choice of key, 0-based, or -1 when key is not one of the first count digits.
int ChoiceOf(char key, int count) { return key >= '1' && key < '1' + count ? key - '1' : -1; }

// Writes a menu's heading in light green, then goes back to bright white.
void WriteHeading(int x, int y, const char* heading) {
  GotoXY(x, y);
  TextColor(kLightGreen);
  Write(heading);
  TextColor(kBrightWhite);
}

// Clears the whole screen to blue and draws the title box, the lines and the credit line.
void DrawFrame() {
  Window(1, 1, kTextColumns, kTextRows);
  TextBackground(kBlue);
  TextColor(kBrightWhite);
  ClrScr();
  const std::string bar(18, kHorizontal);
  const std::string inside(18, ' ');
  GotoXY(32, 2);
  Write(kTopLeft + bar + kTopRight);
  GotoXY(32, 3);
  Write(kVertical + inside + kVertical);
  GotoXY(32, 4);
  Write(kVertical + inside + kVertical);
  GotoXY(32, 5);
  Write(kBottomLeft + bar + kBottomRight);
  GotoXY(33, 3);
  Write(" V O R A N T H E  ");
  GotoXY(33, 4);
  Write("   SETUP SCREEN");
  const std::string line(76, '=');
  GotoXY(3, 6);
  Write(line);
  GotoXY(9, 7);
  TextColor(kYellow);
  Write(kSetupCreditLine);
  TextColor(kBrightWhite);
  GotoXY(3, 8);
  Write(line);
}

// Tries the devices in table order until one reports itself present.
void Autodetect() {
  soundSettings.device = nullptr;
  for (SoundDevice& device : SoundDeviceTable()) {
    if (soundSettings.device) break;
    uint16_t present = 0;
    const uint16_t code = DeviceDetect(device, present);
    if (code != kErrOk) SoundError(KitErrorMessage(code));
    if (present == 1) soundSettings.device = &device;
  }
  if (soundSettings.device && soundSettings.device->hardware == SoundHardware::SoundBlaster) {
    soundSettings.outputMode = uint16_t((soundSettings.outputMode | kModeMono) & ~kModeStereo);
    soundSettings.mixRate = kSoundBlasterMixRate;
  }
}

// Draws the menu and reads keys until one is among its choices, drawing it again after each
// key that is not; returns the choice, 0-based.
int RunMenu(const Menu& menu) {
  for (;;) {
    if (menu.ground == MenuGround::Frame) DrawFrame();
    Window(menu.left, menu.top, menu.right, menu.bottom);
    if (menu.ground == MenuGround::ClearedWindow) ClrScr();
    WriteHeading(menu.headingX, menu.headingY, menu.heading);
    int row = menu.choicesY;
    for (const char* text : menu.choices) {
      GotoXY(menu.choicesX, row++);
      WriteLn(text);
    }
    GotoXY(menu.cursorX, menu.cursorY);
    const int pick = ChoiceOf(ReadKey(), menu.keys);
    if (pick >= 0) return pick;
  }
}

// Tells the host that the setup screen is over when it goes, whether by the user's choices or
// by Ctrl+Break (after the screen's own scene has ended).
class SetupEndedNotice {
 public:
  SetupEndedNotice() = default;
  ~SetupEndedNotice() { CurrentMachine().host.SetupEnded(); }
  SetupEndedNotice(const SetupEndedNotice&) = delete;
  SetupEndedNotice& operator=(const SetupEndedNotice&) = delete;
};

}  // namespace

void SetupScreen() {
  const SetupEndedNotice notice;
  SceneScope scope(kSetupScreenName);
  DrawFrame();
  const int device = RunMenu(kDeviceMenu);
  if (device == kAutodetectionChoice) {
    Autodetect();
    return;
  }
  const DeviceChoice& choice = kDeviceChoices[device];
  soundSettings.device = &SoundDeviceTable()[choice.device];
  soundSettings.outputMode = uint16_t((soundSettings.outputMode | choice.addMode) & ~choice.removeMode);
  if (choice.mixRate != 0) soundSettings.mixRate = choice.mixRate;
  soundSettings.port = kPorts[RunMenu(kPortMenu)];
  soundSettings.irq = kIrqs[RunMenu(kInterruptMenu)];
  const int dma = RunMenu(kDmaMenu);
  if (dma < int(std::size(kDmas))) soundSettings.dma = kDmas[dma];
}
