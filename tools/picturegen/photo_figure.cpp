// Pieces of a dressed figure for the photographs: limbs, hands, a suit, folds of cloth.
#include "tools/picturegen/photo_figure.h"

#include <algorithm>

#include "tools/picturegen/noise.h"

// Computes distance fields, in head units, for a figure's hands and suit, and helps pose limbs and
// wrinkle cloth. JointBetween finds the elbow or knee, and HandDistance works in a wrist frame
// from FrameAlong, which needs forward and up not parallel. For the suit, SuitDistance gives the
// shape, SuitPartAt names the part at a point, and SuitLook turns that part into a Surface. The
// first two repeat the lean, lapel opening and button heights, so a change to one must be matched
// in the other.
Frame FrameAlong(Vec3 origin, Vec3 forward, Vec3 up) {
  Frame f;
  f.origin = origin;
  f.z = Normalize(forward);
  f.x = Normalize(Cross(up, f.z));
  f.y = Cross(f.z, f.x);
  return f;
}

// Law of cosines: along is the joint's distance down the root-end axis and out its offset towards
// hint. With both lengths 1 and the end 1.2 away, along is 0.6 and out 0.8. Root and end must
// differ, and hint must not lie along the axis.
Vec3 JointBetween(Vec3 root, Vec3 end, float upper, float lower, Vec3 hint) {
  Vec3 axis = end - root;
  // An end out of reach is treated as just within it, which keeps a slight bend.
  float reach = std::min(Length(axis), (upper + lower) * 0.999f);
  Vec3 dir = Normalize(axis);
  float along = (upper * upper - lower * lower + reach * reach) / (2.0f * reach);
  float out = std::sqrt(std::max(0.0f, upper * upper - along * along));
  Vec3 bend = Normalize(hint - dir * Dot(hint, dir));
  return root + dir * along + bend * out;
}

float HandDistance(Vec3 p, Vec3 wrist, Vec3 forward, Vec3 back, float size, float curl, float thumbSide) {
  Frame f = FrameAlong(wrist, forward, back);
  Vec3 q = f.ToLocal(p) * (1.0f / size);
  // The hand is modelled with its thumb at negative x; thumbSide +1 mirrors the point, so the
  // thumb appears at positive x.
  q.x *= -thumbSide;
  // Far points get the distance to a ball of radius 0.7 and skip the fingers. The hand must stay
  // inside that ball if it is reshaped.
  if (Length(q - Vec3{0, 0, 0.45f}) > 0.9f) return (Length(q - Vec3{0, 0, 0.45f}) - 0.7f) * size;
  float palm = SdRoundBox(q - Vec3{0.0f, 0.0f, 0.24f}, Vec3{0.18f, 0.055f, 0.22f}, 0.05f);
  float d = palm;
  // Four fingers from the knuckles, bending towards the palm.
  const float xs[4] = {-0.14f, -0.047f, 0.047f, 0.135f};
  const float lengths[4] = {0.30f, 0.37f, 0.39f, 0.35f};
  for (int i = 0; i < 4; ++i) {
    Vec3 k{xs[i], 0.0f, 0.44f};
    // At curl 1 the bend is 1.3 radians: the first segment turns 0.65 and the second 1.56, nearly
    // square to the palm.
    float bend = curl * 1.3f;
    Vec3 mid = k + Vec3{0.0f, -std::sin(bend * 0.5f), std::cos(bend * 0.5f)} * (lengths[i] * 0.5f);
    Vec3 end = mid + Vec3{0.0f, -std::sin(bend * 1.2f), std::cos(bend * 1.2f)} * (lengths[i] * 0.5f);
    // Knuckles stand a little proud; the fingers taper and meet the palm with a small web.
    float finger = std::min(SdRoundCone(q, k, mid, 0.043f, 0.038f), SdRoundCone(q, mid, end, 0.037f, 0.03f));
    finger = std::min(finger, SdSphere(q - k - Vec3{0.0f, 0.025f, 0.0f}, 0.045f));
    d = SmoothMin(d, finger, 0.015f);
  }
  // The thumb along the palm's side.
  Vec3 t0{-0.19f, -0.04f, 0.08f};
  Vec3 t1 = t0 + Normalize(Vec3{-0.35f, -0.35f - 0.3f * curl, 0.8f}) * 0.2f;
  Vec3 t2 = t1 + Normalize(Vec3{0.1f + 0.4f * curl, -0.3f - 0.3f * curl, 0.9f}) * 0.17f;
  d = SmoothMin(d, std::min(SdRoundCone(q, t0, t1, 0.07f, 0.052f), SdRoundCone(q, t1, t2, 0.052f, 0.042f)), 0.05f);
  return d * size;
}

float Folds(Vec3 p, Vec3 across, float spacing, float depth, float seed) {
  float wobble = ValueNoise(Vec3{p.x * 1.7f + seed, p.y * 1.7f, p.z * 1.7f - seed}) +
                 0.5f * ValueNoise(Vec3{p.x * 3.1f - seed, p.y * 3.1f, p.z * 3.1f + seed});
  // One fold per spacing travelled along across, so the ridges lie at right angles to it; across
  // should have unit length.
  float phase = Dot(p, across) / spacing + 1.1f * wobble;
  float s = 0.5f + 0.5f * std::sin(phase * 6.2831853f);
  float strength = Clamp(0.3f + 0.9f * ValueNoise(Vec3{p.x * 1.1f - seed, p.y * 1.1f + 3.0f, p.z * 1.1f}), 0.0f, 1.0f);
  // The result runs from -depth to 0, so adding it to a distance only swells the cloth outwards.
  return -depth * s * s * strength;
}

namespace {

// Half width of the lapels' opening at height y (zero below the top button).
float OpeningHalf(const SuitShape& s, float y) {
  if (y < s.openBottom) return 0.0f;
  float t = Clamp((y - s.openBottom) / (s.openTop - s.openBottom), 0.0f, 1.0f);
  // With the default shape, y = 5.1 gives t = 0.5 and a half width of 0.24.
  return 0.03f + 0.42f * t;
}

}  // namespace

float SuitDistance(const SuitShape& s, Vec3 p) {
  // A shear pivoting at the waist: with hunch 0.2, a point 1.3 above it moves 0.26 forward.
  float lean = s.hunch * (p.y - s.waistY);
  Vec3 q{p.x, p.y, p.z - lean};
  float d = SdEllipsoid(q - Vec3{0.0f, s.chestY, 0.0f}, Vec3{s.shoulderHalf * 0.86f, 1.05f, 0.62f});
  d = SmoothMin(d,
                SdCapsule(q, Vec3{-s.shoulderHalf + 0.25f, s.shoulderY - 0.28f, -0.06f},
                          Vec3{s.shoulderHalf - 0.25f, s.shoulderY - 0.28f, -0.06f}, 0.3f),
                0.35f);
  d = SmoothMin(d, SdEllipsoid(q - Vec3{0.0f, s.waistY, 0.06f}, Vec3{0.92f, 0.95f, 0.63f}), 0.4f);
  d = SmoothMin(d, SdEllipsoid(q - Vec3{0.0f, s.hipY + 0.35f, 0.0f}, Vec3{1.0f, 0.55f, 0.68f}), 0.3f);
  d = SmoothMax(d, s.hipY - p.y, 0.05f);
  // The shirt shows in the V, set a little back from the lapels' edges.
  float half = OpeningHalf(s, p.y);
  if (half > 0 && p.z > 0.1f) {
    float inside = half - std::fabs(p.x);
    // Adding to the distance sinks the surface, here by up to 0.035 inside the V.
    d += 0.035f * SmoothStep(-0.01f, 0.03f, inside);
    // The lapels: rolled, a little proud of the jacket.
    float lapel = SmoothStep(0.0f, 0.04f, -inside) * (1.0f - SmoothStep(0.22f, 0.3f, -inside));
    d -= 0.012f * lapel;
  }
  // The collar of the shirt round the neck.
  Vec3 c = q - Vec3{0.0f, s.shoulderY + 0.02f, -0.06f};
  c = RotateX(c, 0.25f);
  float collar = SdTorus(c, 0.30f, 0.055f);
  collar = SmoothMax(collar, std::fabs(c.y) - 0.09f, 0.01f);
  d = std::min(d, collar);
  // Buttons.
  for (float by : {s.openBottom - 0.08f, s.openBottom - 0.85f}) {
    float b = SdEllipsoid(q - Vec3{0.0f, by, 0.0f}, Vec3{0.065f, 0.065f, 0.66f});
    d = std::min(d, b);
  }
  return d;
}

SuitPart SuitPartAt(const SuitShape& s, Vec3 p) {
  float lean = s.hunch * (p.y - s.waistY);
  Vec3 q{p.x, p.y, p.z - lean};
  // Tested first, so the collar wins over the lapels and tie at the neck.
  if (p.y > s.shoulderY - 0.15f && std::fabs(p.x) < 0.45f) return SuitPart::kShirt;
  for (float by : {s.openBottom - 0.08f, s.openBottom - 0.85f})
    if (q.z > 0.3f && Length(Vec3{q.x, q.y - by, 0.0f}) < 0.07f) return SuitPart::kButton;
  float half = OpeningHalf(s, p.y);
  if (half > 0 && q.z > 0.1f) {
    float inside = half - std::fabs(p.x);
    // The tie widens downwards: with openTop at 6.0, its half width is 0.055 at y = 5.8 and 0.105
    // at 4.6.
    float tieHalf = 0.055f + 0.05f * Clamp((s.openTop - 0.2f - p.y) / 1.2f, 0.0f, 1.0f);
    if (inside > 0.0f) return std::fabs(p.x) < tieHalf && p.y < s.openTop + 0.1f ? SuitPart::kTie : SuitPart::kShirt;
    // 0.26 is the middle of the 0.22 to 0.3 fade that ends the raised lapel in SuitDistance.
    if (-inside < 0.26f) return SuitPart::kLapel;
  }
  return SuitPart::kJacket;
}

Surface SuitLook(SuitPart part, Vec3 p, float tone) {
  Surface s;
  switch (part) {
    case SuitPart::kShirt:
      s.albedo = 0.78f;
      s.wrap = 0.4f;
      break;
    case SuitPart::kTie: {
      // Using x + y makes the stripes diagonal, repeating every 0.157 of that sum.
      float stripe = 0.5f + 0.5f * std::sin((p.x + p.y) * 40.0f);
      s.albedo = 0.12f + 0.16f * SmoothStep(0.3f, 0.7f, stripe);
      s.specular = 0.15f;
      s.shininess = 20.0f;
      break;
    }
    case SuitPart::kButton:
      s.albedo = 0.04f;
      s.specular = 0.6f;
      s.shininess = 60.0f;
      break;
    case SuitPart::kLapel:
      s.albedo = tone * 1.1f;
      s.sheen = 0.35f;
      s.specular = 0.08f;
      s.shininess = 12.0f;
      break;
    default: {
      float weave = ValueNoise(Vec3{p.x * 30.0f, p.y * 30.0f, p.z * 30.0f});
      s.albedo = tone * (1.0f + 0.12f * weave);
      s.sheen = 0.25f;
      s.wrap = 0.15f;
      break;
    }
  }
  return s;
}
