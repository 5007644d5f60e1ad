// The portrait: a woman's face in soft studio light, between black side borders.
#include "tools/picturegen/noise.h"
#include "tools/picturegen/photo_head.h"
#include "tools/picturegen/photograph.h"
#include "tools/picturegen/pictures.h"
#include "tools/picturegen/shapes.h"

namespace {

// Columns of the photograph; it fills all 200 rows.
constexpr int kLeft = 67, kRight = 272;

constexpr int kBlouse = kFirstSceneMaterial;

class PortraitScene : public PhotoScene {
 public:
  PortraitScene() {
    face_.feminine = true;
    face_.hair = HairStyle::kLongWaves;
    face_.hairTone = 0.12f;
    face_.skinTone = 0.62f;
    face_.lips = 1.05f;
    face_.jawWidth = 0.9f;
    face_.cheeks = 0.9f;
    face_.eyeOpen = 1.1f;
    face_.chin = 0.95f;
    face_.noseWidth = 0.8f;
    face_.noseLength = 0.95f;
    face_.gaze = Vec3{-0.12f, 0.02f, 1.0f};
    face_.smile = 0.25f;
    pose_.position = Vec3{0, 0, 0};
    pose_.yaw = 0.22f;
    pose_.pitch = 0.05f;
    pose_.roll = -0.06f;
  }

  float Distance(Vec3 p, int& material) const override {
    float d = PosedHeadDistance(face_, pose_, p, material);
    // Shoulders and a dark blouse with a scooped neckline.
    float body = SdEllipsoid(p - Vec3{0.0f, -1.68f, -0.15f}, Vec3{1.3f, 0.56f, 0.5f});
    bool bare = SdEllipsoid(p - Vec3{0.0f, -1.2f, 0.2f}, Vec3{0.45f, 0.36f, 0.9f}) < 0.0f;
    if (!bare) body += 0.008f * std::sin(p.x * 13.0f + p.y * 6.0f + 2.0f * ValueNoise(p * 3.0f));
    float joined = SmoothMin(d, body, 0.2f);
    if (body < d) material = bare ? kSkin : kBlouse;
    d = joined;
    return d;
  }

  Surface Look(int material, Vec3 p, Vec3 n) const override {
    if (material == kBlouse) {
      Surface s;
      s.albedo = 0.08f;
      s.sheen = 0.25f;
      s.wrap = 0.2f;
      return s;
    }
    return PosedHeadLook(face_, pose_, material, p, n);
  }

  float Background(Vec3 origin, Vec3 dir) const override {
    // A painted backdrop some way behind: dark, lighter behind the head on one side.
    float t = (-6.0f - origin.z) / dir.z;
    Vec3 q = origin + dir * t;
    float spot = std::exp(-((q.x + 0.8f) * (q.x + 0.8f) + (q.y - 0.4f) * (q.y - 0.4f)) / 3.0f);
    float mottle = Fbm(Vec3{q.x * 0.6f, q.y * 0.6f, 3.0f}, 3);
    return 0.035f + 0.16f * spot * (1.0f + 0.4f * mottle) + 0.01f * mottle;
  }

 private:
  HeadShape face_;
  HeadPose pose_;
};

}  // namespace

Image DrawPortraitPicture() {
  Image image;
  SetGreyRamp(image);
  PortraitScene scene;
  Camera camera;
  camera.eye = Vec3{0.0f, -0.1f, 9.0f};
  camera.target = Vec3{0.0f, -0.2f, 0.0f};
  camera.fovDegrees = 12.5f;
  std::vector<Light> lights;
  Light key;  // a large soft box high on the side she turns to: loop light under the nose
  key.position = Vec3{0.95f, 0.62f, 0.42f};
  key.intensity = 2.0f;
  key.softness = 3.5f;
  lights.push_back(key);
  Light fill;  // a broad reflector beside the camera, on her shadowed side
  fill.position = Vec3{-0.5f, -0.05f, 0.9f};
  fill.intensity = 0.3f;
  fill.shadows = false;
  lights.push_back(fill);
  Light rim;  // the hair light behind and above on the far side, rimming her hair
  rim.position = Vec3{-0.75f, 0.9f, -0.75f};
  rim.intensity = 1.6f;
  rim.softness = 10.0f;
  lights.push_back(rim);
  Light kicker;  // a little light from behind on the other side, to part her from the dark
  kicker.position = Vec3{0.9f, 0.3f, -0.8f};
  kicker.intensity = 0.5f;
  kicker.softness = 8.0f;
  lights.push_back(kicker);
  // The studio's defaults (RenderSettings, Development) but where this photograph differs.
  const RenderSettings settings = {
      .supersample = 2, .maxDistance = 20.0f, .shadowStep = 0.03f, .aoRadius = 0.08f, .ambient = 0.08f};
  const Development development = {
      .focus = Development::Focus{.distance = 9.0f, .blurScale = 40.0f, .maxRadius = 3.0f},
      // The highlights halate a little into the print.
      .bloom = Development::Bloom{.threshold = 0.9f, .radius = 5.0f, .amount = 0.12f},
      .vignette = 0.35f,
      .soften = 0.3f,
      .print = {.exposure = 0.27f, .contrast = 1.3f, .grain = 0.025f, .seed = 31, .maxIndex = 197}};
  TakePhotograph(image, kLeft, 0, kRight - kLeft + 1, Image::kHeight, scene, camera, lights, settings, development);
  return image;
}
