// The video routines that several scenes share: DAC entries set through the ports, the retrace
// awaited through the status port, frame buffers copied into video memory, pacing to the display.
#include "runtime/video_routines.h"

#include <cstring>

#include "machine/cpu.h"
#include "machine/ports.h"
#include "machine/screen.h"
#include "runtime/pc.h"

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  OutPortB(kDacWriteIndex, index);
  OutPortB(kDacData, red);
  OutPortB(kDacData, green);
  OutPortB(kDacData, blue);
}

void WaitForRetrace() {
  while ((InPortB(kInputStatus) & 0x08) == 0) {
  }
  while ((InPortB(kInputStatus) & 0x08) != 0) {
  }
}

void ClearFrameBuffer(uint8_t* buffer) { std::memset(buffer, 0, kScreenBytes); }

void ShowFrameBuffer(const uint8_t* buffer) { PokeVideoBlock(0, buffer, kScreenBytes); }

void PaceToDisplay() {
  Pc& pc = CurrentPc();
  const uint64_t shown = pc.framesDisplayed;
  pc.WaitUntil(Pc::RetraceStartNs(shown + 1) + kRetraceNs);
}
