// The darkroom for the grey photographs: vectors, distance fields, a ray marcher with soft
// light and shadows, and the film steps (focus blur, vignette, grain, grey levels).
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/picturegen/image.h"

// A point or direction in the scene; y is up, +z points towards the camera.
struct Vec3 {
  float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline Vec3 operator/(Vec3 a, Vec3 b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalize(Vec3 a) { return a * (1.0f / std::max(Length(a), 1e-12f)); }
inline Vec3 Abs(Vec3 a) { return {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)}; }

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Mix(float a, float b, float t) { return a + (b - a) * t; }
inline float SmoothStep(float e0, float e1, float v) {
  float t = Clamp((v - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Turns about the x, y and z axes (radians, right-handed).
Vec3 RotateX(Vec3 p, float a);
Vec3 RotateY(Vec3 p, float a);
Vec3 RotateZ(Vec3 p, float a);

// Signed distances of the primitive shapes, centred on the origin unless given ends.
float SdSphere(Vec3 p, float r);
float SdEllipsoid(Vec3 p, Vec3 radii);  // a close bound, not exact
float SdCapsule(Vec3 p, Vec3 a, Vec3 b, float r);
float SdRoundCone(Vec3 p, Vec3 a, Vec3 b, float ra, float rb);
float SdRoundBox(Vec3 p, Vec3 half, float r);
float SdTorus(Vec3 p, float major, float minor);          // in the xz plane
float SdCylinder(Vec3 p, float r, float halfHeight);      // along y
// Smooth union and intersection over a blend width k.
float SmoothMin(float a, float b, float k);
float SmoothMax(float a, float b, float k);

// Deterministic noise: hashes give 0..1, value noise and its sum of octaves about -1..1.
float Hash3(int x, int y, int z);
float ValueNoise(Vec3 p);
float Fbm(Vec3 p, int octaves);

// What a surface is made of, as the light sees it (grey only).
struct Surface {
  float albedo = 0.5f;     // diffuse reflectance 0..1
  float specular = 0.0f;   // strength of the highlight
  float shininess = 20.0f; // sharpness of the highlight
  float wrap = 0.0f;       // light wrapping past the terminator (skin, cloth)
  float sheen = 0.0f;      // light gathered at grazing angles (velvet, fine hair)
  float emission = 0.0f;   // light of its own (lamps, lit backdrops)
  float occlusion = 1.0f;  // extra darkening painted on (creases, pores)
  Vec3 strand;             // for hair: the direction the strands run (zero for none)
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
  virtual float Background(Vec3 origin, Vec3 dir) const { (void)origin; (void)dir; return 0.0f; }
};

// A lamp: a point (or, when directional, a direction towards it) with a soft shadow.
struct Light {
  Vec3 position;              // point lamp position, or direction towards the lamp
  float intensity = 1.0f;
  bool directional = true;
  float softness = 8.0f;      // larger is a harder shadow
  bool shadows = true;
  Vec3 spotAxis;              // when non-zero: the direction the lamp points
  float spotInner = 0.0f;     // cosines of the cone's fully lit and dark edges
  float spotOuter = 0.0f;
  float range = 0.0f;         // for point lamps: distance at which intensity is as given
  float beam = 0.0f;          // how brightly the lamp's beam shows in haze (point lamps)
};

struct Camera {
  Vec3 eye;
  Vec3 target;
  float fovDegrees = 30.0f;   // vertical field of view
  float roll = 0.0f;          // radians
};

struct RenderSettings {
  int supersample = 2;        // rays per pixel along each axis
  int maxSteps = 200;
  float maxDistance = 100.0f;
  float hitEpsilon = 0.0004f; // relative to the ray's length
  float stepScale = 0.8f;     // under-stepping for the fields that are not exact
  float shadowStep = 0.02f;   // largest shadow ray step, in scene units
  float shadowStart = 0.01f;
  float aoRadius = 0.1f;      // reach of the ambient occlusion, in scene units
  float ambient = 0.1f;       // light from the room, scaled by occlusion
  float haze = 0.0f;          // density of the smoke that shows the lamps' beams
  float hazeFar = 0.0f;       // how far along a ray the smoke is gathered
};

// A developed but not yet printed exposure: linear luminance and distance per pixel.
struct Film {
  int width = 0;
  int height = 0;
  std::vector<float> light;
  std::vector<float> depth;
  float& At(int x, int y) { return light[y * width + x]; }
  float At(int x, int y) const { return light[y * width + x]; }
};

Film RenderPhoto(const PhotoScene& scene, const Camera& camera, const std::vector<Light>& lights,
                 int width, int height, const RenderSettings& settings);

// Blurs what lies away from the focus distance (the lens's blur in pixels per unit of
// inverse distance), so a backdrop melts and the subject stays sharp.
void ApplyDepthOfField(Film& film, float focusDistance, float blurScale, float maxRadius);
// Halo of light around the brightest parts (stage lamps).
void ApplyBloom(Film& film, float threshold, float radius, float amount);
// Darkens towards the corners as an old lens does.
void ApplyVignette(Film& film, float amount, float power = 2.0f);
// A slight softening of the whole picture (the lens and the print).
void ApplySoften(Film& film, float amount);

struct PrintSettings {
  float exposure = 1.0f;
  float contrast = 1.0f;      // steepness of the curve around the mid greys
  float blackPoint = 0.0f;    // grey (0..1) below which the print is black
  float grain = 0.03f;        // film grain strength in print greys (0..1)
  uint32_t seed = 1;
  int maxIndex = 255;         // brightest grey index of the print
};

// Prints the film into the picture with its top-left at (x, y): tone curve, grain and
// rounding to the grey indices 0..maxIndex (index i meaning grey i).
void PrintFilm(Image& image, const Film& film, int x, int y, const PrintSettings& print);

// Entry i of the palette becomes grey i.
void SetGreyRamp(Image& image);
// The largest extra gap between letters with which text still fits in span columns.
int SpreadGap(std::string_view text, int span);
// A line of lettering spread to span columns x1..x2 as nearly as it can, within them.
void DrawSpreadText(Image& image, int x1, int x2, int y, std::string_view text, uint8_t colour);
