// The ray marcher: one ray per pixel, more where the picture changes, soft shadows,
// ambient occlusion and the light the haze scatters.
#include "tools/picturegen/ray_marcher.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "tools/picturegen/noise.h"

namespace {

// Turns a scene given as a distance function into a film of light and depth. RenderPhoto sets up
// the camera, sends one ray through each pixel's centre, then sends a grid of rays where
// neighbouring pixels differ. Each ray goes through Trace, which marches to a surface, asks the
// scene for its look and adds up the lamps, shadows, occlusion and haze. The threads share one
// Marcher holding references to the scene and settings, so the scene's methods must allow
// concurrent calls; each thread writes only its own rows.
struct Marcher {
  const PhotoScene& scene;
  const RenderSettings& settings;

  float Map(Vec3 p) const {
    int m;
    return scene.Distance(p, m);
  }

  // Four samples at the corners of a tetrahedron give the gradient. The offsets sum to zero, so
  // the distance at p itself cancels out: over a floor where distance is y, only the y part
  // remains, 4 * e.
  Vec3 Normal(Vec3 p, float e) const {
    const Vec3 k0{1, -1, -1}, k1{-1, -1, 1}, k2{-1, 1, -1}, k3{1, 1, 1};
    Vec3 n = k0 * Map(p + k0 * e) + k1 * Map(p + k1 * e) + k2 * Map(p + k2 * e) + k3 * Map(p + k3 * e);
    return Normalize(n);
  }

  // Returns 1 for full light and 0 for full shadow, from the narrowest clearance seen relative to
  // the distance travelled. With k = 6, passing 0.5 from an obstacle at t = 10 gives 0.3, eased to
  // 0.216. A larger k makes a harder edge.
  float SoftShadow(Vec3 p, Vec3 dir, float maxT, float k) const {
    float res = 1.0f;
    float t = settings.shadowStart;
    for (int i = 0; i < 96 && t < maxT; ++i) {
      float h = Map(p + dir * t);
      res = std::min(res, k * h / t);
      if (res < 0.001f) return 0.0f;
      // Small steps near surfaces (for the penumbra), long ones through empty space.
      t += h > 3.0f * settings.shadowStep ? h * 0.9f
                                          : Clamp(h * 0.9f, settings.shadowStep * 0.05f, settings.shadowStep);
    }
    res = Clamp(res, 0.0f, 1.0f);
    return res * res * (3 - 2 * res);
  }

  float Occlusion(Vec3 p, Vec3 n) const {
    // How much of each step away from the surface is filled: corners and hollows fill,
    // fields that only underestimate a flat surface a little hardly count.
    float occ = 0, weight = 1, total = 0;
    for (int i = 1; i <= 5; ++i) {
      float h = settings.aoRadius * i / 5.0f;
      float d = Map(p + n * h);
      // On an open flat surface d equals h and nothing is added. The nearest samples weigh most,
      // and the result reaches 0 once the weighted filled share is about 0.71, which is 1 / 1.4.
      occ += std::max(0.0f, h - d) / h * weight;
      total += weight;
      weight *= 0.75f;
    }
    return Clamp(1.0f - 1.4f * occ / total, 0.0f, 1.0f);
  }

  // Light scattered towards the camera by the smoke in the lamps' beams, up to distance far.
  float Haze(Vec3 ro, Vec3 rd, float far, const std::vector<Light>& lights) const {
    far = std::min(far, settings.hazeFar);
    const int steps = 40;
    float step = far / steps;
    // Each ray shifts its samples by a hash of its direction, which breaks up bands in the smoke
    // yet gives the same picture on every run.
    float jitter = Hash3(static_cast<int>(rd.x * 91331.0f), static_cast<int>(rd.y * 77713.0f), 5);
    float sum = 0;
    for (int i = 0; i < steps; ++i) {
      Vec3 pt = ro + rd * ((i + jitter) * step);
      for (const Light& lamp : lights) {
        if (lamp.beam <= 0 || lamp.directional) continue;
        Vec3 to = lamp.position - pt;
        // The floor of 0.01 keeps the falloff finite when a sample lands on the lamp.
        float dist2 = std::max(Dot(to, to), 0.01f);
        float strength = lamp.beam * lamp.intensity;
        if (lamp.range > 0) strength *= lamp.range * lamp.range / dist2;
        if (lamp.spotOuter != 0.0f || lamp.spotInner != 0.0f) {
          float c = Dot(to * (-1.0f / std::sqrt(dist2)), Normalize(lamp.spotAxis));
          strength *= SmoothStep(lamp.spotOuter, lamp.spotInner, c);
        }
        sum += strength;
      }
    }
    return sum * step * settings.haze;
  }

  // Radiance and distance along one camera ray.
  void Trace(Vec3 ro, Vec3 rd, float pixelAngle, const std::vector<Light>& lights, float& light, float& depth) const {
    float t = 0.0f;
    bool hit = false;
    int material = 0;
    for (int i = 0; i < settings.maxSteps; ++i) {
      float d = scene.Distance(ro + rd * t, material);
      // The tolerance grows with t because a pixel covers more of the scene farther away; the
      // small constant keeps it above zero at the start.
      if (d < settings.hitEpsilon * t + 1e-5f) {
        hit = true;
        break;
      }
      t += d * settings.stepScale;
      if (t > settings.maxDistance) break;
    }
    float smoke = settings.haze > 0 ? Haze(ro, rd, hit ? t : settings.hazeFar, lights) : 0.0f;
    // Running out of steps counts as a miss too, just like passing maxDistance.
    if (!hit) {
      light = scene.Background(ro, rd) + smoke;
      depth = settings.maxDistance;
      return;
    }
    Vec3 p = ro + rd * t;
    Vec3 n = Normal(p, std::max(t * pixelAngle * 0.5f, 1e-5f));
    // Bends back a normal that faces too far away from the camera: a dot product of 0.5 is brought
    // to 0.3 by removing 0.2 of rd, before normalizing.
    if (Dot(n, rd) > 0.3f) n = Normalize(n - rd * (Dot(n, rd) - 0.3f));
    Surface s = scene.Look(material, p, n);
    Vec3 view = -rd;
    float ao = Occlusion(p, n);
    float sum = 0.0f;
    Vec3 lift = p + n * (settings.shadowStart * 0.5f);
    for (const Light& lamp : lights) {
      Vec3 l;
      float dist = settings.maxDistance;
      float strength = lamp.intensity;
      if (lamp.directional) {
        l = Normalize(lamp.position);
      } else {
        Vec3 to = lamp.position - p;
        dist = Length(to);
        l = to * (1.0f / dist);
        if (lamp.range > 0) strength *= (lamp.range * lamp.range) / (dist * dist);
      }
      if (lamp.spotOuter != 0.0f || lamp.spotInner != 0.0f) {
        float c = Dot(-l, Normalize(lamp.spotAxis));
        // The cone's limits are cosines, so the outer one is the smaller: with 0.975 and 0.99 the
        // light fades in between them.
        strength *= SmoothStep(lamp.spotOuter, lamp.spotInner, c);
      }
      if (strength <= 0) continue;
      float ndl = Dot(n, l);
      // Wrap carries light past the edge of the lit side: at 0.3, a surface edge-on to the lamp
      // still gets 0.3 / 1.3, about 0.23, while one facing it stays at 1.
      float diffuse = std::max(0.0f, (ndl + s.wrap) / (1.0f + s.wrap));
      if (diffuse <= 0 && s.sheen <= 0) continue;
      float shadow = 1.0f;
      if (lamp.shadows) shadow = SoftShadow(lift, l, dist, lamp.softness);
      float specular = 0;
      if (s.specular > 0 && ndl > 0) {
        Vec3 h = Normalize(l + view);
        specular = s.specular * std::pow(std::max(0.0f, Dot(n, h)), s.shininess);
      }
      if (s.strandGloss > 0 && ndl > -0.2f) {
        Vec3 h = Normalize(l + view);
        // The gloss peaks where the half vector is perpendicular to the strand, which makes a band
        // of light across the hair instead of a round spot.
        float th = Dot(Normalize(s.strand), h);
        float sinTH = std::sqrt(std::max(0.0f, 1.0f - th * th));
        specular += s.strandGloss * std::pow(sinTH, s.strandSharpness) * SmoothStep(-0.2f, 0.3f, ndl);
      }
      float rim = 0;
      if (s.sheen > 0) {
        float grazing = 1.0f - std::max(0.0f, Dot(n, view));
        rim = s.sheen * grazing * grazing * grazing * std::max(0.0f, ndl + 0.3f);
      }
      sum += strength * shadow * (s.albedo * diffuse + specular + rim);
    }
    float sky = 0.6f + 0.4f * n.y;
    // Hollows keep some of the lamps' light from reaching them too (light bounced in the
    // room), but mostly they lose the room's own light.
    sum *= 0.7f + 0.3f * ao;
    sum += settings.ambient * s.albedo * ao * sky;
    // Emission and smoke are added last, so neither the surface's own occlusion nor the hollows
    // dim them.
    light = sum * s.occlusion + s.emission + smoke;
    depth = t;
  }
};

}  // namespace

Film RenderPhoto(const PhotoScene& scene, const Camera& camera, const std::vector<Light>& lights, int width, int height,
                 const RenderSettings& settings) {
  Film film;
  film.width = width;
  film.height = height;
  film.light.assign(width * height, 0.0f);
  film.depth.assign(width * height, settings.maxDistance);
  Vec3 forward = Normalize(camera.target - camera.eye);
  // The view must not point straight up or down, or this cross product has no length to normalize.
  Vec3 right = Normalize(Cross(forward, Vec3{0, 1, 0}));
  Vec3 up = Cross(right, forward);
  float cr = std::cos(camera.roll), sr = std::sin(camera.roll);
  Vec3 r2 = right * cr + up * sr;
  Vec3 u2 = up * cr - right * sr;
  float tanHalf = std::tan(camera.fovDegrees * 3.14159265f / 360.0f);
  float aspect = static_cast<float>(width) / height;
  int ss = std::max(1, settings.supersample);
  float pixelAngle = 2.0f * tanHalf / height / ss;
  Marcher marcher{scene, settings};

  auto trace = [&](float fx, float fy, float& l, float& d) {
    float u = (fx / width * 2.0f - 1.0f) * tanHalf * aspect;
    float v = (1.0f - fy / height * 2.0f) * tanHalf;
    Vec3 rd = Normalize(forward + r2 * u + u2 * v);
    marcher.Trace(camera.eye, rd, pixelAngle, lights, l, d);
  };
  auto inParallel = [](auto&& rows) {
    // hardware_concurrency may report 0, which the clamp raises to one worker. Rows are dealt out
    // in turn, so costly parts of the picture spread over the threads, and the join completes one
    // pass before the next reads it.
    int workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) threads.emplace_back(rows, w, workers);
    for (auto& t : threads) t.join();
  };
  // First one ray through each pixel's centre...
  inParallel([&](int firstRow, int step) {
    for (int py = firstRow; py < height; py += step)
      for (int px = 0; px < width; ++px)
        trace(px + 0.5f, py + 0.5f, film.light[py * width + px], film.depth[py * width + px]);
  });
  // ...then a grid of rays where the picture changes from one pixel to the next: edges,
  // fine texture and highlights.
  std::vector<float> refined = film.light;
  inParallel([&](int firstRow, int step) {
    for (int py = firstRow; py < height; py += step) {
      for (int px = 0; px < width; ++px) {
        // Square roots make the test stricter in the dark: 0.01 against 0.017 differs by 0.03 and
        // counts as busy, 0.5 against 0.507 by only 0.005.
        float own = std::sqrt(std::max(0.0f, film.light[py * width + px]));
        float ownDepth = film.depth[py * width + px];
        bool busy = false;
        for (int dy = -1; dy <= 1 && !busy; ++dy)
          for (int dx = -1; dx <= 1 && !busy; ++dx) {
            int x = std::clamp(px + dx, 0, width - 1), y = std::clamp(py + dy, 0, height - 1);
            float other = std::sqrt(std::max(0.0f, film.light[y * width + x]));
            float otherDepth = film.depth[y * width + x];
            busy = std::fabs(other - own) > 0.025f ||
                   std::fabs(otherDepth - ownDepth) > 0.02f * std::min(otherDepth, ownDepth);
          }
        if (!busy || ss == 1) continue;
        float sum = 0;
        for (int sy = 0; sy < ss; ++sy)
          for (int sx = 0; sx < ss; ++sx) {
            float l, d;
            trace(px + (sx + 0.5f) / ss, py + (sy + 0.5f) / ss, l, d);
            sum += l;
          }
        // The average goes to the copy, so other threads still compare first-pass values. Depth
        // keeps the centre ray's value.
        refined[py * width + px] = sum / (ss * ss);
      }
    }
  });
  film.light = refined;
  return film;
}
