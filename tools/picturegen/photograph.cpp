// The shared way from a photograph's scene to its print.
#include "tools/picturegen/photograph.h"

// Exposes the scene once, then alters that one film in place before printing it. Focus blur and
// bloom run only when their optional settings hold a value, and each step works on what the
// earlier ones left.
void TakePhotograph(Image& image, int x, int y, int width, int height, const PhotoScene& scene, const Camera& camera,
                    const std::vector<Light>& lights, const RenderSettings& settings, const Development& development) {
  Film film = RenderPhoto(scene, camera, lights, width, height, settings);
  if (const auto& f = development.focus) ApplyDepthOfField(film, f->distance, f->blurScale, f->maxRadius);
  if (const auto& b = development.bloom) ApplyBloom(film, b->threshold, b->radius, b->amount);
  ApplyVignette(film, development.vignette);
  ApplySoften(film, development.soften);
  PrintFilm(image, film, x, y, development.print);
}
