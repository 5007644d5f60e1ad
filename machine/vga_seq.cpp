// The VGA's sequencer: its registers behind the index and data ports.
#include "machine/vga_seq.h"

#include "machine/ports.h"

namespace {

// The register that each index names.
constexpr uint8_t Sequencer::*kRegisters[kSeqRegisterCount] = {&Sequencer::reset, &Sequencer::clockingMode,
                                                               &Sequencer::mapMask, &Sequencer::characterMapSelect,
                                                               &Sequencer::memoryMode};

}  // namespace

void Sequencer::RegisterPorts(PortTable& ports, bool& rasterDirty) {
  ports.Register(kSeqIndex, nullptr, [this](uint8_t value) { index = value; });
  ports.Register(
      kSeqData, [this]() -> uint8_t { return index < kSeqRegisterCount ? this->*kRegisters[index] : 0xFF; },
      [this, &rasterDirty](uint8_t value) {
        if (index >= kSeqRegisterCount) return;
        this->*kRegisters[index] = value;
        rasterDirty = true;
      });
}
