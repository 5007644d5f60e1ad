// Developing and printing a photograph's film.
#include "tools/picturegen/film.h"

#include <algorithm>
#include <cmath>

#include "tools/picturegen/noise.h"
#include "tools/picturegen/vector_maths.h"

// Develops a film's light in place, then prints it into an indexed picture. Focus blur, bloom,
// vignette and softening each overwrite film.light, so a step works on what the earlier ones left
// and the order of calls shows in the result; bloom's threshold, for one, is compared with the
// light as it then stands. Depth is read by the focus blur alone. PrintFilm leaves the film
// unchanged and takes it through tone curve, contrast, black point and grain to indices, which
// SetGreyRamp's palette shows as matching greys.
void ApplyDepthOfField(Film& film, float focusDistance, float blurScale, float maxRadius) {
  int w = film.width, h = film.height;
  std::vector<float> radius(w * h);
  for (int i = 0; i < w * h; ++i)
    radius[i] = std::min(maxRadius, blurScale * std::fabs(1.0f / film.depth[i] - 1.0f / focusDistance));
  int reach = static_cast<int>(std::ceil(maxRadius));
  std::vector<float> out(w * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float sum = 0, weight = 0;
      float own = radius[y * w + x];
      for (int dy = -reach; dy <= reach; ++dy) {
        int yy = std::clamp(y + dy, 0, h - 1);
        for (int dx = -reach; dx <= reach; ++dx) {
          int xx = std::clamp(x + dx, 0, w - 1);
          float r = radius[yy * w + xx];
          float dist = std::sqrt(static_cast<float>(dx * dx + dy * dy));
          // A neighbour reaches here if its own blur is that wide; sharp ones stay put.
          float reachHere = std::min(r, own + 0.5f) + 0.5f;
          // With an own blur of 0 and a neighbour's of 4, reachHere is 1, so a sharp pixel takes
          // in its four direct neighbours at most.
          if (dist > reachHere) continue;
          // A wide blur spreads its light thinly: radius 0 weighs 2, radius 2 only about 0.22.
          float wgt = 1.0f / (0.5f + r * r);
          sum += film.light[yy * w + xx] * wgt;
          weight += wgt;
        }
      }
      out[y * w + x] = weight > 0 ? sum / weight : film.light[y * w + x];
    }
  }
  film.light = out;
}

namespace {

// Averages along rows, then columns, which equals a square of side 2r + 1 at far fewer reads.
// Clamping repeats the border pixels, so the divisor stays the same at the edges.
std::vector<float> BoxBlur(const std::vector<float>& in, int w, int h, int r) {
  std::vector<float> tmp(w * h), out(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float s = 0;
      for (int d = -r; d <= r; ++d) s += in[y * w + std::clamp(x + d, 0, w - 1)];
      tmp[y * w + x] = s / (2 * r + 1);
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float s = 0;
      for (int d = -r; d <= r; ++d) s += tmp[std::clamp(y + d, 0, h - 1) * w + x];
      out[y * w + x] = s / (2 * r + 1);
    }
  return out;
}

}  // namespace

void ApplyBloom(Film& film, float threshold, float radius, float amount) {
  int w = film.width, h = film.height;
  std::vector<float> bright(w * h);
  for (int i = 0; i < w * h; ++i) bright[i] = std::max(0.0f, film.light[i] - threshold);
  // Three passes of r reach 3r pixels, hence the third: radius 12 gives r = 4. Below 3 the
  // quotient would be 0 and blur nothing.
  int r = std::max(1, static_cast<int>(radius / 3));
  std::vector<float> wide = BoxBlur(BoxBlur(BoxBlur(bright, w, h, r), w, h, r), w, h, r);
  std::vector<float> narrow = BoxBlur(BoxBlur(bright, w, h, 1), w, h, 1);
  for (int i = 0; i < w * h; ++i) film.light[i] += amount * (wide[i] + 0.5f * narrow[i]);
}

void ApplyVignette(Film& film, float amount, float power) {
  for (int y = 0; y < film.height; ++y)
    for (int x = 0; x < film.width; ++x) {
      float u = (x + 0.5f) / film.width * 2 - 1;
      float v = (y + 0.5f) / film.height * 2 - 1;
      // Halved so that it runs from 0 at the centre to nearly 1 in the corners; the middle of an
      // edge gets about 0.5.
      float r2 = (u * u + v * v) * 0.5f;
      film.At(x, y) *= 1.0f - amount * std::pow(r2, power * 0.5f);
    }
}

void ApplySoften(Film& film, float amount) {
  std::vector<float> blurred = BoxBlur(film.light, film.width, film.height, 1);
  for (size_t i = 0; i < film.light.size(); ++i) film.light[i] = Mix(film.light[i], blurred[i], amount);
}

void PrintFilm(Image& image, const Film& film, int x0, int y0, const PrintSettings& print) {
  int w = film.width, h = film.height;
  // Grain: gaussian-like specks, and the same specks clumped over a few pixels. Dense
  // (bright) parts of the print show the fine grain, thin shadows the coarse clumps.
  std::vector<float> grain(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int s = static_cast<int>(print.seed);
      float g = Hash3(x, y, s) + Hash3(x, y, s + 101) + Hash3(x, y, s + 202) + Hash3(x, y, s + 303);
      grain[y * w + x] = (g - 2.0f) * 1.7f;
    }
  std::vector<float> clump = BoxBlur(grain, w, h, 1);
  std::vector<float> coarse = BoxBlur(clump, w, h, 1);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float v = std::max(0.0f, film.At(x, y) * print.exposure);
      v = v * (2.51f * v + 0.03f) / (v * (2.43f * v + 0.59f) + 0.14f);  // film's shoulder
      // The curve levels off near 1.03, so without this clamp 1 - v below could go negative and
      // its power become NaN.
      v = std::pow(Clamp(v, 0.0f, 1.0f), 1.0f / 2.2f);
      // Contrast about the mid grey, keeping black and white in place.
      float c = print.contrast;
      if (c != 1.0f) {
        // With c = 2, 0.25 becomes 0.0625 / (0.0625 + 0.5625) = 0.1, while 0.5 stays.
        float a = std::pow(v, c), b = std::pow(1.0f - v, c);
        v = a / (a + b);
      }
      v = Clamp((v - print.blackPoint) / (1.0f - print.blackPoint), 0.0f, 1.0f);
      int i = y * w + x;
      float fine = 0.75f * grain[i] + 0.9f * clump[i];
      float rough = 0.35f * grain[i] + 1.1f * clump[i] + 1.6f * coarse[i];
      float g = Mix(rough, fine, SmoothStep(0.15f, 0.8f, v));
      // Grain is strongest in the mid greys: the factor is 0.35 at black, about 0.89 at 0.5 and
      // 0.19 at white.
      v += print.grain * g * (0.35f + 2.6f * v * (1.0f - v)) * (1.0f - 0.45f * v * v);
      int index = static_cast<int>(std::lround(Clamp(v, 0.0f, 1.0f) * print.maxIndex));
      // At checks no bounds, so the film placed at (x0, y0) must lie within the picture.
      image.At(x0 + x, y0 + y) = static_cast<uint8_t>(std::clamp(index, 0, print.maxIndex));
    }
  }
}

void SetGreyRamp(Image& image) {
  for (int i = 0; i < 256; ++i) image.SetEntry(i, i, i, i);
}
