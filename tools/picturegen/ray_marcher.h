// The camera of the photographs: a scene as a distance field with its surfaces, lamps with
// soft shadows and haze, and the ray marcher that exposes a film of it.
#pragma once

#include <vector>

#include "tools/picturegen/film.h"
#include "tools/picturegen/vector_maths.h"

// What a surface is made of, as the light sees it (grey only).
struct Surface {
  float albedo = 0.5f;       // diffuse reflectance 0..1
  float specular = 0.0f;     // strength of the highlight
  float shininess = 20.0f;   // sharpness of the highlight
  float wrap = 0.0f;         // light wrapping past the terminator (skin, cloth)
  float sheen = 0.0f;        // light gathered at grazing angles (velvet, fine hair)
  float emission = 0.0f;     // light of its own (lamps, lit backdrops)
  float occlusion = 1.0f;    // extra darkening painted on (creases, pores)
  Vec3 strand;               // for hair: the direction the strands run (zero for none)
  float strandGloss = 0.0f;  // strength of the band of sheen across the strands
  float strandSharpness = 40.0f;
};

// A scene to be photographed: its distance field with material numbers, and its surfaces.
class PhotoScene {
 public:
  virtual ~PhotoScene() = default;
  virtual float Distance(Vec3 p, int& material) const = 0;
  virtual Surface Look(int material, Vec3 p, Vec3 normal) const = 0;
  // Radiance seen where a ray escapes the scene.
  virtual float Background(Vec3 origin, Vec3 dir) const {
    (void)origin;
    (void)dir;
    return 0.0f;
  }
};

// A lamp: a point (or, when directional, a direction towards it) with a soft shadow.
struct Light {
  Vec3 position;  // point lamp position, or direction towards the lamp
  float intensity = 1.0f;
  bool directional = true;
  float softness = 8.0f;  // larger is a harder shadow
  bool shadows = true;
  Vec3 spotAxis;           // when non-zero: the direction the lamp points
  float spotInner = 0.0f;  // cosines of the cone's fully lit and dark edges
  float spotOuter = 0.0f;
  float range = 0.0f;  // for point lamps: distance at which intensity is as given
  float beam = 0.0f;   // how brightly the lamp's beam shows in haze (point lamps)
};

struct Camera {
  Vec3 eye;
  Vec3 target;
  float fovDegrees = 30.0f;  // vertical field of view
  float roll = 0.0f;         // radians
};

struct RenderSettings {
  int supersample = 2;  // rays per pixel along each axis
  int maxSteps = 200;
  float maxDistance = 100.0f;
  float hitEpsilon = 0.0004f;  // relative to the ray's length
  float stepScale = 0.8f;      // under-stepping for the fields that are not exact
  float shadowStep = 0.02f;    // largest shadow ray step, in scene units
  float shadowStart = 0.01f;
  float aoRadius = 0.1f;  // reach of the ambient occlusion, in scene units
  float ambient = 0.1f;   // light from the room, scaled by occlusion
  float haze = 0.0f;      // density of the smoke that shows the lamps' beams
  float hazeFar = 0.0f;   // how far along a ray the smoke is gathered
};

Film RenderPhoto(const PhotoScene& scene, const Camera& camera, const std::vector<Light>& lights, int width, int height,
                 const RenderSettings& settings);
