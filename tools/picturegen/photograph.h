// A photograph from exposure to print: the ray marcher exposes the scene, the film is
// developed by the steps a photograph asks for, and printed into the picture.
#pragma once

#include <optional>
#include <vector>

#include "tools/picturegen/film.h"
#include "tools/picturegen/image.h"
#include "tools/picturegen/ray_marcher.h"

// How a photograph's film is developed and printed. The steps run in this order: focus
// blur, bloom, vignette, softening, print. The defaults are the studio's: a photograph names only
// what it changes (designated initializers), as it does for the RenderSettings of its exposure.
struct Development {
  // Blur away from the focus distance (see ApplyDepthOfField); none when not given.
  struct Focus {
    float distance = 0;
    float blurScale = 0;
    float maxRadius = 0;
  };
  std::optional<Focus> focus = std::nullopt;
  // Halo around the brightest parts (see ApplyBloom); none when not given.
  struct Bloom {
    float threshold = 0;
    float radius = 0;
    float amount = 0;
  };
  std::optional<Bloom> bloom = std::nullopt;
  float vignette = 0;  // darkening towards the corners
  float soften = 0;    // share of the slightly blurred picture mixed in
  PrintSettings print = {};
};

// Exposes the scene into a film of width x height, develops it and prints it into the
// picture with its top-left at (x, y).
void TakePhotograph(Image& image, int x, int y, int width, int height, const PhotoScene& scene, const Camera& camera,
                    const std::vector<Light>& lights, const RenderSettings& settings, const Development& development);
