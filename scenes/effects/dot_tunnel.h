// The dot tunnels' shared mechanism: ring tables, dot placement and each tunnel's frame.
#pragma once

#include <array>
#include <cstdint>

// A ring table: 450 small rounded sines; a dot at angle index a reads entries a + 90 and a.
using RingTableData = std::array<int16_t, 450>;

// How a tunnel places its dots: its centre, its two divisors and its own ring table.
struct TunnelShape {
  int16_t centreX;
  int16_t centreY;
  int16_t divisorX;  // divides r x RingTable[a + 90]
  int16_t divisorY;  // divides r x RingTable[a]
  const RingTableData* ringTable;
};

// Writes one dot of a ring of radius r at angle index a in colour c into the frame buffer;
// a dot off the screen (either coordinate, read as unsigned 16-bit, too large) is skipped.
void PlotTunnelDot(const TunnelShape& shape, int16_t xoff, int16_t yoff, uint16_t r, uint16_t a, uint8_t c,
                   uint8_t* buffer);

// Tunnels A and B: the inner ring's radius and speed, and the outer limit of the rings.
struct RushingTunnelState {
  int16_t innerRadius = 300;  // R0: radius of a frame's first ring
  int16_t innerSpeed = 5;     // V: subtracted from R0 after each frame
  int32_t outerLimit = 0;     // L: rings are drawn while their radius is below it
  int16_t frame = 1;          // n: tunnel B's frame counter for its end test
  double frequency = 1;       // k: tunnel B's ring frequency
};

// Tunnel A.
namespace tunnel_a {
// round(4.8 sin(i pi / 120)) for i = 0..449, built at scene start.
extern RingTableData RingTable;
void BuildRingTable();
// Centre (160, 100), divisors 17 and 32.
extern const TunnelShape kShape;
// Draws one frame's rings into buffer and moves R0 and L on (the frame's steps before the show).
void DrawFrame(RushingTunnelState& state, uint8_t* buffer);
}  // namespace tunnel_a

// Tunnel B.
namespace tunnel_b {
// round(4.8 sin(i k pi / 360)) for i = 0..446, rebuilt every frame with that frame's k.
extern RingTableData RingTable;
void BuildRingTable(double k);
// Tunnel A's centre and divisors over its own table.
extern const TunnelShape kShape;
// Counts the frame, rebuilds the table, draws the rings and moves R0 and L on.
void DrawFrame(RushingTunnelState& state, uint8_t* buffer);
// The speed rule that follows the show: back inward once R0 has passed 400.
void AfterShow(RushingTunnelState& state);
}  // namespace tunnel_b

// Tunnel C.
namespace tunnel_c {
// round(60 cos(i pi / 128)) and round(50 sin(i pi / 128)) for i = 0..255.
extern std::array<int16_t, 256> PathTableX;
extern std::array<int16_t, 256> PathTableY;
// round(8 sin(2 pi i / 210)) for i = 0..449.
extern RingTableData RingTable;
void BuildTables();
// Centre (140, 100), divisors -12 and 8.
extern const TunnelShape kShape;
// The path index of a dot: 200 - P + a as an unsigned 16-bit number, modulo 255.
uint16_t PathIndex(uint16_t phase, uint16_t a);

struct State {
  uint16_t phase = 30;  // P: shifts the path tables from frame to frame
  int16_t frame = 1;    // n: counts frames for the end test
};
// Draws the 21 rings at the current phase into buffer and advances the phase.
void DrawFrame(State& state, uint8_t* buffer);
}  // namespace tunnel_c
