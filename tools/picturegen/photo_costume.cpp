// The costume: an entertainer in a feathered headdress, jewels and a sequined gown, in
// a theatre's spotlight, with the three lines of text below.
#include "tools/picturegen/lettering.h"
#include "tools/picturegen/noise.h"
#include "tools/picturegen/photo_figure.h"
#include "tools/picturegen/photo_head.h"
#include "tools/picturegen/photograph.h"
#include "tools/picturegen/pictures.h"

namespace {

// The photograph's rectangle.
constexpr int kLeft = 75, kTop = 2, kRight = 212, kBottom = 125;

constexpr int kGown = kFirstSceneMaterial;
constexpr int kBody = kFirstSceneMaterial + 1;
constexpr int kGlove = kFirstSceneMaterial + 2;
constexpr int kFeather = kFirstSceneMaterial + 3;
constexpr int kJewel = kFirstSceneMaterial + 4;
constexpr int kBand = kFirstSceneMaterial + 5;
constexpr int kCurtain = kFirstSceneMaterial + 6;

// The fan of plumes: how many, and the spread of their angles from upright (radians).
constexpr int kPlumes = 11;
// With 11 plumes from -1.25 to 1.25, neighbours stand 0.25 radians apart.
constexpr float kSpread = 1.25f;

// Distance starts from the curtain and lets each nearer part replace it, leaving early where the
// figure or headdress is far off. Look shades by the material that won. The headdress and earrings
// are placed in the head's frame, so they follow head_ when the pose changes, while the body, arms
// and necklace stay in scene coordinates.
class CostumeScene : public PhotoScene {
 public:
  CostumeScene() {
    face_.feminine = true;
    face_.hair = HairStyle::kHidden;
    face_.hairTone = 0.08f;
    face_.skinTone = 0.6f;
    face_.lips = 1.2f;
    face_.eyeOpen = 0.9f;
    face_.gaze = Vec3{0.2f, 0.05f, 1.0f};
    face_.smile = 0.5f;
    face_.neckLength = 0.95f;
    head_.position = Vec3{0.0f, 9.05f, 0.15f};
    head_.yaw = -0.18f;
    head_.pitch = -0.04f;
    head_.roll = 0.06f;
  }

  float Distance(Vec3 p, int& material) const override {
    // The curtain is a plane near z = -6 whose folds move it by at most 0.2 either way; the inner
    // sine varies their spacing.
    float d = p.z + 6.0f + 0.2f * std::sin(p.x * 2.5f + std::sin(p.x * 0.9f) * 1.5f);
    material = kCurtain;
    // Keeps the smaller distance together with its material, so the two cannot drift apart. On a
    // tie the part taken first wins.
    auto take = [&](float dist, int m) {
      if (dist < d) {
        d = dist;
        material = m;
      }
    };
    float bound = SdEllipsoid(p - Vec3{0.0f, 8.6f, 0.0f}, Vec3{3.0f, 3.6f, 1.6f});
    // Far from the figure, the distance to this enclosing ellipsoid stands in for all the detailed
    // shapes and the material stays kCurtain. A part placed well outside the ellipsoid would be
    // missed, so enlarge it when the figure grows.
    if (bound > 0.3f) return std::min(d, bound);
    int headMaterial;
    float head = PosedHeadDistance(face_, head_, p, headMaterial);
    if (head < d) {
      d = head;
      material = headMaterial;
    }
    // Body: shoulders, bust and waist; the gown's bodice below the neckline.
    float body = SdEllipsoid(p - Vec3{0.0f, 7.3f, 0.0f}, Vec3{0.8f, 0.95f, 0.5f});
    // Smooth minimums melt the parts into one solid; the last argument sets how widely each joint
    // is blended.
    body = SmoothMin(body, SdCapsule(p, Vec3{-0.72f, 7.85f, -0.05f}, Vec3{0.72f, 7.85f, -0.05f}, 0.24f), 0.3f);
    for (float side : {-1.0f, 1.0f})
      body = SmoothMin(body, SdEllipsoid(p - Vec3{side * 0.36f, 7.2f, 0.33f}, Vec3{0.32f, 0.29f, 0.27f}), 0.18f);
    body = SmoothMin(body, SdEllipsoid(p - Vec3{0.0f, 6.35f, 0.02f}, Vec3{0.64f, 0.85f, 0.48f}), 0.35f);
    body = SmoothMin(body, SdEllipsoid(p - Vec3{0.0f, 5.4f, 0.0f}, Vec3{0.95f, 0.7f, 0.6f}), 0.4f);
    float neckline = NecklineY(p.x);
    // Gown and skin share one surface and differ only in material, so moving the neckline never
    // changes the shape.
    bool gown = p.y < neckline;
    take(body, gown ? kGown : kBody);
    // Arms: bare upper arms, long gloves from above the elbow; hands together at the waist.
    for (float side : {-1.0f, 1.0f}) {
      Vec3 shoulder{side * 0.8f, 7.72f, -0.05f}, wrist{side * 0.22f, 6.05f, 0.72f};
      // Shoulder and wrist are about 1.93 apart, well short of 1.55 + 1.35 = 2.9, which leaves the
      // elbow room to bend.
      Vec3 elbow = JointBetween(shoulder, wrist, 1.55f, 1.35f, Vec3{side * 1.0f, -0.3f, -0.4f});
      float upper = Limb(p, shoulder, elbow, 0.24f, 0.19f);
      Vec3 gloveTop = shoulder + (elbow - shoulder) * 0.7f;
      // The sign of the dot product tells which side of a plane across the upper arm the point is
      // on; the glove starts 70 percent of the way to the elbow.
      bool gloved = Dot(p - gloveTop, elbow - shoulder) > 0.0f;
      take(upper, gloved ? kGlove : kBody);
      float fore = Limb(p, elbow, wrist, 0.19f, 0.14f);
      // Folds are added only close to the sleeve, where they can show; further out they would be
      // wasted work.
      if (fore < 0.1f) fore += Folds(p, Normalize(wrist - elbow), 0.18f, 0.012f, side * 4.0f);
      take(fore, kGlove);
      Vec3 forward = Normalize(Vec3{-side * 1.0f, -0.35f, 0.25f});
      take(HandDistance(p, wrist, forward, Vec3{0.0f, 0.2f, 1.0f}, 0.8f, 0.35f, side), kGlove);
    }
    // Jewels: a necklace of two strands with a drop.
    bool nearNecklace = SdEllipsoid(p - Vec3{0.0f, 7.7f, 0.3f}, Vec3{0.8f, 0.65f, 0.5f}) < 0.1f;
    for (int strand = 0; strand < 2 && nearNecklace; ++strand) {
      int beads = 13 + strand * 4;
      for (int i = 0; i < beads; ++i) {
        // Runs from -1 to 1 along the strand. The term 1 - t * t is zero at both ends and 1 in the
        // middle, so the first strand hangs from y = 8.0 down to 7.72 and the second to 7.5.
        float t = -1.0f + 2.0f * i / (beads - 1);
        float sag = 0.28f + strand * 0.22f;
        Vec3 c{t * (0.36f + strand * 0.1f), 8.0f - sag * (1.0f - t * t),
               0.2f + 0.22f * (1.0f - t * t) + strand * 0.06f};
        take(SdSphere(p - c, 0.055f + 0.01f * strand), kJewel);
      }
    }
    take(SdEllipsoid(p - Vec3{0.0f, 7.42f, 0.5f}, Vec3{0.09f, 0.14f, 0.06f}), kJewel);
    // The headdress: a jewelled band round the brow and the fan of plumes above it.
    Vec3 h = HeadLocal(head_, p);
    float headdress = Length(h - Vec3{0.0f, 1.2f, -0.1f});
    // Well away from the headdress, a sphere's distance replaces the band, plumes and earrings, so
    // all of these must lie within its radius of 2.6. Multiplying by the head's scale turns a
    // length in the head's frame back into a scene length, as in the calls below.
    if (headdress > 2.8f) return std::min(d, (headdress - 2.6f) * head_.scale);
    Vec3 b = RotateX(h - Vec3{0.0f, 0.40f, -0.08f}, -0.3f);
    float band = SdTorus(b, 0.47f, 0.055f);
    take(band * head_.scale, kBand);
    for (int i = 0; i < 7; ++i) {
      float a = -0.9f + 1.8f * i / 6.0f;
      Vec3 jewel = Vec3{std::sin(a) * 0.47f, 0.0f, std::cos(a) * 0.47f};
      // The band is measured by turning the point by -0.3; the jewels are turned by +0.3 and moved
      // by the same offset, which puts them on the tilted ring. Change both places together.
      jewel = RotateX(jewel, 0.3f) + Vec3{0.0f, 0.40f, -0.08f};
      take(SdSphere(h - jewel, i == 3 ? 0.1f : 0.06f) * head_.scale, kJewel);
    }
    take(PlumesDistance(h) * head_.scale, kFeather);
    // Drop earrings.
    for (float side : {-1.0f, 1.0f})
      for (int k = 0; k < 3; ++k)
        take(SdSphere(h - Vec3{side * 0.43f, -0.27f - 0.09f * k, -0.02f}, 0.035f + 0.012f * k) * head_.scale, kJewel);
    return d;
  }

  // The neckline rises towards the shoulders with a narrow dip in the middle: 7.30 at x = 0, about
  // 7.52 at x = 0.4.
  static float NecklineY(float x) { return 7.42f + 0.25f * std::fabs(x) - 0.12f * std::exp(-x * x / 0.02f); }

  // Takes a point in the head's frame and returns a distance in that frame, which the caller must
  // scale.
  static float PlumesDistance(Vec3 h) {
    Vec3 root{0.0f, 0.55f, -0.05f};
    Vec3 q = h - root;
    if (Length(q) > 2.6f) return Length(q) - 2.3f;
    float d = 1e9f;
    for (int i = 0; i < kPlumes; ++i) {
      float a = -kSpread + 2.0f * kSpread * i / (kPlumes - 1);
      float tilt = -0.25f - 0.1f * std::cos(a * 2.0f);
      // Each plume in its own frame: along its length (y), across (x), thin (z).
      Vec3 f = RotateZ(RotateX(q, -tilt), a);
      // The middle plume is 1.9 long and the outermost ones about 1.46, which rounds off the fan.
      float len = 1.9f - 0.35f * std::fabs(a);
      float bendZ = 0.12f * f.y * f.y;  // plumes nod back towards their tips
      Vec3 g{f.x, f.y - len * 0.5f, f.z + bendZ};
      // The half-width grows from 0.03 at the root to 0.31 at the tip. The clamp keeps the square
      // root from a negative argument below the root.
      float width = 0.28f * std::sqrt(Clamp(f.y / len, 0.0f, 1.0f)) + 0.03f;
      float plume = SdEllipsoid(g, Vec3{width, len * 0.5f, 0.05f});
      // Noise stretched along the plume frays its surface; i * 3.0f gives each plume a pattern of
      // its own.
      plume += 0.03f * ValueNoise(Vec3{f.x * 25.0f, f.y * 6.0f, i * 3.0f});
      d = std::min(d, plume);
    }
    return d;
  }

  Surface Look(int material, Vec3 p, Vec3 n) const override {
    Surface s;
    switch (material) {
      case kCurtain: {
        s.albedo = 0.1f;
        s.sheen = 0.3f;
        return s;
      }
      case kGown: {
        // Rows of sequins: each one catches the light at its own tilt.
        float row = std::floor(p.y * 14.0f);
        // Odd rows shift by half a sequin, like bricks. At y = 7.1, y * 14 is 99.4, so row 99 is
        // shifted; cx below must use the same shift to stay centred.
        float col = std::floor(p.x * 14.0f + 0.5f * std::fmod(row, 2.0f));
        float glint = Hash3(static_cast<int>(col), static_cast<int>(row), 17);
        float cx = p.x * 14.0f + 0.5f * std::fmod(row, 2.0f) - col - 0.5f;
        float cy = p.y * 14.0f - row - 0.5f;
        float rim = SmoothStep(0.35f, 0.5f, std::sqrt(cx * cx + cy * cy));
        s.albedo = 0.25f * (1.0f - 0.5f * rim);
        // The high power keeps most sequins dull: a glint of 0.5 adds only about 0.04, a glint of
        // 1 adds 2.5.
        s.specular = 0.4f + 2.5f * std::pow(glint, 6.0f);
        s.shininess = 20.0f;
        // Only glints very near 1 survive the 40th power, and only where the surface faces the
        // front.
        s.emission = 2.0f * std::pow(glint, 40.0f) * std::max(0.0f, n.z);
        // A band of beading under the bust.
        if (std::fabs(p.y - 6.85f) < 0.07f) s.albedo = 0.7f;
        return s;
      }
      case kBody:
        s.albedo = face_.skinTone;
        s.wrap = 0.25f;
        s.specular = 0.1f;
        s.shininess = 16.0f;
        s.sheen = 0.12f;
        return s;
      case kGlove:
        s.albedo = 0.03f;
        s.specular = 0.5f;
        s.shininess = 30.0f;
        s.sheen = 0.3f;
        return s;
      case kFeather: {
        Vec3 h = HeadLocal(head_, p);
        float barbs = 0.5f + 0.5f * std::sin((h.x * 3.0f + h.y) * 60.0f + 3.0f * ValueNoise(h * 8.0f));
        s.albedo = 0.72f + 0.15f * barbs;
        s.wrap = 0.6f;
        s.sheen = 0.6f;
        return s;
      }
      case kJewel: {
        // Hashing the position in cells 1/60 wide splits each bead into facets of differing
        // brightness.
        float facet = Hash3(static_cast<int>(p.x * 60.0f), static_cast<int>(p.y * 60.0f),
                            static_cast<int>(p.z * 60.0f));
        s.albedo = 0.5f;
        s.specular = 4.0f;
        s.shininess = 120.0f;
        s.emission = 1.5f * std::pow(facet, 12.0f);
        return s;
      }
      case kBand:
        s.albedo = 0.55f;
        s.specular = 2.0f;
        s.shininess = 60.0f;
        return s;
      // Anything not listed belongs to the head and is shaded with the same face and pose as in
      // Distance.
      default:
        return PosedHeadLook(face_, head_, material, p, n);
    }
  }

  float Background(Vec3, Vec3) const override { return 0.0f; }

 private:
  HeadShape face_;
  HeadPose head_;
};

}  // namespace

Image DrawCostumePicture() {
  Image image;
  SetGreyRamp(image);
  CostumeScene scene;
  Camera camera;
  camera.eye = Vec3{0.0f, 8.8f, 26.0f};
  camera.target = Vec3{0.0f, 8.75f, 0.0f};
  camera.fovDegrees = 9.8f;
  std::vector<Light> lights;
  Light key;  // the follow spot, from the front and a little left
  key.position = Vec3{-5.0f, 14.0f, 25.0f};
  key.directional = false;
  key.range = 26.0f;
  key.intensity = 2.2f;
  // Computed from the position, so the position must be set first. The aim point is about 26.1
  // away, close to the range of 26.
  key.spotAxis = Vec3{0.0f, 8.5f, 0.0f} - key.position;
  key.spotInner = 0.993f;
  key.spotOuter = 0.982f;
  key.softness = 10.0f;
  lights.push_back(key);
  Light fill;
  fill.position = Vec3{0.6f, 0.2f, 0.8f};
  fill.intensity = 0.25f;
  fill.shadows = false;
  lights.push_back(fill);
  Light rim;  // behind her, making the plumes glow
  rim.position = Vec3{0.3f, 0.9f, -0.7f};
  rim.intensity = 1.2f;
  rim.softness = 10.0f;
  lights.push_back(rim);
  // The studio's defaults (RenderSettings, Development) but where this photograph differs.
  const RenderSettings settings = {.supersample = 3,
                                   .maxDistance = 80.0f,
                                   .shadowStep = 0.25f,
                                   .shadowStart = 0.02f,
                                   .aoRadius = 0.3f,
                                   .ambient = 0.05f};
  const Development development = {
      .bloom = Development::Bloom{.threshold = 1.2f, .radius = 4.0f, .amount = 0.2f},
      .vignette = 0.5f,
      .soften = 0.15f,
      .print = {.exposure = 0.37f, .contrast = 1.15f, .blackPoint = 0.03f, .grain = 0.028f, .seed = 19}};
  // Inclusive edges give 138 columns by 124 rows. The lettering starts at row 128, below the
  // photograph's last row, 125.
  TakePhotograph(image, kLeft, kTop, kRight - kLeft + 1, kBottom - kTop + 1, scene, camera, lights, settings,
                 development);
  DrawSpreadText(image, 27, 268, 128, "ENTERTAINMENT BY", 255);
  DrawSpreadText(image, 73, 226, 142, "MADAME ORVELLA", 255);
  DrawSpreadText(image, 55, 245, 152, "NOT INVOLVED IN THIS DEMO", 255);
  return image;
}
