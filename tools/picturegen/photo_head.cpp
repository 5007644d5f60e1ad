// A human head for the photographs: skull, face, eyes, ears, neck and hair as one distance
// field, and the look of skin, lips, brows, eyes and hair.
#include "tools/picturegen/photo_head.h"

#include <algorithm>

#include "tools/picturegen/noise.h"
#include "tools/picturegen/shapes.h"

namespace {

// The eyeballs: centre (one side), radius. The cornea lies at z = 0.38.
constexpr float kEyeX = 0.175f, kEyeY = 0.0f, kEyeZ = 0.312f, kEyeR = 0.068f;
constexpr float kEyeHalfWidth = 0.085f;

float Cut(float d, float cut, float k) { return SmoothMax(d, -cut, k); }

// The margins of the upper and lower lid over the opening, u from -1 (inner corner) to
// +1 (outer corner), as heights above the eye's centre.
void LidMargins(const HeadShape& s, float u, float& upper, float& lower) {
  float w = std::max(0.0f, 1.0f - u * u);
  float lean = s.feminine ? 0.010f : 0.004f;  // outer corners lift a little
  upper = 0.037f * s.eyeOpen * std::pow(w, 0.65f) + lean * u - 0.002f + 0.006f * u * w;
  lower = -0.021f * std::pow(w, 0.9f) + 0.5f * lean * u - 0.003f;
}

Vec3 EyeSpace(Vec3 p) { return {std::fabs(p.x) - kEyeX, p.y - kEyeY, p.z - kEyeZ}; }

Vec3 GazeFor(const HeadShape& s, float side) {
  Vec3 g = Normalize(s.gaze);
  // Both eyes converge a little on a point about a metre away.
  return Normalize(Vec3{g.x * side - 0.03f, g.y, g.z});
}

float EyeballDistance(const HeadShape& s, Vec3 p) {
  Vec3 q = EyeSpace(p);
  float side = p.x >= 0 ? 1.0f : -1.0f;
  Vec3 g = GazeFor(s, side);
  float ball = SdSphere(q, kEyeR);
  float cornea = SdSphere(q - g * 0.03f, 0.045f);
  return SmoothMin(ball, cornea, 0.012f);
}

float LidsDistance(const HeadShape& s, Vec3 p) {
  // The lids are a ball a little larger than the eyeball, split open by the almond.
  Vec3 q = EyeSpace(p);
  float ball = SdSphere(q, kEyeR + 0.011f);
  float u = q.x / kEyeHalfWidth;
  float upper, lower;
  LidMargins(s, u, upper, lower);
  float open = std::min(upper - q.y, q.y - lower);
  open = std::min(open, (1.0f - std::fabs(u)) * kEyeHalfWidth * 0.5f);
  open = std::min(open, q.z + 0.02f);
  return SmoothMax(ball, open, 0.003f);
}

float UpperLipDistance(const HeadShape& s, Vec3 p) {
  float ax = std::fabs(p.x);
  // A bow: the middle is fuller and dips, the corners thin out.
  float bow = 0.008f * std::exp(-ax * ax / 0.0012f);
  Vec3 c{0, -0.343f - 0.25f * s.mouthOpen * 0.04f + bow * 0.3f, 0.458f - 0.3f * ax * ax};
  return SdEllipsoid(p - c, Vec3{0.125f, 0.022f + 0.005f * s.lips, 0.032f} * Vec3{1, 1, s.lips});
}

float LowerLipDistance(const HeadShape& s, Vec3 p) {
  float ax = std::fabs(p.x);
  Vec3 c{0, -0.406f - s.mouthOpen * 0.06f, 0.442f - 0.4f * ax * ax - s.mouthOpen * 0.02f};
  return SdEllipsoid(p - c, Vec3{0.105f, 0.026f + 0.006f * s.lips, 0.032f} * Vec3{1, 1, s.lips});
}

float MouthLineY(const HeadShape& s, float x) {
  float ax = std::fabs(x) / 0.13f;
  return -0.376f + s.smile * 0.03f * ax * ax - 0.004f * std::exp(-ax * ax * 30.0f) - s.mouthOpen * 0.03f;
}

// How much a point of the upper lip lies under the moustache, 0..1.
float MoustacheAmount(const HeadShape& s, Vec3 p) {
  if (s.moustache <= 0 || p.z < 0.36f || p.y > -0.22f || p.y < -0.42f) return 0;
  float ax = std::fabs(p.x);
  float top = -0.258f - 0.25f * ax * ax / 0.16f, bottom = MouthLineY(s, p.x) + 0.024f - 0.02f * ax / 0.16f;
  float m = SmoothStep(0.0f, 0.012f, top - p.y) * SmoothStep(0.0f, 0.006f, p.y - bottom) *
            (1.0f - SmoothStep(0.12f, 0.165f, ax + 0.2f * (top - p.y))) * SmoothStep(0.38f, 0.44f, p.z);
  return m * s.moustache;
}

float SkinDistance(const HeadShape& s, Vec3 p) {
  float ax = std::fabs(p.x);
  Vec3 m{ax, p.y, p.z};  // mirrored: features of both sides at once
  bool woman = s.feminine;

  float d = SdEllipsoid(p - Vec3{0, 0.12f, -0.08f}, Vec3{0.42f, 0.52f, 0.55f});
  // Lower face and jaw.
  float jawW = (woman ? 0.27f : 0.305f) * s.jawWidth;
  d = SmoothMin(d, SdEllipsoid(p - Vec3{0, -0.25f, 0.05f}, Vec3{jawW, 0.42f, 0.40f}), 0.13f);
  float angle = SdEllipsoid(m - Vec3{0.205f * s.jawWidth, -0.43f, -0.03f}, Vec3{woman ? 0.06f : 0.085f, 0.11f, 0.17f});
  d = SmoothMin(d, angle, 0.1f);
  // Cheekbones and the soft cheeks below them.
  Vec3 zyg = RotateY(m - Vec3{0.29f, -0.075f, 0.17f}, 0.38f);
  d = SmoothMin(d, SdEllipsoid(zyg, Vec3{0.06f, 0.06f, 0.17f}), 0.1f);
  float cheek = SdEllipsoid(m - Vec3{0.165f, -0.19f, 0.29f},
                            Vec3{0.11f, 0.12f, 0.12f} * (woman ? 1.0f * s.cheeks : 0.95f * s.cheeks));
  d = SmoothMin(d, cheek, 0.11f);
  // The mouth's barrel and the chin.
  d = SmoothMin(d, SdEllipsoid(p - Vec3{0, -0.36f, 0.295f}, Vec3{0.19f, 0.17f, 0.19f}), 0.1f);
  float chinR = (woman ? 0.95f : 1.1f) * s.chin;
  d = SmoothMin(d, SdEllipsoid(p - Vec3{0, -0.55f, 0.33f}, Vec3{0.11f, 0.095f, 0.11f} * chinR), 0.12f);
  // A soft dip under the lower lip, above the chin.
  d = Cut(d, SdEllipsoid(p - Vec3{0, -0.49f, 0.50f}, Vec3{0.07f, 0.025f, 0.04f}), 0.05f);
  // Brow ridge, temples and the eye sockets.
  d = SmoothMin(
      d, SdEllipsoid(m - Vec3{0.13f, 0.10f, 0.38f}, Vec3{0.14f, 0.06f, 0.08f * (woman ? 0.9f : 1.0f) * s.brow}), 0.06f);
  d = Cut(d, SdSphere(m - Vec3{0.44f, 0.16f, 0.26f}, 0.06f), 0.1f);
  if (!woman) {
    // A man's cheek falls in a little below the cheekbone.
    d = Cut(d, SdEllipsoid(m - Vec3{0.30f, -0.27f, 0.26f}, Vec3{0.05f, 0.07f, 0.05f}), 0.08f);
  }
  d = Cut(d, SdEllipsoid(m - Vec3{kEyeX, 0.01f, 0.40f}, Vec3{0.078f, 0.05f, 0.042f}), 0.035f);
  // Nose: bridge, tip, wings and nostrils.
  float nl = s.noseLength, nw = s.noseWidth * (woman ? 0.9f : 1.0f);
  float bridge = SdRoundCone(p, Vec3{0, 0.05f, 0.39f}, Vec3{0, -0.15f * nl, 0.52f}, 0.036f * nw, 0.044f * nw);
  d = SmoothMin(d, bridge, 0.06f);
  float body = SdEllipsoid(p - Vec3{0, -0.16f * nl, 0.45f}, Vec3{0.075f * nw, 0.10f * nl, 0.07f});
  d = SmoothMin(d, body, 0.05f);
  float tip = SdEllipsoid(p - Vec3{0, -0.19f * nl, 0.54f}, Vec3{0.05f * nw, 0.04f, 0.045f});
  d = SmoothMin(d, tip, 0.035f);
  float wing = SdEllipsoid(m - Vec3{0.062f * nw, -0.218f * nl, 0.468f}, Vec3{0.034f, 0.032f, 0.045f});
  d = SmoothMin(d, wing, 0.035f);
  d = SmoothMin(d, SdEllipsoid(p - Vec3{0, -0.238f * nl, 0.51f}, Vec3{0.022f, 0.02f, 0.045f}), 0.02f);
  d = Cut(d, SdEllipsoid(m - Vec3{0.034f * nw, -0.250f * nl, 0.496f}, Vec3{0.016f, 0.008f, 0.022f}), 0.008f);
  // The fold from the nose's wing to the mouth's corner.
  float fold = SdCapsule(m, Vec3{0.095f, -0.235f, 0.46f}, Vec3{0.155f, -0.40f, 0.43f}, 0.004f);
  d = Cut(d, fold + (woman ? 0.006f : 0.0f), woman ? 0.03f : 0.018f);
  // Philtrum, lips, mouth line and corners.
  d = Cut(d, SdCapsule(p, Vec3{0, -0.27f, 0.52f}, Vec3{0, -0.313f, 0.525f}, 0.008f), 0.018f);
  d = SmoothMin(d, UpperLipDistance(s, p), 0.03f);
  d = SmoothMin(d, LowerLipDistance(s, p), 0.03f);
  float lineY = MouthLineY(s, p.x);
  float gapHalf = 0.0035f + s.mouthOpen * 0.035f * std::max(0.0f, 1.0f - std::pow(ax / 0.1f, 2.0f));
  float line = std::max(std::max(std::fabs(p.y - lineY) - gapHalf, ax - 0.128f), 0.40f - p.z);
  d = Cut(d, line, 0.008f);
  d = Cut(d, SdSphere(m - Vec3{0.133f, -0.376f + s.smile * 0.03f, 0.445f}, 0.012f), 0.015f);
  // The moustache stands a little off the lip, its hairs combed down and out.
  float tash = MoustacheAmount(s, p);
  if (tash > 0) d -= tash * (0.010f + 0.003f * ValueNoise(Vec3{p.x * 220.0f, p.y * 40.0f, 1.5f}));
  // Eyelids over the eyeballs, and the fold of skin above the upper lid.
  d = SmoothMin(d, LidsDistance(s, p), 0.025f);
  {
    Vec3 q = EyeSpace(p);
    float u = q.x / kEyeHalfWidth;
    if (std::fabs(u) < 1.4f && q.z > -0.02f) {
      float upper, lower;
      LidMargins(s, Clamp(u, -1.0f, 1.0f), upper, lower);
      float creaseY = upper + (woman ? 0.028f : 0.022f) * (1.0f - 0.3f * u * u);
      float crease = std::max(std::fabs(q.y - creaseY) - 0.002f, std::fabs(u) - 1.25f);
      d = Cut(d, std::max(crease, Length(q) - kEyeR - 0.02f), 0.006f);
    }
  }
  // Ears.
  Vec3 e = m - Vec3{0.405f, -0.075f, -0.05f};
  e = RotateX(RotateY(e, -0.28f), 0.22f);
  float ear = SdEllipsoid(e, Vec3{0.032f, 0.165f, 0.095f});
  // The bowl in front of the canal, the groove inside the rim, and the lobe.
  ear = Cut(ear, SdEllipsoid(e - Vec3{0.034f, -0.03f, 0.025f}, Vec3{0.016f, 0.045f, 0.032f}), 0.012f);
  ear = Cut(ear, SdEllipsoid(e - Vec3{0.036f, 0.03f, -0.012f}, Vec3{0.01f, 0.11f, 0.065f}), 0.01f);
  ear = SmoothMin(ear, SdEllipsoid(e - Vec3{0.0f, -0.135f, 0.01f}, Vec3{0.028f, 0.045f, 0.04f}), 0.03f);
  d = SmoothMin(d, ear, 0.03f);
  // Neck.
  float nr = woman ? 0.185f : 0.26f;
  float neck = SdRoundCone(p, Vec3{0, -0.30f, -0.17f}, Vec3{0, -0.35f - 1.05f * s.neckLength, -0.10f}, nr, nr * 1.12f);
  d = SmoothMin(d, neck, 0.14f);
  return d;
}

// Coordinates across and along the strands: around the crown and down the head.
void StrandCoordinates(Vec3 p, float& across, float& along) {
  Vec3 c = p - Vec3{0.0f, 0.15f, -0.08f};
  across = std::atan2(c.x, c.z) * std::max(0.25f, std::sqrt(c.x * c.x + c.z * c.z));
  along = p.y;
}

float LongWavesDistance(const HeadShape&, Vec3 p) {
  // The cap over the skull, with more volume on the heavier side of the parting.
  float cap = SdEllipsoid(p - Vec3{0.0f, 0.15f, -0.08f}, Vec3{0.49f, 0.6f, 0.62f});
  cap = SmoothMin(cap, SdEllipsoid(p - Vec3{0.12f, 0.42f, 0.02f}, Vec3{0.40f, 0.26f, 0.45f}), 0.12f);
  // Opened at the face.
  float window = SdEllipsoid(p - Vec3{0.0f, -0.28f, 0.55f}, Vec3{0.345f, 0.70f, 0.60f});
  cap = Cut(cap, window, 0.05f);
  cap += 0.045f * (1.0f - SmoothStep(0.0f, 0.14f, window));  // thinning at the hairline
  float part = SdCapsule(p, Vec3{-0.13f, 0.76f, 0.25f}, Vec3{-0.11f, 0.66f, -0.35f}, 0.01f);
  cap = Cut(cap, part, 0.035f);
  // Waves falling on both sides and behind.
  float side = p.x >= 0 ? 1.0f : -1.0f;
  float ax = std::fabs(p.x);
  float fall = Clamp(-p.y + 0.1f, 0.0f, 2.0f);
  float wave = (0.03f * std::sin(p.y * 8.0f + side * 0.8f) + 0.012f * std::sin(p.y * 19.0f + p.z * 6.0f)) * fall;
  Vec3 w{ax + wave, p.y, p.z + 0.5f * wave};
  float locks = SdRoundCone(w, Vec3{0.40f, 0.15f, 0.02f}, Vec3{0.50f, -1.0f, 0.12f}, 0.11f, 0.08f);
  locks = SmoothMin(locks, SdRoundCone(w, Vec3{0.44f, 0.15f, -0.1f}, Vec3{0.58f, -1.1f, -0.05f}, 0.14f, 0.1f), 0.14f);
  locks = SmoothMin(locks, SdRoundCone(w, Vec3{0.36f, 0.1f, -0.3f}, Vec3{0.48f, -1.2f, -0.25f}, 0.17f, 0.11f), 0.14f);
  locks = SmoothMin(locks, SdRoundCone(p, Vec3{0.0f, 0.05f, -0.42f}, Vec3{0.0f, -1.2f, -0.42f}, 0.27f, 0.22f), 0.14f);
  // The locks stay clear of the face and the front of the neck.
  locks = Cut(locks, SdEllipsoid(p - Vec3{0, -0.45f, 0.55f}, Vec3{0.33f, 0.75f, 0.5f}), 0.06f);
  float d = SmoothMin(cap, locks, 0.12f);
  // Strands.
  float across, along;
  StrandCoordinates(p, across, along);
  d += 0.007f * ValueNoise(Vec3{across * 60.0f, along * 4.0f, 0.5f}) +
       0.003f * ValueNoise(Vec3{across * 160.0f, along * 8.0f, 4.5f});
  return d;
}

float ShortDistance(const HeadShape& s, Vec3 p) {
  float thick = s.hair == HairStyle::kCropped ? 0.015f : (s.hair == HairStyle::kHidden ? 0.01f : 0.035f);
  float cap = SdEllipsoid(p - Vec3{0.0f, 0.16f, -0.085f}, Vec3{0.42f + thick, 0.52f + thick * 1.3f, 0.55f + thick});
  if (s.hair == HairStyle::kSlickedBack) {
    cap = SmoothMin(cap, SdEllipsoid(p - Vec3{0.0f, 0.50f, 0.12f}, Vec3{0.30f, 0.16f, 0.30f}), 0.12f);
  } else if (s.hair == HairStyle::kShortParted) {
    cap = SmoothMin(cap, SdEllipsoid(p - Vec3{0.06f, 0.52f, 0.15f}, Vec3{0.30f, 0.11f, 0.25f}), 0.1f);
    cap = Cut(cap, SdCapsule(p, Vec3{-0.17f, 0.62f, 0.25f}, Vec3{-0.2f, 0.6f, -0.3f}, 0.008f), 0.02f);
  }
  // Opened at the face: a hairline nearly straight across, set back at the temples, coming
  // down to the sideburns in front of the ears.
  Vec3 m{std::fabs(p.x), p.y, p.z};
  float hairline = 0.42f + 0.05f * SmoothStep(0.08f, 0.24f, m.x) - 0.5f * SmoothStep(0.30f, 0.40f, m.x);
  float window = std::max(p.y - hairline, -0.02f - p.z);
  cap = Cut(cap, window, 0.03f);
  cap += thick * 0.7f * (1.0f - SmoothStep(0.0f, 0.12f, window));  // thinner at the hairline
  cap += thick * 0.5f * (1.0f - SmoothStep(0.0f, 0.35f, p.y));     // and close at the sides
  cap = Cut(cap, SdEllipsoid(m - Vec3{0.42f, -0.10f, -0.04f}, Vec3{0.14f, 0.19f, 0.14f}), 0.04f);
  cap = Cut(cap, p.y + 0.30f - 0.35f * std::max(p.z + 0.2f, 0.0f), 0.04f);
  // Combed strands.
  float comb = s.hair == HairStyle::kCropped ? 0.002f : 0.004f;
  cap += comb * ValueNoise(Vec3{p.x * 70.0f, p.y * 30.0f, p.z * 6.0f});
  return cap;
}

float HairDistance(const HeadShape& s, Vec3 p) {
  switch (s.hair) {
    case HairStyle::kLongWaves:
      return LongWavesDistance(s, p);
    default:
      return ShortDistance(s, p);
  }
}

}  // namespace

Vec3 HeadLocalDirection(const HeadPose& pose, Vec3 w) {
  return RotateZ(RotateX(RotateY(w, -pose.yaw), -pose.pitch), -pose.roll);
}

Vec3 HeadWorldDirection(const HeadPose& pose, Vec3 l) {
  return RotateY(RotateX(RotateZ(l, pose.roll), pose.pitch), pose.yaw);
}

Vec3 HeadLocal(const HeadPose& pose, Vec3 world) {
  return HeadLocalDirection(pose, (world - pose.position) * (1.0f / pose.scale));
}

float HeadDistance(const HeadShape& s, Vec3 p, int& material) {
  // Far away the head is a ball.
  float bound = SdEllipsoid(p - Vec3{0, -0.25f, -0.1f}, Vec3{0.75f, 1.35f, 0.85f});
  if (bound > 0.15f) {
    material = kSkin;
    return bound;
  }
  float skin = SkinDistance(s, p);
  float eye = EyeballDistance(s, p);
  float hair = HairDistance(s, p);
  float d = skin;
  material = kSkin;
  if (eye < d) {
    d = eye;
    material = kEye;
  }
  if (hair < d) {
    d = hair;
    material = kHair;
  }
  if (s.mouthOpen > 0) {
    // The dark of the open mouth, just behind the lips.
    float inside = SdEllipsoid(p - Vec3{0, MouthLineY(s, 0) - 0.005f, 0.40f},
                               Vec3{0.09f, 0.02f + 0.04f * s.mouthOpen, 0.06f});
    if (inside < d && skin > -0.01f) {
      material = kMouthInside;
      d = std::min(d, inside + 0.01f);
    }
  }
  return d;
}

float PosedHeadDistance(const HeadShape& shape, const HeadPose& pose, Vec3 world, int& material) {
  return HeadDistance(shape, HeadLocal(pose, world), material) * pose.scale;
}

namespace {

// How strongly a point of the skin is in a brow, 0..1: a fuller head by the nose whose
// hairs rise, a tail that thins out along the bone, feathered edges and single hairs.
float BrowAmount(const HeadShape& s, Vec3 p) {
  float ax = std::fabs(p.x);
  if (p.z < 0.25f) return 0;
  float start = 0.055f, end = s.feminine ? 0.285f : 0.29f;
  float u = (ax - start) / (end - start);
  if (u < -0.1f || u > 1.05f) return 0;
  float arch = s.feminine ? 0.055f : 0.03f;
  float centre = 0.092f + arch * std::sin(3.14159f * Clamp(u, 0.0f, 1.0f) * 0.8f) -
                 (s.feminine ? 0.02f : 0.005f) * u * u + s.browLift * (1.0f - u) * 0.03f;
  float half = (s.feminine ? 0.020f : 0.026f) * (1.0f - 0.6f * u * u) + 0.004f;
  float off = p.y - centre;
  float across = 1.0f - SmoothStep(half * 0.35f, half * 1.25f, std::fabs(off + 0.15f * half));
  float along = SmoothStep(-0.1f, 0.12f, u) * (1.0f - SmoothStep(0.8f, 1.05f, u));
  // The hairs lie slanted: upright at the head, along the brow towards the tail.
  float slant = Mix(2.5f, 0.35f, SmoothStep(0.0f, 0.4f, u));
  float strand = ax * 520.0f - off * 520.0f / slant;
  float hairs = 0.5f + 0.5f * ValueNoise(Vec3{strand, off * 90.0f + ax * 30.0f, 1.0f});
  float density = Mix(0.55f, 0.95f, SmoothStep(-0.05f, 0.25f, u)) * (1.0f - 0.35f * SmoothStep(0.6f, 1.0f, u));
  return Clamp(across * along * density * (0.75f + 0.6f * hairs), 0.0f, 1.0f);
}

// A soft bump of weight 1 at centre, falling off over the radii.
float Blob(Vec3 p, Vec3 centre, Vec3 radii) {
  Vec3 q = (p - centre) / radii;
  return std::exp(-Dot(q, q));
}

// How much a point of the skin lies on the red of the lips, 0..1.
float LipsAmount(const HeadShape& s, Vec3 p) {
  if (p.z < 0.38f) return 0;
  float ax = std::fabs(p.x);
  float line = MouthLineY(s, p.x);
  float uu = ax / 0.128f;
  if (uu > 1.0f) return 0;
  // The upper border with its bow, the fuller lower lip.
  float bowDip = 0.006f * std::exp(-ax * ax / 0.0004f);
  float peaks = 0.004f * std::exp(-(ax - 0.035f) * (ax - 0.035f) / 0.0006f);
  float top = line + (0.030f * s.lips + s.mouthOpen * 0.03f) * std::pow(1.0f - uu * uu, 0.6f) - bowDip + peaks;
  float lu = ax / 0.118f;
  float bottom = line - (0.040f * s.lips + s.mouthOpen * 0.05f) * std::pow(std::max(0.0f, 1.0f - lu * lu), 0.7f);
  float inside = std::min(top - p.y, p.y - bottom);
  return SmoothStep(-0.002f, 0.004f, inside);
}

// The eye: the white darkening into the corners, the iris and pupil where the gaze points, a sharp
// highlight, and the shade of the upper lid.
Surface EyeLook(const HeadShape& s, Vec3 p) {
  Surface out;
  Vec3 q = EyeSpace(p);
  float side = p.x >= 0 ? 1.0f : -1.0f;
  Vec3 g = GazeFor(s, side);
  float c = Dot(Normalize(q), g);
  float u = q.x / kEyeHalfWidth;
  out.albedo = 0.74f - 0.26f * u * u;  // the white darkens into the corners
  if (c > 0.862f) {
    // Iris with fine rays and a dark outer ring, pupil in the middle.
    Vec3 side1 = Normalize(Cross(g, Vec3{0, 1, 0}));
    Vec3 side2 = Cross(side1, g);
    float ang = std::atan2(Dot(q, side2), Dot(q, side1));
    float rays = 0.5f + 0.5f * ValueNoise(Vec3{ang * 9.0f, c * 40.0f, 0.5f});
    float ring = SmoothStep(0.90f, 0.875f, c);
    out.albedo = (s.feminine ? 0.25f : 0.20f) * (0.7f + 0.6f * rays) * (1.0f - 0.6f * ring);
    if (c > 0.985f) out.albedo = 0.015f;
  }
  out.specular = 6.0f;
  out.shininess = 400.0f;
  out.wrap = 0.2f;
  {
    // The upper lid and its lashes shade the top of the eye.
    float upper, lower;
    LidMargins(s, Clamp(u, -1.0f, 1.0f), upper, lower);
    out.occlusion = 0.35f + 0.65f * SmoothStep(0.0f, 0.03f, upper - q.y);
    out.occlusion *= 0.8f + 0.2f * SmoothStep(0.0f, 0.01f, q.y - lower);
  }
  return out;
}

// The hair: streaked strands whose gloss runs along them.
Surface HairLook(const HeadShape& s, Vec3 p, Vec3 n) {
  Surface out;
  Vec3 c = p - Vec3{0.0f, 0.15f, -0.08f};
  float rh = std::max(0.05f, std::sqrt(c.x * c.x + c.z * c.z));
  float top = Clamp(n.y, 0.0f, 1.0f);
  Vec3 along = Normalize(Vec3{c.x / rh * top, -(1.0f - top) - 0.05f, c.z / rh * top});
  if (s.hair != HairStyle::kLongWaves)
    along = Normalize(Vec3{0.0f, -0.3f - 0.7f * (1.0f - top), 1.0f} * Vec3{1, 1, c.z > 0 ? -1.0f : 1.0f});
  Vec3 t = Normalize(along - n * Dot(along, n));
  float across, alongC;
  StrandCoordinates(p, across, alongC);
  float streak = ValueNoise(Vec3{across * 150.0f, alongC * 10.0f, 2.0f}) * 0.6f +
                 ValueNoise(Vec3{across * 40.0f, alongC * 3.0f, 7.0f}) * 0.4f;
  out.albedo = s.hairTone * (0.75f + 0.5f * streak);
  out.strand = t;
  out.strandGloss = 0.22f * (0.6f + 0.6f * streak);
  out.strandSharpness = 90.0f;
  out.wrap = 0.25f;
  out.sheen = 0.05f;
  return out;
}

// The skin, with the lips, the brows, the lashes, the moustache and the beard's shadow painted on.
Surface SkinLook(const HeadShape& s, Vec3 p) {
  Surface out;
  float ax = std::fabs(p.x);
  // Skin is not one grey: darker under and round the eyes, in the flush of the cheeks,
  // at the nose's tip and wings, lighter on the forehead and down the bridge; with a
  // faint mottle and the fine texture of pores.
  Vec3 m{ax, p.y, p.z};
  float aroundEyes = Blob(m, Vec3{kEyeX, -0.055f, 0.36f}, Vec3{0.09f, 0.04f, 0.2f}) +
                     0.6f * Blob(m, Vec3{0.07f, 0.0f, 0.40f}, Vec3{0.035f, 0.05f, 0.2f});
  float flush = Blob(m, Vec3{0.2f, -0.2f, 0.3f}, Vec3{0.09f, 0.09f, 0.3f});
  float noseRed = Blob(m, Vec3{0.0f, -0.2f * s.noseLength, 0.55f}, Vec3{0.06f, 0.05f, 0.12f}) +
                  Blob(m, Vec3{0.06f, -0.22f, 0.47f}, Vec3{0.03f, 0.03f, 0.1f});
  float pale = Blob(m, Vec3{0.0f, 0.28f, 0.4f}, Vec3{0.2f, 0.12f, 0.3f}) +
               0.5f * Blob(m, Vec3{0.0f, -0.05f, 0.45f}, Vec3{0.03f, 0.12f, 0.2f});
  float tone = s.skinTone *
               (1.0f - 0.10f * aroundEyes - (s.feminine ? 0.05f : 0.08f) * flush - 0.07f * noseRed + 0.04f * pale +
                0.035f * Fbm(p * 5.0f, 2)) *
               (1.0f + 0.025f * ValueNoise(p * 150.0f) + 0.02f * ValueNoise(p * 37.0f));
  out.albedo = tone;
  // The oily forehead, nose and chin shine; the cheeks less.
  float oily = Clamp(Blob(m, Vec3{0.0f, 0.25f, 0.42f}, Vec3{0.16f, 0.12f, 0.3f}) +
                         Blob(m, Vec3{0.0f, -0.12f, 0.5f}, Vec3{0.05f, 0.14f, 0.2f}) +
                         0.6f * Blob(m, Vec3{0.0f, -0.58f, 0.4f}, Vec3{0.08f, 0.06f, 0.2f}) +
                         0.4f * Blob(m, Vec3{0.25f, -0.09f, 0.3f}, Vec3{0.07f, 0.05f, 0.2f}),
                     0.0f, 1.0f);
  out.specular = (s.feminine ? 0.05f : 0.07f) + (s.feminine ? 0.10f : 0.16f) * oily;
  out.shininess = 14.0f + 26.0f * oily;
  out.wrap = 0.32f;
  out.sheen = s.feminine ? 0.06f : 0.04f;
  float lips = LipsAmount(s, p);
  bool onLips = lips > 0.5f;
  if (lips > 0) {
    // The upper lip, turned down from the light, is darker than the fuller lower one.
    bool upperLip = p.y > MouthLineY(s, p.x);
    float lipTone = s.feminine ? (upperLip ? 0.13f : 0.18f) : tone * (upperLip ? 0.72f : 0.86f);
    out.albedo = Mix(out.albedo, lipTone, lips);
    out.specular = Mix(out.specular, s.feminine ? 0.22f : 0.12f, lips);
    out.shininess = Mix(out.shininess, 60.0f, lips);
  }
  // The shadowed line between the lips.
  float between = std::fabs(p.y - MouthLineY(s, p.x));
  float mouthLine = (1.0f - SmoothStep(0.003f, 0.009f + 0.03f * s.mouthOpen, between)) *
                    (1.0f - SmoothStep(0.10f, 0.135f, ax)) * SmoothStep(0.36f, 0.42f, p.z);
  out.albedo = Mix(out.albedo, 0.04f, mouthLine * 0.8f);
  float brow = BrowAmount(s, p);
  out.albedo = Mix(out.albedo, s.hairTone * 0.5f, brow);
  out.sheen *= 1.0f - brow;
  out.specular *= 1.0f - 0.7f * brow;
  // The lash line along the upper lid, and a shadow of lid paint above it.
  Vec3 q = EyeSpace(p);
  float u = q.x / kEyeHalfWidth;
  if (std::fabs(u) < 1.15f && q.z > 0.0f) {
    float upper, lower;
    LidMargins(s, Clamp(u, -1.0f, 1.0f), upper, lower);
    float lash = 1.0f - SmoothStep(0.003f, s.feminine ? 0.011f : 0.007f, q.y - upper);
    lash *= SmoothStep(-0.004f, 0.0f, q.y - upper) * (1.0f - SmoothStep(0.9f, 1.15f, std::fabs(u)));
    out.albedo = Mix(out.albedo, 0.03f, lash * (s.feminine ? 0.95f : 0.6f));
    float lowerLash = (1.0f - SmoothStep(0.002f, 0.006f, lower - q.y)) * SmoothStep(-0.003f, 0.0f, lower - q.y) *
                      (1.0f - SmoothStep(0.7f, 1.1f, std::fabs(u)));
    out.albedo = Mix(out.albedo, 0.1f, lowerLash * (s.feminine ? 0.5f : 0.2f));
    if (s.feminine) {
      float lid = SmoothStep(0.0f, 0.012f, q.y - upper) * (1.0f - SmoothStep(0.03f, 0.06f, q.y - upper));
      out.albedo *= 1.0f - 0.25f * lid;
    }
  }
  float tash = onLips ? 0.0f : MoustacheAmount(s, p);
  if (tash > 0) {
    float hairs = 0.7f +
                  0.3f * ValueNoise(Vec3{p.x * 320.0f + p.y * 120.0f * (p.x > 0 ? 1.0f : -1.0f), p.y * 50.0f, 3.0f});
    out.albedo = Mix(out.albedo, s.hairTone * hairs, tash);
    out.specular *= 1.0f - tash;
  }
  if (!s.feminine) {
    // Beard shadow on the jaw, chin and upper lip.
    float beard = SmoothStep(-0.27f, -0.36f, p.y) * SmoothStep(0.0f, 0.2f, p.z);
    beard *= 1.0f - SmoothStep(0.26f, 0.36f, ax + 0.15f * (p.y + 0.3f));
    beard = std::max(beard, SmoothStep(-0.29f, -0.31f, p.y) * (1.0f - SmoothStep(0.1f, 0.14f, ax)) *
                                SmoothStep(-0.36f, -0.34f, -p.y - 0.02f));
    if (!onLips) {
      float stubble = 0.5f + 0.5f * Hash3(static_cast<int>(p.x * 500), static_cast<int>(p.y * 500),
                                          static_cast<int>(p.z * 500));
      out.albedo *= 1.0f - beard * (0.14f + 0.1f * stubble) * (0.5f + s.stubble);
    }
  }
  return out;
}

}  // namespace

Surface HeadLook(const HeadShape& s, int material, Vec3 p, Vec3 n) {
  switch (material) {
    case kEye:
      return EyeLook(s, p);
    case kHair:
      return HairLook(s, p, n);
    case kMouthInside: {
      Surface out;
      out.albedo = 0.03f;
      return out;
    }
    default:
      return SkinLook(s, p);
  }
}

Surface PosedHeadLook(const HeadShape& shape, const HeadPose& pose, int material, Vec3 world, Vec3 normal) {
  Surface s = HeadLook(shape, material, HeadLocal(pose, world), HeadLocalDirection(pose, normal));
  s.strand = HeadWorldDirection(pose, s.strand);
  return s;
}
