// The VGA's attribute controller: its registers behind the index and data port and its flip-flop.
#include "machine/vga_attr.h"

#include "machine/ports.h"

namespace {

// The register that each index from 10h on names (00h-0Fh are the palette).
constexpr uint8_t AttributeController::*kRegisters[kAttrRegisterCount - kAttrModeControl] = {
    &AttributeController::modeControl, &AttributeController::overscanColour, &AttributeController::colourPlaneEnable,
    &AttributeController::horizontalPanning, &AttributeController::colourSelect};

// The register that index names, or null past the last.
uint8_t* RegisterAt(AttributeController& attr, uint8_t index) {
  const int i = index & 0x1F;
  if (i < kAttrModeControl) return &attr.palette[size_t(i)];
  return i < kAttrRegisterCount ? &(attr.*kRegisters[i - kAttrModeControl]) : nullptr;
}

}  // namespace

void AttributeController::RegisterPorts(PortTable& ports, bool& rasterDirty) {
  ports.Register(
      kAttrIndexData, [this]() { return index; },
      [this, &rasterDirty](uint8_t value) {
        if (!dataNext) {
          index = value & 0x3F;
        } else if (uint8_t* reg = RegisterAt(*this, index)) {
          // The palette registers keep six bits.
          *reg = (index & 0x1F) < kAttrModeControl ? value & 0x3F : value;
          rasterDirty = true;
        }
        dataNext = !dataNext;
      });
  ports.Register(
      kAttrDataRead,
      [this]() -> uint8_t {
        const uint8_t* reg = RegisterAt(*this, index);
        return reg ? *reg : 0xFF;
      },
      nullptr);
}
