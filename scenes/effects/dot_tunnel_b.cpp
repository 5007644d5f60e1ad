// The dot tunnel whose rings change shape every frame: a ring table rebuilt at a rising frequency.
#include <cmath>
#include <numbers>

#include "machine/screen.h"
#include "runtime/bios.h"
#include "runtime/gfxkit.h"
#include "runtime/heap.h"
#include "runtime/video_routines.h"
#include "scenes/effects/dot_tunnel.h"
#include "scenes/scenes.h"

namespace tunnel_b {

// The ring's curve at this frame's frequency; entries 447..449 are never read.
RingTableData RingTable{};

void BuildRingTable(double k) {
  for (int i = 0; i <= 446; ++i) RingTable[i] = int16_t(std::round(4.8 * std::sin(i * k * std::numbers::pi / 360)));
}

// Tunnel A's centre and divisors.
const TunnelShape kShape{160, 100, 17, 32, &RingTable};

void DrawFrame(RushingTunnelState& state, uint8_t* buffer) {
  ++state.frame;
  BuildRingTable(state.frequency);
  state.frequency += 0.87;
  uint8_t c = 20;                  // ring colour: from the first rise on, white and the hues
  uint8_t s = 1;                   // gap to the next ring
  uint16_t r = state.innerRadius;  // ring radius
  while (r < state.outerLimit) {
    for (uint16_t a = 0; a <= 356; a += 4) PlotTunnelDot(kShape, 0, 0, r, a, c, buffer);
    r += s;
    if (r % 3 == 0) {
      ++s;
      ++c;
      if (c < 31) c = 31;
    }
  }
  state.outerLimit += 40;
  state.innerRadius -= state.innerSpeed;
  if (state.innerRadius < 1) state.innerSpeed = -25;
}

void AfterShow(RushingTunnelState& state) {
  if (state.innerRadius > 400) state.innerSpeed = 25;
}

}  // namespace tunnel_b

void DotTunnelB() {
  BiosSetVideoMode(0x13);
  uint8_t* buffer = static_cast<uint8_t*>(GetMem(kScreenBytes));
  ClearFrameBuffer(buffer);
  RushingTunnelState state;  // R0 300, V 5, L 0, n 1, k 1
  do {
    tunnel_b::DrawFrame(state, buffer);
    ShowFrameBuffer(buffer);
    PaceToDisplay();
    ClearFrameBuffer(buffer);
    tunnel_b::AfterShow(state);
  } while (state.frame <= 80);
  FreeMem(buffer, kScreenBytes);
  FadeToColour(63, 63, 63, 0);
}
