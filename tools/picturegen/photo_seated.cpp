// The seated man: a studio photograph of a man in a dark suit on a wooden chair, with the
// credit line, his name and the joke caption below.
#include "tools/picturegen/lettering.h"
#include "tools/picturegen/noise.h"
#include "tools/picturegen/photo_figure.h"
#include "tools/picturegen/photo_head.h"
#include "tools/picturegen/photograph.h"
#include "tools/picturegen/pictures.h"

namespace {

// The photograph's rectangle.
constexpr int kLeft = 5, kTop = 1, kRight = 199, kBottom = 158;

// Look passes ids without a case of their own to PosedHeadLook, so these must stay distinct from
// one another and from the ids PosedHeadDistance reports.
constexpr int kSuit = kFirstSceneMaterial;
constexpr int kTrousers = kFirstSceneMaterial + 1;
constexpr int kShoes = kFirstSceneMaterial + 2;
constexpr int kHands = kFirstSceneMaterial + 3;
constexpr int kCuffs = kFirstSceneMaterial + 4;
constexpr int kWood = kFirstSceneMaterial + 5;
constexpr int kBackdrop = kFirstSceneMaterial + 6;

// Distance finds the nearest surface and names its material, and Look turns that material into a
// finish. The man and his chair are modelled in his own frame, facing +z with the floor at y = 0,
// while the head and the backdrop are measured in world coordinates.
class SeatedScene : public PhotoScene {
 public:
  SeatedScene() {
    face_.hair = HairStyle::kSlickedBack;
    face_.hairTone = 0.1f;
    face_.skinTone = 0.5f;
    face_.jawWidth = 1.05f;
    face_.brow = 1.1f;
    face_.gaze = Vec3{0.3f, 0.05f, 1.0f};
    face_.smile = 0.2f;
    face_.neckLength = 0.9f;
    // The turn must be set before the head is placed, since ToWorld reads it. The head turns less
    // than the body: 0.42 - 0.3 leaves it at 0.12.
    yaw_ = 0.42f;
    head_.position = ToWorld(Vec3{0.0f, 6.85f, 0.2f});
    head_.yaw = yaw_ - 0.3f;
    head_.pitch = 0.06f;
    head_.roll = 0.04f;
    suit_.chestY = 5.0f;
    suit_.shoulderY = 5.9f;
    suit_.waistY = 3.75f;
    suit_.hipY = 2.7f;
    suit_.openTop = 5.95f;
    suit_.openBottom = 4.15f;
    suit_.hunch = 0.05f;
  }

  // Undoes ToWorld in reverse order. Turning and shifting keep lengths, so a distance measured in
  // his frame holds in the world too.
  Vec3 ToLocal(Vec3 w) const { return RotateY(w - kPlace, -yaw_); }
  Vec3 ToWorld(Vec3 l) const { return RotateY(l, yaw_) + kPlace; }

  float Distance(Vec3 p, int& material) const override {
    // The studio: floor curving up into the backdrop.
    float d = SmoothMin(p.y, p.z + 7.0f, 4.0f);
    material = kBackdrop;
    Vec3 q = ToLocal(p);
    float bound = SdEllipsoid(q - Vec3{0.0f, 4.0f, 1.0f}, Vec3{2.6f, 4.6f, 3.4f});
    // Away from the man the ellipsoid's distance replaces the costly parts below. It is only a
    // length to step, not a surface, so the material stays kBackdrop; taking the smaller value
    // keeps the floor and backdrop from being stepped through.
    if (bound > 0.3f) return std::min(d, bound);
    auto take = [&](float dist, int m) {
      if (dist < d) {
        d = dist;
        material = m;
      }
    };
    int headMaterial;
    // This takes p, not q, because the head's pose is already in world coordinates.
    float head = PosedHeadDistance(face_, head_, p, headMaterial);
    if (head < d) {
      d = head;
      material = headMaterial;
    }
    take(SuitDistance(suit_, q), kSuit);
    // Legs in trousers, knees forward, shins down to the floor.
    float legs = 1e9f;
    for (float side : {-1.0f, 1.0f}) {
      Vec3 hip{side * 0.5f, 2.85f, 0.05f}, knee{side * 0.62f, 2.95f, 2.55f}, ankle{side * 0.66f, 0.4f, 2.8f};
      float thigh = Limb(q, hip, knee, 0.46f, 0.33f);
      float shin = Limb(q, knee, ankle, 0.31f, 0.23f);
      float leg = SmoothMin(thigh, shin, 0.1f);
      // Folds are added only within 0.15 of the cloth, where they can shape the surface; farther
      // out the plain distance is enough and cheaper.
      if (leg < 0.15f) leg += Folds(q, Normalize(Vec3{0.0f, 0.3f, 1.0f}), 0.35f, 0.03f, side * 3.0f);
      legs = std::min(legs, leg);
      // Shoes.
      float shoe = SdEllipsoid(q - Vec3{side * 0.68f, 0.2f, 3.2f}, Vec3{0.25f, 0.2f, 0.58f});
      shoe = SmoothMin(shoe, SdEllipsoid(q - Vec3{side * 0.66f, 0.25f, 2.75f}, Vec3{0.22f, 0.25f, 0.3f}), 0.1f);
      // Below the floor -q.y is positive and wins the maximum, which cuts the shoe to a flat sole
      // at y = 0 with a slightly rounded edge.
      shoe = SmoothMax(shoe, -q.y, 0.03f);
      take(shoe, kShoes);
    }
    take(legs, kTrousers);
    // Arms in the sleeves, hands resting on the thighs.
    for (float side : {-1.0f, 1.0f}) {
      Vec3 shoulder{side * 1.02f, 5.5f, -0.02f}, elbow{side * 1.28f, 3.95f, 0.45f}, wrist{side * 0.78f, 3.45f, 1.95f};
      float upper = Limb(q, shoulder, elbow, 0.37f, 0.31f);
      float fore = Limb(q, elbow, wrist, 0.31f, 0.25f);
      float sleeve = SmoothMin(upper, fore, 0.08f);
      if (sleeve < 0.15f) sleeve += Folds(q, Normalize(elbow - shoulder), 0.3f, 0.025f, side * 7.0f);
      take(sleeve, kSuit);
      Vec3 along = Normalize(wrist - elbow);
      Vec3 cuffEnd = wrist + along * 0.08f;
      // The cuff is thinner than the sleeve at the wrist, 0.215 against 0.25, so it shows only
      // past the sleeve's end. The hand starts from the same cuffEnd, which keeps the two joined.
      take(Limb(q, wrist - along * 0.05f, cuffEnd, 0.215f, 0.2f), kCuffs);
      Vec3 forward = Normalize(Vec3{-side * 0.15f, -0.45f, 1.0f});
      take(HandDistance(q, cuffEnd, forward, Vec3{0, 1, 0}, 0.95f, 0.25f, side), kHands);
    }
    // The chair: seat, legs and the top of its back.
    float seat = SdRoundBox(q - Vec3{0.0f, 2.45f, 0.2f}, Vec3{1.05f, 0.08f, 1.0f}, 0.05f);
    // The factor 1.05 splays the legs outwards: one at x = 0.95 under the seat meets the floor at
    // 0.9975.
    for (float sx : {-0.95f, 0.95f})
      for (float sz : {-0.7f, 1.1f})
        seat = std::min(seat, SdCapsule(q, Vec3{sx, 2.4f, sz}, Vec3{sx * 1.05f, 0.0f, sz * 1.05f}, 0.08f));
    for (float sx : {-0.9f, 0.9f})
      seat = std::min(seat, SdCapsule(q, Vec3{sx, 2.45f, -0.75f}, Vec3{sx, 5.4f, -0.95f}, 0.08f));
    seat = std::min(seat, SdRoundBox(q - Vec3{0.0f, 5.2f, -0.92f}, Vec3{0.98f, 0.22f, 0.06f}, 0.04f));
    take(seat, kWood);
    return d;
  }

  Surface Look(int material, Vec3 p, Vec3 n) const override {
    Vec3 q = ToLocal(p);
    Surface s;
    switch (material) {
      case kSuit:
        // Jacket and sleeves share one id, so the part of the suit is worked out again from the
        // position.
        return SuitLook(SuitPartAt(suit_, q), q, 0.045f);
      case kTrousers:
        s = SuitLook(SuitPart::kJacket, q, 0.05f);
        return s;
      case kShoes:
        s.albedo = 0.03f;
        s.specular = 0.8f;
        s.shininess = 50.0f;
        return s;
      case kHands:
        s.albedo = face_.skinTone;
        s.wrap = 0.3f;
        s.specular = 0.08f;
        return s;
      case kCuffs:
        s.albedo = 0.78f;
        s.wrap = 0.3f;
        return s;
      case kWood: {
        // The noise runs about thirteen times faster along y than along x or z, which draws it out
        // into streaks. Sampling in q keeps the grain fixed to the chair when yaw_ changes.
        float grain = ValueNoise(Vec3{q.x * 3.0f, q.y * 40.0f, q.z * 3.0f});
        s.albedo = 0.16f + 0.04f * grain;
        s.specular = 0.25f;
        s.shininess = 30.0f;
        return s;
      }
      case kBackdrop: {
        // World coordinates here, as the backdrop does not turn with the man.
        float mottle = Fbm(Vec3{p.x * 0.35f, p.y * 0.35f, p.z * 0.35f}, 4);
        s.albedo = 0.22f + 0.05f * mottle;
        s.wrap = 0.0f;
        return s;
      }
      default:
        return PosedHeadLook(face_, head_, material, p, n);
    }
  }

 private:
  static constexpr Vec3 kPlace{0.0f, 0.0f, 0.0f};
  HeadShape face_;
  HeadPose head_;
  SuitShape suit_;
  float yaw_;
};

}  // namespace

Image DrawSeatedPicture() {
  Image image;
  SetGreyRamp(image);
  SeatedScene scene;
  Camera camera;
  // The camera stands about 29.2 from its target, so the 16 degree view spans 2 * 29.2 * tan(8°),
  // about 8.2 units of height: enough for the whole man, from shoes to hair.
  camera.eye = Vec3{1.5f, 4.3f, 30.0f};
  camera.target = Vec3{0.25f, 3.85f, 0.8f};
  camera.fovDegrees = 16.0f;
  std::vector<Light> lights;
  Light key;  // a large soft lamp high at the left
  key.position = Vec3{-0.6f, 0.7f, 0.55f};
  key.intensity = 2.2f;
  key.softness = 6.0f;
  lights.push_back(key);
  Light fill;
  fill.position = Vec3{0.7f, 0.2f, 0.7f};
  fill.intensity = 0.3f;
  fill.shadows = false;
  lights.push_back(fill);
  Light rim;
  rim.position = Vec3{0.7f, 0.8f, -0.7f};
  rim.intensity = 0.8f;
  rim.softness = 10.0f;
  lights.push_back(rim);
  // The studio's defaults (RenderSettings, Development) but where this photograph differs.
  const RenderSettings settings = {.supersample = 2,
                                   .maxDistance = 80.0f,
                                   .shadowStep = 0.4f,
                                   .shadowStart = 0.02f,
                                   .aoRadius = 0.5f,
                                   .ambient = 0.12f};
  const Development development = {
      .focus = Development::Focus{.distance = 29.5f, .blurScale = 150.0f, .maxRadius = 2.5f},
      .vignette = 0.45f,
      .soften = 0.15f,
      .print = {.exposure = 0.55f, .contrast = 1.15f, .blackPoint = 0.04f, .grain = 0.02f, .seed = 5}};
  // The rectangle's edges are inclusive, hence the + 1: 195 columns by 158 rows.
  TakePhotograph(image, kLeft, kTop, kRight - kLeft + 1, kBottom - kTop + 1, scene, camera, lights, settings,
                 development);
  DrawTextCentred(image, 102, 162, "CODING BY", 255, 1, 2);
  DrawTextCentred(image, 102, 171, "HALVARD", 255, 1, 2);
  // The joke caption, both lines spaced alike, the longer one spanning its columns.
  int gap = SpreadGap("GIRLFRIEND", 208 - 25 + 1);
  DrawTextCentred(image, 117, 182, "ZOLTIK'S", 255, 1, gap);
  DrawSpreadText(image, 25, 208, 192, "GIRLFRIEND", 255);
  return image;
}
