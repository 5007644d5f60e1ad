// The stage: two men singing into microphones under the lamps, with smoke in the beams;
// the roles at the left, the two names and SAMPLES below.
#include "tools/picturegen/lettering.h"
#include "tools/picturegen/photo_figure.h"
#include "tools/picturegen/photo_head.h"
#include "tools/picturegen/photograph.h"
#include "tools/picturegen/pictures.h"

namespace {

// The photograph's rectangle.
constexpr int kLeft = 52, kTop = 3, kRight = 277, kBottom = 174;

// Each singer's materials (his head's and these) are offset by kSingerMaterials times his
// number; the stage's own come after both.
constexpr int kSuit = kFirstSceneMaterial;
constexpr int kHands = kFirstSceneMaterial + 1;
constexpr int kCuffs = kFirstSceneMaterial + 2;
constexpr int kGrille = kFirstSceneMaterial + 3;
constexpr int kSingerMaterials = 16;
constexpr int kMetal = 100;
constexpr int kCurtain = 101;
constexpr int kLamp = 102;
constexpr int kFloor = 103;

// One man at his microphone. Coordinates of the body are his own: feet at y = 0, facing +z.
struct Singer {
  Vec3 place;
  float yaw = 0;
  HeadShape face;
  HeadPose head;  // in the world
  SuitShape suit;
  float jacketTone = 0.05f;
  Vec3 shoulders[2];  // his right (x < 0) and left
  Vec3 elbows[2];
  Vec3 wrists[2];
  Vec3 handForward[2];
  Vec3 handBack[2];
  float curl[2] = {0.2f, 0.2f};
  Vec3 micHead;  // the grille's centre, in his coordinates
  Vec3 micAxis;  // from the grille along the handle
  Vec3 standTop;

  Vec3 ToLocal(Vec3 w) const { return RotateY(w - place, -yaw); }
  Vec3 ToWorld(Vec3 l) const { return RotateY(l, yaw) + place; }
};

Singer MakeSinger(Vec3 place, float yaw, float headTurn, float pitch, int micHand) {
  Singer s;
  s.place = place;
  s.yaw = yaw;
  s.suit.chestY = 7.55f;
  s.suit.shoulderY = 8.45f;
  s.suit.waistY = 6.35f;
  s.suit.hipY = 5.1f;
  s.suit.openTop = 8.5f;
  s.suit.openBottom = 6.55f;
  s.suit.hunch = 0.05f;
  Vec3 headLocal{0.0f, 9.38f, 0.22f};
  s.head.position = s.ToWorld(headLocal);
  s.head.yaw = yaw + headTurn;
  s.head.pitch = pitch;
  s.face.mouthOpen = 0.7f;
  s.face.eyeOpen = 0.55f;
  s.face.browLift = 0.8f;
  s.face.gaze = Vec3{0.0f, -0.2f, 1.0f};
  // The microphone a hand's width in front of his mouth, its handle running down and away.
  Vec3 facing = RotateY(Vec3{0.0f, 0.0f, 1.0f}, headTurn);
  Vec3 mouth = headLocal + RotateY(Vec3{0.0f, -0.45f - pitch * 0.5f, 0.5f}, headTurn);
  s.micHead = mouth + facing * 0.38f + Vec3{0.0f, -0.06f, 0.0f};
  s.micAxis = Normalize(facing * 0.75f + Vec3{0.0f, -0.66f, 0.0f});
  s.standTop = s.micHead + s.micAxis * 1.05f;
  for (int i = 0; i < 2; ++i) {
    float side = i == 0 ? -1.0f : 1.0f;
    s.shoulders[i] = Vec3{side * 1.0f, 8.05f, -0.02f};
    s.wrists[i] = Vec3{side * 1.12f, 5.3f, 0.45f};
    s.handForward[i] = Normalize(Vec3{0.05f * side, -1.0f, 0.25f});
    s.handBack[i] = Vec3{side, 0.0f, 0.0f};
  }
  // One hand round the handle, just below the grille; the other hangs at his side.
  Vec3 grip = s.micHead + s.micAxis * 0.6f;
  Vec3 across = Normalize(Cross(s.micAxis, Vec3{0, 1, 0}));
  float sideSign = micHand == 0 ? 1.0f : -1.0f;
  s.wrists[micHand] = grip + across * (0.35f * sideSign) + Vec3{0.0f, -0.15f, -0.1f};
  s.handForward[micHand] = Normalize(grip - s.wrists[micHand]);
  s.handBack[micHand] = Normalize(Vec3{0.0f, 0.4f, -1.0f});
  s.curl[micHand] = 0.95f;
  for (int i = 0; i < 2; ++i) {
    float side = i == 0 ? -1.0f : 1.0f;
    s.elbows[i] = JointBetween(s.shoulders[i], s.wrists[i], 1.75f, 1.55f, Vec3{side * 0.6f, -1.0f, -0.3f});
  }
  return s;
}

class StageScene : public PhotoScene {
 public:
  StageScene() {
    singers_[0] = MakeSinger(Vec3{-1.9f, 0.0f, 0.0f}, 0.3f, 0.15f, -0.12f, 0);
    singers_[0].face.hair = HairStyle::kSlickedBack;
    singers_[0].face.hairTone = 0.06f;
    singers_[0].face.skinTone = 0.5f;
    singers_[0].face.jawWidth = 1.05f;
    singers_[1] = MakeSinger(Vec3{1.95f, 0.0f, -0.3f}, -0.35f, -0.1f, 0.02f, 1);
    singers_[1].face.hair = HairStyle::kShortParted;
    singers_[1].face.hairTone = 0.3f;
    singers_[1].face.skinTone = 0.52f;
    singers_[1].face.noseLength = 1.1f;
    singers_[1].face.mouthOpen = 0.5f;
    singers_[1].jacketTone = 0.15f;
  }

  float Distance(Vec3 p, int& material) const override {
    // Black curtain behind, the stage floor, the lamps on their bar.
    float d = p.z + 9.0f + 0.25f * std::sin(p.x * 2.2f + std::sin(p.x * 0.7f) * 2.0f);
    material = kCurtain;
    auto take = [&](float dist, int m) {
      if (dist < d) {
        d = dist;
        material = m;
      }
    };
    take(p.y, kFloor);
    for (const Vec3& lamp : kLamps) take(SdSphere(p - lamp, 0.32f), kLamp);
    for (int i = 0; i < 2; ++i) d = std::min(d, SingerDistance(singers_[i], p, material, d, i));
    return d;
  }

  // Distance to one singer; sets material when nearer than best.
  static float SingerDistance(const Singer& s, Vec3 p, int& material, float best, int index) {
    Vec3 q = s.ToLocal(p);
    float bound = SdEllipsoid(q - Vec3{0.0f, 7.5f, 0.6f}, Vec3{2.6f, 3.2f, 2.4f});
    float pole = SdCapsule(q, Vec3{s.standTop.x, 0.0f, s.standTop.z}, s.standTop, 0.055f);
    if (bound > 0.3f) {
      float d = std::min(bound, pole);
      if (pole < best) material = kMetal;
      return d;
    }
    int offset = index * kSingerMaterials;
    float d = best;
    auto take = [&](float dist, int m) {
      if (dist < d) {
        d = dist;
        material = m + offset;
      }
    };
    int headMaterial;
    float head = PosedHeadDistance(s.face, s.head, p, headMaterial);
    if (head < d) {
      d = head;
      material = headMaterial + offset;
    }
    take(SuitDistance(s.suit, q), kSuit);
    // Legs in the suit's trousers.
    for (float side : {-1.0f, 1.0f}) {
      Vec3 hip{side * 0.5f, 5.3f, 0.0f}, knee{side * 0.56f, 2.9f, 0.12f}, ankle{side * 0.58f, 0.4f, 0.0f};
      float leg = SmoothMin(Limb(q, hip, knee, 0.48f, 0.34f), Limb(q, knee, ankle, 0.33f, 0.24f), 0.1f);
      if (leg < 0.15f) leg += Folds(q, Vec3{0, 1, 0}, 0.45f, 0.03f, side * 2.0f + index);
      take(leg, kSuit);
    }
    for (int i = 0; i < 2; ++i) {
      float side = i == 0 ? -1.0f : 1.0f;
      float upper = Limb(q, s.shoulders[i], s.elbows[i], 0.37f, 0.31f);
      float fore = Limb(q, s.elbows[i], s.wrists[i], 0.31f, 0.25f);
      float sleeve = SmoothMin(upper, fore, 0.08f);
      if (sleeve < 0.15f)
        sleeve += Folds(q, Normalize(s.elbows[i] - s.shoulders[i]), 0.3f, 0.025f, side * 5.0f + index);
      take(sleeve, kSuit);
      Vec3 along = Normalize(s.wrists[i] - s.elbows[i]);
      Vec3 cuffEnd = s.wrists[i] + along * 0.08f;
      take(Limb(q, s.wrists[i] - along * 0.05f, cuffEnd, 0.215f, 0.2f), kCuffs);
      take(HandDistance(q, cuffEnd, s.handForward[i], s.handBack[i], 0.95f, s.curl[i], -side), kHands);
    }
    // The microphone: grille, handle, clip and stand.
    take(SdSphere(q - s.micHead, 0.16f), kGrille);
    float metal = SdRoundCone(q, s.micHead + s.micAxis * 0.12f, s.micHead + s.micAxis * 1.0f, 0.11f, 0.075f);
    metal = std::min(metal, std::min(pole, SdSphere(q - s.standTop, 0.09f)));
    if (metal < d) {
      d = metal;
      material = kMetal;
    }
    return d;
  }

  Surface Look(int material, Vec3 p, Vec3 n) const override {
    Surface s;
    if (material == kCurtain) {
      s.albedo = 0.05f;
      s.sheen = 0.3f;
      return s;
    }
    if (material == kFloor) {
      s.albedo = 0.08f;
      s.specular = 0.3f;
      s.shininess = 20.0f;
      return s;
    }
    if (material == kLamp) {
      s.albedo = 0.0f;
      s.emission = 40.0f * std::max(0.0f, Dot(n, Vec3{0.0f, -0.4f, 0.9f}));
      return s;
    }
    if (material == kMetal) {
      s.albedo = 0.12f;
      s.specular = 1.5f;
      s.shininess = 80.0f;
      return s;
    }
    const Singer& singer = singers_[material / kSingerMaterials];
    int own = material % kSingerMaterials;
    Vec3 q = singer.ToLocal(p);
    switch (own) {
      case kSuit:
        return SuitLook(SuitPartAt(singer.suit, q), q, singer.jacketTone);
      case kHands:
        s.albedo = singer.face.skinTone;
        s.wrap = 0.3f;
        s.specular = 0.08f;
        return s;
      case kCuffs:
        s.albedo = 0.78f;
        s.wrap = 0.3f;
        return s;
      case kGrille: {
        float mesh = std::sin(q.x * 90.0f) * std::sin(q.y * 90.0f) * std::sin(q.z * 90.0f);
        s.albedo = 0.25f + 0.1f * mesh;
        s.specular = 1.0f;
        s.shininess = 40.0f;
        return s;
      }
      default:
        return PosedHeadLook(singer.face, singer.head, own, p, n);
    }
  }

 private:
  static constexpr Vec3 kLamps[4] = {
      {-5.2f, 11.5f, -7.5f}, {-1.6f, 11.9f, -8.0f}, {1.9f, 11.7f, -7.8f}, {5.0f, 11.4f, -7.4f}};
  Singer singers_[2];

 public:
  static const Vec3* Lamps() { return kLamps; }
};

}  // namespace

Image DrawStagePicture() {
  Image image;
  SetGreyRamp(image);
  StageScene scene;
  Camera camera;
  camera.eye = Vec3{0.0f, 8.2f, 27.0f};
  camera.target = Vec3{0.0f, 7.85f, 0.0f};
  camera.fovDegrees = 14.0f;
  std::vector<Light> lights;
  Light key;  // the front spot from high at the left, on the two men
  key.position = Vec3{-12.0f, 20.0f, 25.0f};
  key.directional = false;
  key.range = 33.0f;
  key.intensity = 1.5f;
  key.spotAxis = Vec3{0.0f, 7.5f, 0.0f} - key.position;
  key.spotInner = 0.99f;
  key.spotOuter = 0.975f;
  key.softness = 10.0f;
  lights.push_back(key);
  Light fill;
  fill.position = Vec3{0.6f, 0.4f, 0.7f};
  fill.intensity = 0.25f;
  fill.shadows = false;
  lights.push_back(fill);
  // The lamps on the bar behind, shining down past the singers through the smoke.
  const Vec3 aims[4] = {{-2.5f, 7.0f, 0.0f}, {-1.8f, 8.0f, 0.0f}, {1.8f, 8.0f, 0.0f}, {2.6f, 7.0f, 0.0f}};
  for (int i = 0; i < 4; ++i) {
    Light back;
    back.position = StageScene::Lamps()[i];
    back.directional = false;
    back.intensity = 1.6f;
    back.range = 8.0f;
    back.spotAxis = aims[i] - back.position;
    back.spotInner = 0.992f;
    back.spotOuter = 0.965f;
    back.softness = 12.0f;
    back.beam = 0.3f;
    back.shadows = false;
    lights.push_back(back);
  }
  // The studio's defaults (RenderSettings, Development) but where this photograph differs.
  const RenderSettings settings = {.supersample = 2,
                                   .maxDistance = 80.0f,
                                   .shadowStep = 0.3f,
                                   .shadowStart = 0.02f,
                                   .aoRadius = 0.4f,
                                   .ambient = 0.05f,
                                   .haze = 0.02f,
                                   .hazeFar = 40.0f};
  const Development development = {
      // The curtain and the lamps' bar fall out of focus.
      .focus = Development::Focus{.distance = 27.0f, .blurScale = 120.0f, .maxRadius = 2.0f},
      .bloom = Development::Bloom{.threshold = 1.5f, .radius = 9.0f, .amount = 0.15f},
      .vignette = 0.4f,
      .soften = 0.15f,
      .print = {.exposure = 0.6f, .contrast = 1.15f, .blackPoint = 0.03f, .grain = 0.028f, .seed = 73}};
  TakePhotograph(image, kLeft, kTop, kRight - kLeft + 1, kBottom - kTop + 1, scene, camera, lights, settings,
                 development);
  // The roles at the left, one below the other, filling their box.
  DrawSpreadBlock(image, 2, 45, 40, 80, {"CODER", "GFX", "DESIGN", "MUSIC"}, 255);
  DrawSpreadText(image, 51, 269, 177, "ZOLTIK AND PERRIX", 255);
  DrawSpreadText(image, 17, 70, 191, "SAMPLES", 255);
  return image;
}
