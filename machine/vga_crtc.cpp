// The VGA's CRT controller: its registers behind the index and data ports.
#include "machine/vga_crtc.h"

#include "machine/ports.h"

namespace {

// The register that each index names.
constexpr uint8_t CrtController::*kRegisters[kCrtcRegisterCount] = {&CrtController::horizontalTotal,
                                                                    &CrtController::horizontalDisplayEnd,
                                                                    &CrtController::horizontalBlankStart,
                                                                    &CrtController::horizontalBlankEnd,
                                                                    &CrtController::horizontalRetraceStart,
                                                                    &CrtController::horizontalRetraceEnd,
                                                                    &CrtController::verticalTotal,
                                                                    &CrtController::overflow,
                                                                    &CrtController::presetRowScan,
                                                                    &CrtController::maxScanLine,
                                                                    &CrtController::cursorStart,
                                                                    &CrtController::cursorEnd,
                                                                    &CrtController::startAddressHigh,
                                                                    &CrtController::startAddressLow,
                                                                    &CrtController::cursorLocationHigh,
                                                                    &CrtController::cursorLocationLow,
                                                                    &CrtController::verticalRetraceStart,
                                                                    &CrtController::verticalRetraceEnd,
                                                                    &CrtController::verticalDisplayEnd,
                                                                    &CrtController::offset,
                                                                    &CrtController::underlineLocation,
                                                                    &CrtController::verticalBlankStart,
                                                                    &CrtController::verticalBlankEnd,
                                                                    &CrtController::modeControl,
                                                                    &CrtController::lineCompare};

}  // namespace

// A program selects a register through 3D4h, then reads or writes it through 3D5h; the index
// stays, so repeated data writes reach the same register. Index 0Ch with data 12h, then index 0Dh
// with data 34h, makes StartAddress() 1234h. The handlers keep a pointer to this object and a
// reference to rasterDirty, so both must stay in place for as long as the table can call them.
void CrtController::RegisterPorts(PortTable& ports, bool& rasterDirty) {
  // With no reader given, 3D4h reads FFh. The index is kept unmasked: 20h reaches no register
  // instead of wrapping to 00h.
  ports.Register(kCrtcIndex, nullptr, [this](uint8_t value) { index = value; });
  ports.Register(
      kCrtcData, [this]() -> uint8_t { return index < kCrtcRegisterCount ? this->*kRegisters[index] : 0xFF; },
      [this, &rasterDirty](uint8_t value) {
        // Without this check an index of 25 or more would run past the end of kRegisters;
        // returning here also leaves the raster flag alone.
        if (index >= kCrtcRegisterCount) return;
        // The whole byte is kept and the accessors mask it: 4Fh in maxScanLine reads back as 4Fh,
        // while CharacterRowLines() gives 16.
        this->*kRegisters[index] = value;
        // Set on each accepted write, even of an equal value or a kept timing register;
        // DisplayFrameNow then scans the raster anew.
        rasterDirty = true;
      });
}
