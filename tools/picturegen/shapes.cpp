// Signed distances of the primitive shapes and their smooth blends.
#include "tools/picturegen/shapes.h"

#include <algorithm>

float SdSphere(Vec3 p, float r) { return Length(p) - r; }

float SdEllipsoid(Vec3 p, Vec3 radii) {
  float k0 = Length(p / radii);
  float k1 = Length(p / (radii * radii));
  // Near the centre k0 and k1 both vanish, so the quotient gives way to the depth along the
  // shortest radius.
  if (k1 < 1e-9f) return -std::min(radii.x, std::min(radii.y, radii.z));
  return k0 * (k0 - 1.0f) / k1;
}

float SdCapsule(Vec3 p, Vec3 a, Vec3 b, float r) {
  Vec3 pa = p - a, ba = b - a;
  // The clamp keeps the nearest axis point between the ends; a and b must differ.
  float h = Clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
  return Length(pa - ba * h) - r;
}

float SdRoundCone(Vec3 p, Vec3 a, Vec3 b, float ra, float rb) {
  // A capsule whose radius runs from ra at a to rb at b.
  Vec3 ba = b - a;
  float l2 = Dot(ba, ba);
  float rr = ra - rb;
  float a2 = l2 - rr * rr;
  float il2 = 1.0f / l2;
  Vec3 pa = p - a;
  float y = Dot(pa, ba);
  float z = y - l2;
  // Scaled by l2, like y2 and z2, so one il2 after the root restores true lengths.
  Vec3 xv = pa * l2 - ba * y;
  float x2 = Dot(xv, xv);
  float y2 = y * y * l2;
  float z2 = z * z * l2;
  float k = (rr > 0 ? 1.0f : -1.0f) * rr * rr * x2;
  // Past the slanted side's end at b, only b's sphere counts; the next test does likewise for a.
  if ((z > 0 ? 1.0f : -1.0f) * a2 * z2 > k) return std::sqrt(x2 + z2) * il2 - rb;
  if ((y > 0 ? 1.0f : -1.0f) * a2 * y2 < k) return std::sqrt(x2 + y2) * il2 - ra;
  return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - ra;
}

float SdRoundBox(Vec3 p, Vec3 half, float r) {
  // The box shrinks by r before the rounding grows it back, so half includes the rounding: half.x
  // 1 and r 0.2 still end at x = 1.
  Vec3 q = Abs(p) - half + Vec3{r, r, r};
  Vec3 m{std::max(q.x, 0.0f), std::max(q.y, 0.0f), std::max(q.z, 0.0f)};
  return Length(m) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f) - r;
}

float SdTorus(Vec3 p, float major, float minor) {
  float q = std::sqrt(p.x * p.x + p.z * p.z) - major;
  return std::sqrt(q * q + p.y * p.y) - minor;
}

float SdCylinder(Vec3 p, float r, float halfHeight) {
  float dx = std::sqrt(p.x * p.x + p.z * p.z) - r;
  float dy = std::fabs(p.y) - halfHeight;
  float outside = std::sqrt(std::max(dx, 0.0f) * std::max(dx, 0.0f) + std::max(dy, 0.0f) * std::max(dy, 0.0f));
  return std::min(std::max(dx, dy), 0.0f) + outside;
}

float SmoothMin(float a, float b, float k) {
  if (k <= 0) return std::min(a, b);
  float h = std::max(k - std::fabs(a - b), 0.0f) / k;
  // Equal distances with k = 0.4 give h = 1 and dip by 0.1; those k or more apart stay a plain
  // minimum.
  return std::min(a, b) - h * h * k * 0.25f;
}

float SmoothMax(float a, float b, float k) { return -SmoothMin(-a, -b, k); }
