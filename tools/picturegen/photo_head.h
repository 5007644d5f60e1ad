// A human head for the photographs, modelled as a distance field in head units: the eyes
// lie on y = 0, the face looks along +z, the chin is near y = -0.65 and the crown near
// y = +0.64 (one head unit is about 18 cm).
#pragma once

#include "tools/picturegen/ray_marcher.h"
#include "tools/picturegen/vector_maths.h"

// Material numbers of the head; the scenes number their own from kFirstSceneMaterial.
enum HeadMaterial {
  kSkin = 1,
  kLips,
  kEye,
  kHair,
  kMouthInside,
  kFirstSceneMaterial = 10,
};

enum class HairStyle {
  kLongWaves,    // shoulder-length waves with a side parting
  kShortParted,  // a man's short cut with a side parting
  kSlickedBack,  // combed back with a high front
  kCropped,      // very short all over
  kHidden,       // under a hat or headdress: a close cap only
};

struct HeadShape {
  bool feminine = false;  // finer brows, lash line and painted lips; otherwise beard shadow
  float jawWidth = 1.0f;
  float chin = 1.0f;
  float brow = 1.0f;  // prominence of the brow ridge
  float lips = 1.0f;  // fullness of the lips
  float noseLength = 1.0f;
  float noseWidth = 1.0f;
  float cheeks = 1.0f;
  float eyeOpen = 1.0f;
  Vec3 gaze{0, 0, 1};      // where the eyes look, in head space
  float smile = 0.0f;      // lift of the mouth corners
  float mouthOpen = 0.0f;  // 0 closed .. 1 singing
  float browLift = 0.0f;   // raising of the inner brows (singing, surprise)
  HairStyle hair = HairStyle::kShortParted;
  float hairTone = 0.15f;  // albedo of the hair
  float skinTone = 0.55f;  // albedo of the skin
  float neckLength = 1.0f;
  float moustache = 0.0f;  // 0 none .. 1 full
  float stubble = 0.5f;    // darkness of the beard shadow (men)
};

// Position of the head in a scene: world = position + scale * Ry(yaw) Rx(pitch) Rz(roll) local.
struct HeadPose {
  Vec3 position;
  float scale = 1.0f;
  float yaw = 0, pitch = 0, roll = 0;
};

Vec3 HeadLocal(const HeadPose& pose, Vec3 world);
Vec3 HeadLocalDirection(const HeadPose& pose, Vec3 world);
Vec3 HeadWorldDirection(const HeadPose& pose, Vec3 local);

// Distance in head units to the head (with neck and hair) at a point in head space.
float HeadDistance(const HeadShape& shape, Vec3 p, int& material);
// The same for a posed head, in world units.
float PosedHeadDistance(const HeadShape& shape, const HeadPose& pose, Vec3 world, int& material);
// The surface of a head material at a point and normal given in head space.
Surface HeadLook(const HeadShape& shape, int material, Vec3 p, Vec3 n);
Surface PosedHeadLook(const HeadShape& shape, const HeadPose& pose, int material, Vec3 world, Vec3 normal);
