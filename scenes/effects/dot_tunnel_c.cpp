// The writhing dot tunnel: fixed rings, each dot displaced along an ellipse that turns with the phase.
#include <cmath>
#include <numbers>

#include "machine/screen.h"
#include "runtime/bios.h"
#include "runtime/console.h"
#include "runtime/heap.h"
#include "runtime/video_routines.h"
#include "scenes/effects/dot_tunnel.h"
#include "scenes/scenes.h"

namespace tunnel_c {

// The path's ellipse, half-axes 60 and 50; entry 255 is never read.
std::array<int16_t, 256> PathTableX{};
std::array<int16_t, 256> PathTableY{};
// The ring's curve: one period per 210 entries, values -8..8.
RingTableData RingTable{};

void BuildTables() {
  for (int i = 0; i < 256; ++i) {
    PathTableX[i] = int16_t(std::round(60 * std::cos(i * std::numbers::pi / 128)));
    PathTableY[i] = int16_t(std::round(50 * std::sin(i * std::numbers::pi / 128)));
  }
  for (int i = 0; i < 450; ++i) RingTable[i] = int16_t(std::round(8 * std::sin(i * 2 * std::numbers::pi / 210)));
}

// Rings centred on (140, 100), mirrored across by the negative divisor.
const TunnelShape kShape{140, 100, -12, 8, &RingTable};

uint16_t PathIndex(uint16_t phase, uint16_t a) {
  // A negative sum wraps at 16 bits first, so it lands one above its true residue.
  const uint16_t sum = uint16_t(200 - phase + a);
  return sum % 255;
}

void DrawFrame(State& state, uint8_t* buffer) {
  uint8_t c = 1;   // ring colour: black-blue at the centre, then the hues from 32 on
  uint8_t s = 1;   // gap to the next ring
  uint16_t r = 1;  // ring radius
  while (r < 100) {
    for (uint16_t a = 0; a <= 268; a += 2) {
      const uint16_t idx = PathIndex(state.phase, a);
      PlotTunnelDot(kShape, PathTableX[idx], PathTableY[idx], r, a, c, buffer);
    }
    r += s;
    if (r % 3 == 1) {
      ++s;
      ++c;
      if (c < 31) c = 32;
    }
  }
  state.phase = state.phase % 255 + 2;
}

}  // namespace tunnel_c

void DotTunnelC() {
  BiosSetVideoMode(0x13);
  tunnel_c::BuildTables();
  uint8_t* buffer = static_cast<uint8_t*>(GetMem(kScreenBytes));
  ClearFrameBuffer(buffer);
  tunnel_c::State state;  // P 30, n 1
  do {
    tunnel_c::DrawFrame(state, buffer);
    ShowFrameBuffer(buffer);
    PaceToDisplay();
    ClearFrameBuffer(buffer);
    ++state.frame;
  } while (state.frame <= 170);
  // Keys pressed during the tunnel are thrown away.
  while (KeyPressed()) ReadKey();
  FreeMem(buffer, kScreenBytes);
}
