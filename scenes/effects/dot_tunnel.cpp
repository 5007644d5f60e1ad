// Dot placement for the three dot tunnels: one single-pixel dot of a ring into the frame buffer.
#include "scenes/effects/dot_tunnel.h"

#include "machine/screen.h"

void PlotTunnelDot(const TunnelShape& shape, int16_t xoff, int16_t yoff, uint16_t r, uint16_t a, uint8_t c,
                   uint8_t* buffer) {
  const RingTableData& ring = *shape.ringTable;
  // The products and quotients are 32-bit signed, r unsigned and the entries signed;
  // the coordinates keep the low 16 bits of their sums.
  const int32_t dx = int32_t(r) * ring[a + 90] / shape.divisorX;
  const int32_t dy = int32_t(r) * ring[a] / shape.divisorY;
  const uint16_t x = uint16_t(shape.centreX + xoff + dx);
  const uint16_t y = uint16_t(shape.centreY + yoff + dy);
  // Read as unsigned, a negative coordinate is as far off the screen as a large one.
  if (x >= kScreenWidth) return;
  if (y >= kScreenHeight) return;
  buffer[y * kScreenWidth + x] = c;
}
