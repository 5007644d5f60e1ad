// The VGA's graphics controller: its registers behind the index and data ports.
#include "machine/vga_gc.h"

#include "machine/ports.h"

namespace {

// The register that each index names.
constexpr uint8_t GraphicsController::*kRegisters[kGcRegisterCount] = {
    &GraphicsController::setReset,      &GraphicsController::enableSetReset, &GraphicsController::colourCompare,
    &GraphicsController::dataRotate,    &GraphicsController::readMapSelect,  &GraphicsController::graphicsMode,
    &GraphicsController::miscellaneous, &GraphicsController::colourDontCare, &GraphicsController::bitMask};

}  // namespace

void GraphicsController::RegisterPorts(PortTable& ports) {
  ports.Register(kGcIndex, nullptr, [this](uint8_t value) { index = value; });
  ports.Register(
      kGcData, [this]() -> uint8_t { return index < kGcRegisterCount ? this->*kRegisters[index] : 0xFF; },
      [this](uint8_t value) {
        if (index < kGcRegisterCount) this->*kRegisters[index] = value;
      });
}
