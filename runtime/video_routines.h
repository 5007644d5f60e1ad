// The video routines that several scenes share: DAC entries set through the ports, the retrace
// awaited through the status port, frame buffers copied into video memory, pacing to the display.
#pragma once

#include <cstdint>

// Writes index to port 3C8h, then red, green and blue to port 3C9h.
void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// Reads port 3DAh until bit 3 is 1, then until it is 0: returns just after a retrace.
void WaitForRetrace();
// Writes kScreenBytes zero bytes into a frame buffer.
void ClearFrameBuffer(uint8_t* buffer);
// Copies a frame buffer's kScreenBytes bytes to the screen as one block, without waiting.
void ShowFrameBuffer(const uint8_t* buffer);
// Paces a scene that has no timing of its own to the display: waits until the display
// has taken its next picture (the start of the next vertical retrace) and that retrace ended.
void PaceToDisplay();
