// Lattice hashes, value noise and fractal sums of it; the same on every run.
#include "tools/picturegen/noise.h"

#include <cstdint>

// Multiplies each coordinate by its own odd constant, then mixes with shifts and further
// multiplications so that neighbouring lattice points give unrelated values. Negative coordinates
// wrap through the unsigned cast. The low 24 bits fit a float exactly, and dividing by 16777215
// makes both 0 and 1 reachable.
float Hash3(int x, int y, int z) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
               static_cast<uint32_t>(z) * 0xcb1ab31fu;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xffffff) / 16777215.0f;
}

float ValueNoise(Vec3 p) {
  // Floor, not a plain cast, keeps cells continuous below zero: -0.3 gives cell -1 and fraction
  // 0.7.
  float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
  float tx = p.x - fx, ty = p.y - fy, tz = p.z - fz;
  // The weights have zero slope at 0 and 1, so no crease shows at cell borders.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  tz = tz * tz * (3 - 2 * tz);
  float c[2][2][2];
  for (int dz = 0; dz < 2; ++dz)
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) c[dz][dy][dx] = Hash3(ix + dx, iy + dy, iz + dz);
  float x00 = Mix(c[0][0][0], c[0][0][1], tx), x10 = Mix(c[0][1][0], c[0][1][1], tx);
  float x01 = Mix(c[1][0][0], c[1][0][1], tx), x11 = Mix(c[1][1][0], c[1][1][1], tx);
  return Mix(Mix(x00, x10, ty), Mix(x01, x11, ty), tz) * 2.0f - 1.0f;
}

// Needs octaves of at least 1, since norm is the divisor. Three octaves weigh 0.5, 0.25 and 0.125,
// and dividing by 0.875 restores the range.
float Fbm(Vec3 p, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * ValueNoise(p);
    norm += amp;
    // The uneven factors and offsets keep the octaves' lattices from lining up.
    p = Vec3{p.x * 2.03f + 17.1f, p.y * 2.01f - 3.7f, p.z * 1.99f + 9.3f};
    amp *= 0.5f;
  }
  return sum / norm;
}
