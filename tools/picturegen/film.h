// The film of a photograph: the exposure the ray marcher leaves, the steps that develop it
// (focus blur, bloom, vignette, softening) and the print into grey indices with grain.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/picturegen/image.h"

// A developed but not yet printed exposure: linear luminance and distance per pixel.
struct Film {
  int width = 0;
  int height = 0;
  std::vector<float> light;
  std::vector<float> depth;
  float& At(int x, int y) { return light[y * width + x]; }
  float At(int x, int y) const { return light[y * width + x]; }
};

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
  float contrast = 1.0f;    // steepness of the curve around the mid greys
  float blackPoint = 0.0f;  // grey (0..1) below which the print is black
  float grain = 0.03f;      // film grain strength in print greys (0..1)
  uint32_t seed = 1;
  int maxIndex = 255;  // brightest grey index of the print
};

// Prints the film into the picture with its top-left at (x, y): tone curve, grain and
// rounding to the grey indices 0..maxIndex (index i meaning grey i).
void PrintFilm(Image& image, const Film& film, int x, int y, const PrintSettings& print);

// Entry i of the palette becomes grey i.
void SetGreyRamp(Image& image);
