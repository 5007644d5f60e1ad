// The VGA's DAC: its index and data ports.
#include "machine/vga_dac.h"

#include "machine/ports.h"

void Dac::RegisterPorts(PortTable& ports) {
  constexpr int kComponents = 256 * 3;
  ports.Register(kDacReadIndex, nullptr, [this](uint8_t entry) { readPos = entry * 3; });
  ports.Register(kDacWriteIndex, nullptr, [this](uint8_t entry) { writePos = entry * 3; });
  ports.Register(
      kDacData,
      [this]() {
        const uint8_t value = entries[readPos];
        readPos = (readPos + 1) % kComponents;
        return value;
      },
      [this](uint8_t value) {
        // The DAC keeps six bits of each component.
        entries[writePos] = value & 0x3F;
        writePos = (writePos + 1) % kComponents;
      });
}
