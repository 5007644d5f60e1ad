// The VGA units' ports: each register written through its index and data ports and read back, the
// indices past the last, the DAC's auto-increment, the attribute controller's flip-flop, and a
// register write alone that changes the picture making it drawn again.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "machine/cpu.h"
#include "machine/fonts.h"
#include "machine/palette.h"
#include "machine/ports.h"
#include "machine/scanout.h"
#include "machine/vga.h"
#include "runtime/bios.h"
#include "tests/testing.h"

namespace {

// Reads one register of a unit from the adapter's state, by its field's name.
using FieldReader = std::function<uint8_t(const Vga&)>;

template <typename Unit>
FieldReader Field(Unit Vga::*unit, uint8_t Unit::*field) {
  return [unit, field](const Vga& vga) { return (vga.*unit).*field; };
}

// Every register of the sequencer, the graphics controller and the CRT controller, at its index
// as the VGA's register reference gives it, with the field that holds it.
struct IndexedRegister {
  const char* name;
  uint16_t indexPort;
  uint16_t dataPort;
  uint8_t index;
  FieldReader field;
};

std::vector<IndexedRegister> IndexedRegisters() {
  const auto seq = [](const char* name, uint8_t index, uint8_t Sequencer::*field) {
    return IndexedRegister{name, 0x3C4, 0x3C5, index, Field(&Vga::seq, field)};
  };
  const auto gc = [](const char* name, uint8_t index, uint8_t GraphicsController::*field) {
    return IndexedRegister{name, 0x3CE, 0x3CF, index, Field(&Vga::gc, field)};
  };
  const auto crtc = [](const char* name, uint8_t index, uint8_t CrtController::*field) {
    return IndexedRegister{name, 0x3D4, 0x3D5, index, Field(&Vga::crtc, field)};
  };
  return {
      seq("reset", 0x00, &Sequencer::reset),
      seq("clocking mode", 0x01, &Sequencer::clockingMode),
      seq("map mask", 0x02, &Sequencer::mapMask),
      seq("character map select", 0x03, &Sequencer::characterMapSelect),
      seq("memory mode", 0x04, &Sequencer::memoryMode),
      gc("set/reset", 0x00, &GraphicsController::setReset),
      gc("enable set/reset", 0x01, &GraphicsController::enableSetReset),
      gc("colour compare", 0x02, &GraphicsController::colourCompare),
      gc("data rotate", 0x03, &GraphicsController::dataRotate),
      gc("read map select", 0x04, &GraphicsController::readMapSelect),
      gc("graphics mode", 0x05, &GraphicsController::graphicsMode),
      gc("miscellaneous", 0x06, &GraphicsController::miscellaneous),
      gc("colour don't care", 0x07, &GraphicsController::colourDontCare),
      gc("bit mask", 0x08, &GraphicsController::bitMask),
      crtc("horizontal total", 0x00, &CrtController::horizontalTotal),
      crtc("horizontal display end", 0x01, &CrtController::horizontalDisplayEnd),
      crtc("horizontal blank start", 0x02, &CrtController::horizontalBlankStart),
      crtc("horizontal blank end", 0x03, &CrtController::horizontalBlankEnd),
      crtc("horizontal retrace start", 0x04, &CrtController::horizontalRetraceStart),
      crtc("horizontal retrace end", 0x05, &CrtController::horizontalRetraceEnd),
      crtc("vertical total", 0x06, &CrtController::verticalTotal),
      crtc("overflow", 0x07, &CrtController::overflow),
      crtc("preset row scan", 0x08, &CrtController::presetRowScan),
      crtc("maximum scan line", 0x09, &CrtController::maxScanLine),
      crtc("cursor start", 0x0A, &CrtController::cursorStart),
      crtc("cursor end", 0x0B, &CrtController::cursorEnd),
      crtc("start address high", 0x0C, &CrtController::startAddressHigh),
      crtc("start address low", 0x0D, &CrtController::startAddressLow),
      crtc("cursor location high", 0x0E, &CrtController::cursorLocationHigh),
      crtc("cursor location low", 0x0F, &CrtController::cursorLocationLow),
      crtc("vertical retrace start", 0x10, &CrtController::verticalRetraceStart),
      crtc("vertical retrace end", 0x11, &CrtController::verticalRetraceEnd),
      crtc("vertical display end", 0x12, &CrtController::verticalDisplayEnd),
      crtc("offset", 0x13, &CrtController::offset),
      crtc("underline location", 0x14, &CrtController::underlineLocation),
      crtc("vertical blank start", 0x15, &CrtController::verticalBlankStart),
      crtc("vertical blank end", 0x16, &CrtController::verticalBlankEnd),
      crtc("mode control", 0x17, &CrtController::modeControl),
      crtc("line compare", 0x18, &CrtController::lineCompare),
  };
}

// Every register's value, to see that a write changed nothing else.
std::vector<uint8_t> AllRegisters(const Vga& vga) {
  std::vector<uint8_t> values;
  for (const IndexedRegister& r : IndexedRegisters()) values.push_back(r.field(vga));
  return values;
}

TEST(VgaPorts, EachIndexedRegisterTakesItsDataAndReadsItBackAlone) {
  TestPc t;
  BiosSetVideoMode(0x13);
  const std::vector<IndexedRegister> registers = IndexedRegisters();
  for (size_t i = 0; i < registers.size(); ++i) {
    const IndexedRegister& r = registers[i];
    SCOPED_TRACE(r.name);
    // A value unlike the register's mode-13h value and unlike its neighbours'.
    const uint8_t value = uint8_t(~r.field(t.pc.vga) ^ (r.index * 0x11));
    std::vector<uint8_t> expected = AllRegisters(t.pc.vga);
    expected[i] = value;
    OutPortB(r.indexPort, r.index);
    OutPortB(r.dataPort, value);
    EXPECT_EQ(r.field(t.pc.vga), value);
    EXPECT_EQ(InPortB(r.dataPort), value);
    // The index stays: a second read gives the same register; and no other register changed.
    EXPECT_EQ(InPortB(r.dataPort), value);
    EXPECT_EQ(AllRegisters(t.pc.vga), expected);
  }
}

TEST(VgaPorts, OneOutPortWSetsTheIndexAndTheDataOfARegister) {
  TestPc t;
  BiosSetVideoMode(0x13);
  for (const IndexedRegister& r : IndexedRegisters()) {
    SCOPED_TRACE(r.name);
    const uint8_t value = uint8_t(r.index * 0x0B + 0x35);
    OutPortW(r.indexPort, IndexedWord(r.index, value));
    EXPECT_EQ(r.field(t.pc.vga), value);
    EXPECT_EQ(InPortB(r.dataPort), value);
  }
}

TEST(VgaPorts, IndicesPastTheLastRegisterReadFFhAndTakeNoWrite) {
  TestPc t;
  BiosSetVideoMode(0x13);
  const struct {
    const char* unit;
    uint16_t indexPort, dataPort;
    int registers;  // the unit's count of registers, from the register reference
  } units[] = {
      {"sequencer", 0x3C4, 0x3C5, 5},
      {"graphics controller", 0x3CE, 0x3CF, 9},
      {"CRT controller", 0x3D4, 0x3D5, 25},
  };
  for (const auto& u : units)
    for (const int index : {u.registers, u.registers + 1, 0x7F, 0xFF}) {
      SCOPED_TRACE(std::string(u.unit) + " index " + std::to_string(index));
      const std::vector<uint8_t> before = AllRegisters(t.pc.vga);
      OutPortB(u.indexPort, uint8_t(index));
      OutPortB(u.dataPort, 0x5A);
      EXPECT_EQ(InPortB(u.dataPort), 0xFF);
      EXPECT_EQ(AllRegisters(t.pc.vga), before);
    }
}

TEST(Dac, EntriesWrittenAndReadInTurnAdvanceAndWrapAfterTheLast) {
  TestPc t;
  const struct {
    const char* what;
    uint8_t entry;               // written to 3C8h, then read from 3C7h
    std::vector<uint8_t> write;  // to 3C9h in turn
    std::vector<uint8_t> read;   // from 3C9h in turn, after 3C7h
  } cases[] = {
      {"one entry", 7, {1, 2, 3}, {1, 2, 3}},
      {"six bits of each component", 8, {0x40, 0xFF, 0x7F}, {0x00, 0x3F, 0x3F}},
      {"on to the next entry", 9, {10, 11, 12, 13, 14, 15}, {10, 11, 12, 13, 14, 15}},
      {"half an entry, then the rest", 20, {21, 22}, {21, 22, 0}},
      {"past entry 255 to entry 0", 255, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BiosSetVideoMode(0x13);
    // Clear the entries touched, so that a component left unwritten reads 0.
    for (const int e : {int(c.entry), (c.entry + 1) % 256})
      for (int component = 0; component < 3; ++component) t.pc.vga.dac.entries[size_t(e * 3 + component)] = 0;
    OutPortB(kDacWriteIndex, c.entry);
    for (const uint8_t v : c.write) OutPortB(kDacData, v);
    OutPortB(kDacReadIndex, c.entry);
    for (size_t i = 0; i < c.read.size(); ++i) EXPECT_EQ(InPortB(kDacData), c.read[i]) << "component " << i;
  }
  // The entries as the scan-out takes them: entry 255 and entry 0 from the last case.
  EXPECT_EQ(t.Dac(255), 0x010203u);
  EXPECT_EQ(t.Dac(0), 0x040506u);
}

TEST(Dac, TheReadAndWritePositionsMoveApart) {
  TestPc t;
  BiosSetVideoMode(0x13);
  OutPortB(kDacReadIndex, 1);  // entry 1 of the default palette: 00h, 00h, 2Ah
  OutPortB(kDacWriteIndex, 40);
  OutPortB(kDacData, 33);
  EXPECT_EQ(InPortB(kDacData), 0x00);
  OutPortB(kDacData, 34);
  EXPECT_EQ(InPortB(kDacData), 0x00);
  EXPECT_EQ(InPortB(kDacData), 0x2A);
  OutPortB(kDacData, 35);
  EXPECT_EQ(t.Dac(40), 0x212223u);
}

TEST(Dac, ItsColoursAreShownInEightBitsWithTheTopBitsRepeatedBelow) {
  const struct {
    uint8_t six;
    uint8_t eight;
  } cases[] = {{0, 0}, {1, 4}, {16, 65}, {32, 130}, {42, 170}, {62, 251}, {63, 255}};
  for (const auto& c : cases) {
    const uint8_t dac[6] = {0, 0, 0, c.six, uint8_t(c.six | 0xC0), c.six};
    const Rgb rgb = DacColour(dac, 1);
    EXPECT_EQ(rgb.red, c.eight) << int(c.six);
    EXPECT_EQ(rgb.green, c.eight) << int(c.six) << " with bits above the six";
    EXPECT_EQ(rgb.blue, c.eight) << int(c.six);
  }
}

TEST(AttributeController, Port3C0hTakesIndexAndDataInTurnUntilA3DAhReadResetsIt) {
  TestPc t;
  BiosSetVideoMode(3);             // mode control 0Ch, palette register 2 = 02h
  constexpr int kStatusRead = -1;  // a read of 3DAh: its value is the display's timing
  const struct {
    const char* what;
    uint16_t port;
    int value;  // written to port; for 3C1h and a read of 3C0h, the value read
    bool write;
  } steps[] = {
      {"reset", kInputStatus, kStatusRead, false},
      {"index: colour select", kAttrIndexData, 0x14, true},
      {"data", kAttrIndexData, 0x0C, true},
      {"read back", kAttrDataRead, 0x0C, false},
      {"index as written", kAttrIndexData, 0x14, false},
      {"index again: palette 1", kAttrIndexData, 0x01, true},
      {"palette keeps six bits", kAttrIndexData, 0xFA, true},
      {"read back", kAttrDataRead, 0x3A, false},
      {"index: palette 2", kAttrIndexData, 0x02, true},
      {"reset before its data", kInputStatus, kStatusRead, false},
      {"index, not data: palette 3", kAttrIndexData, 0x03, true},
      {"data", kAttrIndexData, 0x15, true},
      {"read back", kAttrDataRead, 0x15, false},
      {"index past the last register", kAttrIndexData, 0x15, true},
      {"ignored", kAttrIndexData, 0x77, true},
      {"reads FFh", kAttrDataRead, 0xFF, false},
      {"index with bit 5: mode control", kAttrIndexData, 0x30, true},
      {"index reads back with bit 5", kAttrIndexData, 0x30, false},
      {"mode control unchanged", kAttrDataRead, 0x0C, false},
  };
  for (const auto& s : steps) {
    if (s.write) {
      OutPortB(s.port, uint8_t(s.value));
    } else if (s.value == kStatusRead) {
      InPortB(s.port);
    } else {
      EXPECT_EQ(InPortB(s.port), s.value) << s.what;
    }
  }
  EXPECT_EQ(t.pc.vga.attr.colourSelect, 0x0C);
  EXPECT_EQ(t.pc.vga.attr.palette[1], 0x3A);
  EXPECT_EQ(t.pc.vga.attr.palette[2], 0x02);
  EXPECT_EQ(t.pc.vga.attr.palette[3], 0x15);
  EXPECT_EQ(t.pc.vga.attr.index, 0x30);
}

TEST(AttributeController, APaletteRegisterWrittenThroughItsPortRecoloursTheText) {
  TestPc t;
  BiosSetVideoMode(3);
  BiosSetCursorShape(0x20, 0);   // no cursor
  t.pc.vga.planes[0][0] = 0xDB;  // a full block in colour 1 on black
  t.pc.vga.planes[1][0] = 0x01;
  t.Advance(30);  // two frames
  ASSERT_FALSE(t.frames.empty());
  EXPECT_EQ(t.frames.back().pixels[3 * kTextRasterWidth + 3], 0x01);
  InPortB(kInputStatus);
  OutPortB(kAttrIndexData, 0x01);
  OutPortB(kAttrIndexData, 0x3A);
  OutPortB(kAttrIndexData, 0x20);  // the palette back to the display
  t.frames.clear();
  t.Advance(30);  // two frames
  ASSERT_FALSE(t.frames.empty());
  EXPECT_EQ(t.frames.back().pixels[3 * kTextRasterWidth + 3], 0x3A);
  EXPECT_EQ(t.frames.back().pixels[3 * kTextRasterWidth + 9 + 3], 0x00);  // the next cell, blank
}

TEST(VgaPorts, ACrtControllerWriteAloneThatChangesThePictureHasItDrawnAgain) {
  // Each write goes to a steady picture (nothing else changes on the screen) and changes what the
  // display shows; the frames after it must show the new picture, made from the registers as they
  // now are.
  const struct {
    const char* what;
    uint8_t mode;
    uint8_t index;
    uint8_t value;
  } cases[] = {
      {"mode 13h: four lines per row instead of two", 0x13, 0x09, 0x43},
      {"mode 13h: a shorter row pitch", 0x13, 0x13, 0x20},
      {"mode 13h: byte addressing instead of doubleword", 0x13, 0x14, 0x00},
      {"mode 13h: the start address's low byte", 0x13, 0x0D, 0x10},
      {"text: the cursor's first line", 0x03, 0x0A, 0x02},
      {"text: the cursor hidden", 0x03, 0x0A, 0x20},
      {"text: the cursor moved", 0x03, 0x0F, 0x05},
      {"text: eight lines per character row", 0x03, 0x09, 0x47},
      {"text: the start address's high byte", 0x03, 0x0C, 0x01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestPc t;
    BiosSetVideoMode(c.mode);
    // Something to see: a pattern over the first 64 KiB of every plane.
    for (int p = 0; p < 4; ++p)
      for (int i = 0; i < 65536; ++i) t.pc.vga.planes[p][i] = uint8_t((i * 7 + p * 3) >> 3);
    t.pc.vga.planes[1][0] = 0x1E;  // the text cursor's cell: yellow on blue
    t.pc.vga.rasterDirty = true;
    // The text cursor blinks every 8 frames and is shown in the first 8 of 16: let the display
    // settle just after it turns on, so that the frames after the write show it.
    t.Advance(120);
    while (t.pc.framesDisplayed % 16 != 1) t.Advance(5);
    t.frames.clear();
    std::vector<uint8_t> before;
    ScanOut(t.pc.vga, t.pc.vga.StartAddress(), t.pc.framesDisplayed, kTextFont8x16, before);
    OutPortW(kCrtcIndex, IndexedWord(c.index, c.value));
    // Two frames: a start address is taken at the retrace after the write.
    t.Advance(30);
    ASSERT_GE(t.frames.size(), 2u);
    const CapturedFrame& shown = t.frames.back();
    std::vector<uint8_t> now;
    ScanOut(t.pc.vga, t.pc.vga.StartAddress(), shown.number, kTextFont8x16, now);
    ASSERT_NE(now, before) << "the write does not change the picture: the case shows nothing";
    EXPECT_TRUE(shown.pixels == now) << "frame " << shown.number << " shows the picture of before the write";
  }
}

}  // namespace
