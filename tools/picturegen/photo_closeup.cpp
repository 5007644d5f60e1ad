// The close-up: a man's face turned to one side, lit hard from the front and side, on a
// dark backdrop, with his name below.
#include "tools/picturegen/lettering.h"
#include "tools/picturegen/noise.h"
#include "tools/picturegen/photo_head.h"
#include "tools/picturegen/photograph.h"
#include "tools/picturegen/pictures.h"
#include "tools/picturegen/shapes.h"

namespace {

// The photograph's rectangle.
constexpr int kLeft = 16, kTop = 89, kRight = 155, kBottom = 174;

// Scene materials are numbered from kFirstSceneMaterial upwards; Look hands every number it does
// not claim itself to the head's own shading.
constexpr int kJacket = kFirstSceneMaterial;
constexpr int kCollar = kFirstSceneMaterial + 1;

// Distance reports the nearest surface and its material, Look turns that material into shading
// values, and Background supplies the backdrop's brightness. All of them read the face and pose
// set once in the constructor, so the geometry and its shading stay in register.
class CloseUpScene : public PhotoScene {
 public:
  CloseUpScene() {
    face_.hair = HairStyle::kShortParted;
    face_.hairTone = 0.07f;
    face_.skinTone = 0.45f;
    face_.jawWidth = 1.05f;
    face_.chin = 1.1f;
    face_.brow = 1.15f;
    face_.noseLength = 1.05f;
    face_.noseWidth = 1.05f;
    face_.lips = 0.85f;
    face_.gaze = Vec3{0.25f, 0.02f, 1.0f};
    face_.smile = 0.1f;
    face_.moustache = 1.0f;
    face_.stubble = 1.0f;
    pose_.position = Vec3{0.12f, 0.0f, 0.0f};
    pose_.yaw = -0.28f;
    pose_.pitch = 0.05f;
    pose_.roll = 0.04f;
  }

  float Distance(Vec3 p, int& material) const override {
    float d = PosedHeadDistance(face_, pose_, p, material);
    // Above this height only the head is measured. In the head's frame the collar is cut near
    // -0.74 and the jacket's ellipsoid tops out at -0.88, so raising either one means raising this
    // limit too.
    if (p.y > -0.55f) return d;
    // Collar and the shoulders of a dark jacket at the bottom edge.
    Vec3 q = HeadLocal(pose_, p);
    float collar = SdRoundCone(q, Vec3{0, -0.7f, -0.13f}, Vec3{0, -1.3f, -0.1f}, 0.31f, 0.36f);
    // The smooth maximum intersects the cone with a half-space, which trims the collar's top. The
    // cut lies at -0.74 and rises by 0.12 per unit of z towards the front.
    collar = SmoothMax(collar, q.y + 0.74f - 0.12f * std::max(q.z, 0.0f), 0.02f);
    float jacket = SdEllipsoid(q - Vec3{0.0f, -1.4f, -0.15f}, Vec3{1.55f, 0.52f, 0.55f});
    // Taking the maximum with a negated distance carves the second ellipsoid out of the jacket,
    // which opens it at the chest where the collar shows.
    jacket = SmoothMax(jacket, -SdEllipsoid(q - Vec3{0, -0.95f, 0.45f}, Vec3{0.22f, 0.45f, 0.5f}), 0.03f);
    if (collar < d) {
      d = collar;
      material = kCollar;
    }
    if (jacket < d) {
      d = jacket;
      material = kJacket;
    }
    return d;
  }

  Surface Look(int material, Vec3 p, Vec3 n) const override {
    Surface s;
    if (material == kJacket) {
      s.albedo = 0.06f;
      s.sheen = 0.2f;
      return s;
    }
    if (material == kCollar) {
      s.albedo = 0.8f;
      s.wrap = 0.3f;
      return s;
    }
    return PosedHeadLook(face_, pose_, material, p, n);
  }

  // Follows the ray to the plane z = -5 and shades the point it meets there, so dir.z must not be
  // zero. The glow is centred on (1, 0.2), where the brightness is 0.03 + 0.16 = 0.19 before the
  // mottling shifts the glow by up to 30 percent.
  float Background(Vec3 origin, Vec3 dir) const override {
    float t = (-5.0f - origin.z) / dir.z;
    Vec3 q = origin + dir * t;
    float glow = std::exp(-((q.x - 1.0f) * (q.x - 1.0f) + (q.y - 0.2f) * (q.y - 0.2f)) / 3.0f);
    float mottle = Fbm(Vec3{q.x * 0.8f, q.y * 0.8f, 7.0f}, 3);
    return 0.03f + 0.16f * glow * (1.0f + 0.3f * mottle);
  }

 private:
  HeadShape face_;
  HeadPose pose_;
};

}  // namespace

Image DrawCloseUpPicture() {
  Image image;
  SetGreyRamp(image);
  CloseUpScene scene;
  Camera camera;
  camera.eye = Vec3{0.0f, 0.0f, 9.0f};
  camera.target = Vec3{0.0f, -0.3f, 0.0f};
  camera.fovDegrees = 10.5f;
  std::vector<Light> lights;
  Light key;  // a hard lamp high at the right, in front of his face
  key.position = Vec3{-0.75f, 0.6f, 0.45f};
  key.intensity = 2.6f;
  key.softness = 4.0f;
  lights.push_back(key);
  Light fill;
  fill.position = Vec3{0.6f, 0.0f, 0.8f};
  fill.intensity = 0.4f;
  // Without shadows this light only lifts the dark side and adds no second set of shadow edges.
  fill.shadows = false;
  lights.push_back(fill);
  Light rim;
  rim.position = Vec3{0.9f, 0.5f, -0.6f};
  rim.intensity = 0.7f;
  rim.softness = 12.0f;
  lights.push_back(rim);
  // The studio's defaults (RenderSettings, Development) but where this photograph differs.
  const RenderSettings settings = {
      .supersample = 3, .maxDistance = 20.0f, .shadowStep = 0.03f, .aoRadius = 0.08f, .ambient = 0.07f};
  const Development development = {
      .vignette = 0.4f, .soften = 0.2f, .print = {.exposure = 0.36f, .contrast = 1.2f, .grain = 0.03f, .seed = 47}};
  // Both edges of the rectangle are inclusive, hence the + 1: 155 - 16 + 1 = 140 columns by 174 -
  // 89 + 1 = 86 rows.
  TakePhotograph(image, kLeft, kTop, kRight - kLeft + 1, kBottom - kTop + 1, scene, camera, lights, settings,
                 development);
  DrawSpreadText(image, 10, 161, 178, "HALVARD", 255);
  return image;
}
