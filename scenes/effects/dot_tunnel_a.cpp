// The first dot tunnel: grey rings that close in on the centre, then race outward off the screen.
#include <cmath>
#include <numbers>

#include "machine/screen.h"
#include "runtime/bios.h"
#include "runtime/gfxkit.h"
#include "runtime/heap.h"
#include "runtime/video_routines.h"
#include "scenes/effects/dot_tunnel.h"
#include "scenes/scenes.h"

namespace tunnel_a {

// The ring's curve: one period per 240 entries, values -5..5.
RingTableData RingTable{};

void BuildRingTable() {
  for (int i = 0; i < 450; ++i) RingTable[i] = int16_t(std::round(4.8 * std::sin(i * std::numbers::pi / 120)));
}

// Rings centred on (160, 100), squashed by 17 across and 32 down.
const TunnelShape kShape{160, 100, 17, 32, &RingTable};

void DrawFrame(RushingTunnelState& state, uint8_t* buffer) {
  uint8_t c = 20;                  // ring colour: the grey ramp, capped at white
  uint8_t s = 1;                   // gap to the next ring
  uint16_t r = state.innerRadius;  // ring radius
  while (r < state.outerLimit) {
    for (uint16_t a = 0; a <= 356; a += 4) PlotTunnelDot(kShape, 0, 0, r, a, c, buffer);
    r += s;
    if (r % 3 == 0) {
      ++s;
      ++c;
      if (c > 31) c = 31;
    }
  }
  state.outerLimit += 40;
  state.innerRadius -= state.innerSpeed;
  if (state.innerRadius < 100) state.innerSpeed = -65;
}

}  // namespace tunnel_a

void DotTunnelA() {
  BiosSetVideoMode(0x13);
  tunnel_a::BuildRingTable();
  uint8_t* buffer = static_cast<uint8_t*>(GetMem(kScreenBytes));
  ClearFrameBuffer(buffer);
  RushingTunnelState state;  // R0 300, V 5, L 0
  do {
    tunnel_a::DrawFrame(state, buffer);
    ShowFrameBuffer(buffer);
    PaceToDisplay();
    ClearFrameBuffer(buffer);
  } while (state.innerRadius <= 1700);
  FreeMem(buffer, kScreenBytes);
  FadeToColour(63, 63, 63, 0);
}
