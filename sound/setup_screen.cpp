// The sound setup screen: the text-mode menus in which the user picks the sound device,
// its port, IRQ and DMA, or asks for autodetection.
#include "sound/setup_screen.h"

#include <string>

#include "runtime/console.h"
#include "runtime/pc.h"
#include "sound/music.h"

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

// One choice of the device menu: its text, its device, the mode flags it adds and removes,
// and its mix rate (0 keeps the rate).
struct DeviceChoice {
  const char* text;
  int device;
  uint16_t addMode;
  uint16_t removeMode;
  uint16_t mixRate;
};

// Keys 1 to 5 of the device menu; key 6 is autodetection.
constexpr DeviceChoice kDeviceChoices[5] = {
    {"1. Gravis Ultrasound ", kGravisUltrasound, ModeStereo, ModeMono, 44100},
    {"2. SoundBlaster 16 / AWE 32 ", kSoundBlaster, ModeMono, ModeStereo, 10280},
    {"3. SoundBlaster PRO ", kSoundBlaster, ModeMono, ModeStereo, 10280},
    {"4. PRO AUDIO SPECTRUM ", kProAudioSpectrum, ModeMono, ModeStereo, 22050},
    {"5. AMIGA SOUND CHIP EMULATOR ", kNoSound, 0, 0, 0},
};
constexpr const char* kAutodetectionText = "6. AUTODETECTION ";

// The port, interrupt and DMA menus: each choice's text and value.
struct ValueChoice {
  const char* text;
  uint16_t value;
};
constexpr ValueChoice kPortChoices[5] = {
    {"1. 200 ", 0x200}, {"2. 210", 0x210}, {"3. 220", 0x220}, {"4. 230", 0x230}, {"5. 240", 0x240}};
constexpr ValueChoice kIrqChoices[5] = {{"1. 1 ", 1}, {"2. 3", 3}, {"3. 5", 5}, {"4. 7", 7}, {"5. 11", 11}};
constexpr ValueChoice kDmaChoices[3] = {{"1. 0 ", 0}, {"2. 1", 1}, {"3. 3", 3}};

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
  Window(1, 1, 80, 25);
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
    if (code != errOK) SoundError(KitErrorMessage(code));
    if (present == 1) soundSettings.device = &device;
  }
  if (soundSettings.device && soundSettings.device->hardware == SoundHardware::SoundBlaster) {
    soundSettings.outputMode = uint16_t((soundSettings.outputMode | ModeMono) & ~ModeStereo);
    soundSettings.mixRate = 10280;
  }
}

// The device menu; false when autodetection has chosen the device.
bool DeviceMenu() {
  for (;;) {
    Window(30, 8, 60, 17);
    WriteHeading(5, 2, "SOUND DEVICES : ");
    GotoXY(1, 3);
    for (const DeviceChoice& choice : kDeviceChoices) WriteLn(choice.text);
    WriteLn(kAutodetectionText);
    const char key = ReadKey();
    if (key == '6') {
      Autodetect();
      return false;
    }
    const int pick = ChoiceOf(key, 5);
    if (pick < 0) continue;
    const DeviceChoice& choice = kDeviceChoices[pick];
    soundSettings.device = &SoundDeviceTable()[choice.device];
    soundSettings.outputMode = uint16_t((soundSettings.outputMode | choice.addMode) & ~choice.removeMode);
    if (choice.mixRate != 0) soundSettings.mixRate = choice.mixRate;
    return true;
  }
}

// The port menu, on a freshly drawn frame.
void PortMenu() {
  for (;;) {
    DrawFrame();
    Window(32, 9, 50, 17);
    WriteHeading(5, 1, "BASE PORTS : ");
    for (int i = 0; i < 5; ++i) {
      GotoXY(7, 2 + i);
      WriteLn(kPortChoices[i].text);
    }
    GotoXY(7, 7);
    const int pick = ChoiceOf(ReadKey(), 5);
    if (pick < 0) continue;
    soundSettings.port = kPortChoices[pick].value;
    return;
  }
}

// The interrupt menu, in a cleared rectangle.
void InterruptMenu() {
  for (;;) {
    Window(31, 9, 50, 17);
    ClrScr();
    WriteHeading(5, 1, "IRQ VALUES : ");
    for (int i = 0; i < 5; ++i) {
      GotoXY(8, 2 + i);
      WriteLn(kIrqChoices[i].text);
    }
    GotoXY(1, 7);
    const int pick = ChoiceOf(ReadKey(), 5);
    if (pick < 0) continue;
    soundSettings.irq = uint8_t(kIrqChoices[pick].value);
    return;
  }
}

// The DMA menu, in a cleared rectangle; keys 4 and 5 keep the device's own channel.
void DmaMenu() {
  for (;;) {
    Window(32, 9, 50, 17);
    ClrScr();
    WriteHeading(5, 1, "DMA VALUES : ");
    for (int i = 0; i < 3; ++i) {
      GotoXY(8, 3 + i);
      WriteLn(kDmaChoices[i].text);
    }
    GotoXY(1, 6);
    const int pick = ChoiceOf(ReadKey(), 5);
    if (pick < 0) continue;
    if (pick < 3) soundSettings.dma = uint8_t(kDmaChoices[pick].value);
    return;
  }
}

}  // namespace

void SetupScreen() {
  SceneScope scope("SetupScreen");
  DrawFrame();
  if (!DeviceMenu()) return;
  PortMenu();
  InterruptMenu();
  DmaMenu();
}
