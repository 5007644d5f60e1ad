// The darkroom for the grey photographs: shapes, the ray marcher and the film steps.
#include "tools/picturegen/photo_render.h"

#include <algorithm>
#include <thread>

#include "tools/picturegen/lettering.h"

// Turns a scene of signed distances into grey palette indices. Scenes build their distance fields
// from the primitives, blends and noise; RenderPhoto marches camera rays through them with Marcher
// and leaves linear light and depth in a Film. The Apply steps then rewrite the film's light in
// place, and of these only ApplyDepthOfField reads the depth. PrintFilm comes last, because the
// steps before it work on linear light while it applies the tone curve, adds grain and rounds. The
// noise keeps no state, so equal inputs give equal pictures.
Vec3 RotateX(Vec3 p, float a) {
  float c = std::cos(a), s = std::sin(a);
  return {p.x, c * p.y - s * p.z, s * p.y + c * p.z};
}

Vec3 RotateY(Vec3 p, float a) {
  float c = std::cos(a), s = std::sin(a);
  return {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
}

Vec3 RotateZ(Vec3 p, float a) {
  float c = std::cos(a), s = std::sin(a);
  return {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
}

float SdSphere(Vec3 p, float r) { return Length(p) - r; }

// k0 is 1 on the surface, and k1 / k0 is the length of its gradient, so the result is (k0 - 1)
// over that gradient. With radii (2, 1, 1) and p = (4, 0, 0), k0 = 2 and k1 = 1 give 2, which is
// exact along an axis.
float SdEllipsoid(Vec3 p, Vec3 radii) {
  float k0 = Length(p / radii);
  float k1 = Length(p / (radii * radii));
  // At the centre k0 and k1 are both zero; the nearest surface lies along the shortest radius, so
  // that depth is returned instead of 0 / 0.
  if (k1 < 1e-9f) return -std::min(radii.x, std::min(radii.y, radii.z));
  return k0 * (k0 - 1.0f) / k1;
}

float SdCapsule(Vec3 p, Vec3 a, Vec3 b, float r) {
  Vec3 pa = p - a, ba = b - a;
  // The nearest point of the segment as a fraction of its length; a and b must differ, since the
  // squared length divides.
  float h = Clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
  return Length(pa - ba * h) - r;
}

float SdRoundCone(Vec3 p, Vec3 a, Vec3 b, float ra, float rb) {
  // A capsule whose radius runs from ra at a to rb at b.
  Vec3 ba = b - a;
  float l2 = Dot(ba, ba);
  float rr = ra - rb;
  // Must be positive, meaning that neither end sphere swallows the other, because the slanted side
  // takes its square root.
  float a2 = l2 - rr * rr;
  float il2 = 1.0f / l2;
  Vec3 pa = p - a;
  float y = Dot(pa, ba);
  float z = y - l2;
  // The offset from the axis, scaled by l2 to save divisions; x2, y2 and z2 all carry l2 squared,
  // which il2 takes out after the root.
  Vec3 xv = pa * l2 - ba * y;
  float x2 = Dot(xv, xv);
  float y2 = y * y * l2;
  float z2 = z * z * l2;
  // Signed squares are compared instead of angles to choose the nearest part: the sphere at b, the
  // sphere at a, or else the slanted side between them.
  float k = (rr > 0 ? 1.0f : -1.0f) * rr * rr * x2;
  if ((z > 0 ? 1.0f : -1.0f) * a2 * z2 > k) return std::sqrt(x2 + z2) * il2 - rb;
  if ((y > 0 ? 1.0f : -1.0f) * a2 * y2 < k) return std::sqrt(x2 + y2) * il2 - ra;
  return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - ra;
}

float SdRoundBox(Vec3 p, Vec3 half, float r) {
  // The box is shrunk by r and the distance reduced by r again at the end, so half is the outer
  // size with the rounding included. With half 1 and r = 0.2, p = (2, 0, 0) gives 1.2 - 0.2 = 1.
  Vec3 q = Abs(p) - half + Vec3{r, r, r};
  Vec3 m{std::max(q.x, 0.0f), std::max(q.y, 0.0f), std::max(q.z, 0.0f)};
  return Length(m) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f) - r;
}

float SdTorus(Vec3 p, float major, float minor) {
  float q = std::sqrt(p.x * p.x + p.z * p.z) - major;
  return std::sqrt(q * q + p.y * p.y) - minor;
}

float SdCylinder(Vec3 p, float r, float halfHeight) {
  float dx = std::sqrt(p.x * p.x + p.z * p.z) - r;
  float dy = std::fabs(p.y) - halfHeight;
  float outside = std::sqrt(std::max(dx, 0.0f) * std::max(dx, 0.0f) +
                            std::max(dy, 0.0f) * std::max(dy, 0.0f));
  return std::min(std::max(dx, dy), 0.0f) + outside;
}

float SmoothMin(float a, float b, float k) {
  if (k <= 0) return std::min(a, b);
  // h is 1 where the distances are equal and 0 once they differ by k, so the blend dips at most k
  // / 4 below the plain minimum: 0.05 for k = 0.2.
  float h = std::max(k - std::fabs(a - b), 0.0f) / k;
  return std::min(a, b) - h * h * k * 0.25f;
}

float SmoothMax(float a, float b, float k) { return -SmoothMin(-a, -b, k); }

float Hash3(int x, int y, int z) {
  // Unsigned arithmetic wraps on overflow, which the mixing relies on; signed products could
  // overflow with undefined results.
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
               static_cast<uint32_t>(z) * 0xcb1ab31fu;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  // Only 24 bits are kept because a float holds them exactly; both 0 and 1 can occur.
  return static_cast<float>(h & 0xffffff) / 16777215.0f;
}

float ValueNoise(Vec3 p) {
  // Floor, not truncation, keeps the cells continuous across zero: -0.3 falls in cell -1 at
  // fraction 0.7.
  float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
  float tx = p.x - fx, ty = p.y - fy, tz = p.z - fz;
  // Easing the fractions gives the noise zero slope at the cell borders, so the lattice leaves no
  // creases.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  tz = tz * tz * (3 - 2 * tz);
  float c[2][2][2];
  for (int dz = 0; dz < 2; ++dz)
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) c[dz][dy][dx] = Hash3(ix + dx, iy + dy, iz + dz);
  float x00 = Mix(c[0][0][0], c[0][0][1], tx), x10 = Mix(c[0][1][0], c[0][1][1], tx);
  float x01 = Mix(c[1][0][0], c[1][0][1], tx), x11 = Mix(c[1][1][0], c[1][1][1], tx);
  return Mix(Mix(x00, x10, ty), Mix(x01, x11, ty), tz) * 2.0f - 1.0f;
}

float Fbm(Vec3 p, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * ValueNoise(p);
    norm += amp;
    // The uneven factors and offsets keep the lattices of successive octaves from lining up.
    // Dividing by norm afterwards holds the sum within -1..1, so octaves must be at least 1.
    p = Vec3{p.x * 2.03f + 17.1f, p.y * 2.01f - 3.7f, p.z * 1.99f + 9.3f};
    amp *= 0.5f;
  }
  return sum / norm;
}

namespace {

// One Marcher is shared by all the render threads. It holds only references and changes nothing,
// so the scene's const methods are called concurrently and must not modify shared state without
// locking.
struct Marcher {
  const PhotoScene& scene;
  const RenderSettings& settings;

  float Map(Vec3 p) const {
    int m;
    return scene.Distance(p, m);
  }

  // Samples four corners of a tetrahedron instead of six axis points. The four vectors sum to
  // zero, so the field's own value cancels and four times e times the gradient remains, which
  // normalising scales away.
  Vec3 Normal(Vec3 p, float e) const {
    const Vec3 k0{1, -1, -1}, k1{-1, -1, 1}, k2{-1, 1, -1}, k3{1, 1, 1};
    Vec3 n = k0 * Map(p + k0 * e) + k1 * Map(p + k1 * e) + k2 * Map(p + k2 * e) +
             k3 * Map(p + k3 * e);
    return Normalize(n);
  }

  // Keeps the smallest ratio of clearance to distance along the ray, so a near miss darkens
  // partly. With k = 8, a clearance of 0.05 at t = 1 gives 0.4, eased to about 0.35.
  float SoftShadow(Vec3 p, Vec3 dir, float maxT, float k) const {
    float res = 1.0f;
    // Starting off the surface keeps it from shadowing itself, and t must be above zero as it
    // divides below.
    float t = settings.shadowStart;
    for (int i = 0; i < 96 && t < maxT; ++i) {
      float h = Map(p + dir * t);
      res = std::min(res, k * h / t);
      if (res < 0.001f) return 0.0f;
      // Small steps near surfaces (for the penumbra), long ones through empty space.
      t += h > 3.0f * settings.shadowStep ? h * 0.9f : Clamp(h * 0.9f, settings.shadowStep * 0.05f, settings.shadowStep);
    }
    res = Clamp(res, 0.0f, 1.0f);
    return res * res * (3 - 2 * res);
  }

  // Over an open flat surface each probe finds d = h and adds nothing; a probe touching something
  // counts in full. If every probe is half filled, the result is 1 - 1.4 * 0.5 = 0.3.
  float Occlusion(Vec3 p, Vec3 n) const {
    // How much of each step away from the surface is filled: corners and hollows fill,
    // fields that only underestimate a flat surface a little hardly count.
    float occ = 0, weight = 1, total = 0;
    for (int i = 1; i <= 5; ++i) {
      float h = settings.aoRadius * i / 5.0f;
      float d = Map(p + n * h);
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
    // Shifts the samples by a fraction of a step that differs between rays, turning the bands of
    // 40 coarse steps into fine noise that repeats from run to run.
    float jitter = Hash3(static_cast<int>(rd.x * 91331.0f), static_cast<int>(rd.y * 77713.0f), 5);
    float sum = 0;
    for (int i = 0; i < steps; ++i) {
      Vec3 pt = ro + rd * ((i + jitter) * step);
      for (const Light& lamp : lights) {
        if (lamp.beam <= 0 || lamp.directional) continue;
        Vec3 to = lamp.position - pt;
        // The floor keeps the inverse-square falloff finite where a ray passes through the lamp.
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
    // Multiplying by the step length makes this an integral along the ray, so changing the number
    // of steps alters the smoothness, not the overall brightness.
    return sum * step * settings.haze;
  }

  // Radiance and distance along one camera ray.
  void Trace(Vec3 ro, Vec3 rd, float pixelAngle, const std::vector<Light>& lights, float& light,
             float& depth) const {
    float t = 0.0f;
    bool hit = false;
    int material = 0;
    for (int i = 0; i < settings.maxSteps; ++i) {
      float d = scene.Distance(ro + rd * t, material);
      // The tolerance grows with distance, as a pixel covers more there; the constant keeps it
      // above zero at the camera. The loop stops at once so that material still belongs to the
      // point hit. Running out of steps counts as a miss.
      if (d < settings.hitEpsilon * t + 1e-5f) {
        hit = true;
        break;
      }
      t += d * settings.stepScale;
      if (t > settings.maxDistance) break;
    }
    float smoke = settings.haze > 0 ? Haze(ro, rd, hit ? t : settings.hazeFar, lights) : 0.0f;
    if (!hit) {
      light = scene.Background(ro, rd) + smoke;
      depth = settings.maxDistance;
      return;
    }
    Vec3 p = ro + rd * t;
    // Sampling over half the width a ray covers at this distance leaves out detail too fine for
    // the picture to resolve.
    Vec3 n = Normal(p, std::max(t * pixelAngle * 0.5f, 1e-5f));
    // A visible point should not face far away from the camera, but a bumpy field can yield such a
    // normal; the excess over 0.3 along the ray is taken out.
    if (Dot(n, rd) > 0.3f) n = Normalize(n - rd * (Dot(n, rd) - 0.3f));
    Surface s = scene.Look(material, p, n);
    Vec3 view = -rd;
    float ao = Occlusion(p, n);
    float sum = 0.0f;
    Vec3 lift = p + n * (settings.shadowStart * 0.5f);
    for (const Light& lamp : lights) {
      Vec3 l;
      // Directional lamps cast shadow rays as far as the scene reaches. For point lamps this
      // becomes the lamp's distance, so objects beyond the lamp cast no shadow.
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
        strength *= SmoothStep(lamp.spotOuter, lamp.spotInner, c);
      }
      if (strength <= 0) continue;
      float ndl = Dot(n, l);
      // With wrap 0.2, a surface edge-on to the lamp still gets 0.2 / 1.2 = 0.17, and light ends
      // at ndl = -0.2. The divisor keeps a surface facing the lamp at 1.
      float diffuse = std::max(0.0f, (ndl + s.wrap) / (1.0f + s.wrap));
      if (diffuse <= 0 && s.sheen <= 0) continue;
      float shadow = 1.0f;
      if (lamp.shadows) shadow = SoftShadow(lift, l, dist, lamp.softness);
      float spec = 0;
      if (s.specular > 0 && ndl > 0) {
        Vec3 h = Normalize(l + view);
        spec = s.specular * std::pow(std::max(0.0f, Dot(n, h)), s.shininess);
      }
      if (s.strandGloss > 0 && ndl > -0.2f) {
        Vec3 h = Normalize(l + view);
        // The gloss peaks where the half vector is perpendicular to the strand, so the highlight
        // forms a band across the hair instead of a round spot.
        float th = Dot(Normalize(s.strand), h);
        float sinTH = std::sqrt(std::max(0.0f, 1.0f - th * th));
        spec += s.strandGloss * std::pow(sinTH, s.strandSharpness) * SmoothStep(-0.2f, 0.3f, ndl);
      }
      float rim = 0;
      if (s.sheen > 0) {
        float grazing = 1.0f - std::max(0.0f, Dot(n, view));
        rim = s.sheen * grazing * grazing * grazing * std::max(0.0f, ndl + 0.3f);
      }
      sum += strength * shadow * (s.albedo * diffuse + spec + rim);
    }
    float sky = 0.6f + 0.4f * n.y;
    // Hollows keep some of the lamps' light from reaching them too (light bounced in the
    // room), but mostly they lose the room's own light.
    sum *= 0.7f + 0.3f * ao;
    sum += settings.ambient * s.albedo * ao * sky;
    // The painted occlusion dims lamp and room light, but not the surface's own emission or the
    // smoke in front of it.
    light = sum * s.occlusion + s.emission + smoke;
    depth = t;
  }
};

}  // namespace

Film RenderPhoto(const PhotoScene& scene, const Camera& camera, const std::vector<Light>& lights,
                 int width, int height, const RenderSettings& settings) {
  Film film;
  film.width = width;
  film.height = height;
  film.light.assign(width * height, 0.0f);
  film.depth.assign(width * height, settings.maxDistance);
  Vec3 forward = Normalize(camera.target - camera.eye);
  // The view must not run straight up or down, or the cross product vanishes and the camera has no
  // right axis.
  Vec3 right = Normalize(Cross(forward, Vec3{0, 1, 0}));
  Vec3 up = Cross(right, forward);
  float cr = std::cos(camera.roll), sr = std::sin(camera.roll);
  Vec3 r2 = right * cr + up * sr;
  Vec3 u2 = up * cr - right * sr;
  // Dividing by 360 rather than 180 yields half the field of view in radians.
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
  // Each worker takes every workers-th row, which shares out costly regions and gives every pixel
  // a single writer, so no locks are needed. The clamp also covers hardware_concurrency returning
  // 0. Joining before returning ends one pass before the next reads its results.
  auto inParallel = [](auto&& rows) {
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
  // Results go into a copy because neighbouring rows still compare against the first pass; writing
  // into film.light would make the outcome depend on thread timing.
  inParallel([&](int firstRow, int step) {
    for (int py = firstRow; py < height; py += step) {
      for (int px = 0; px < width; ++px) {
        // Square roots bring linear light closer to perceived brightness, so small differences in
        // the shadows count as much as larger ones in the highlights.
        float own = std::sqrt(std::max(0.0f, film.light[py * width + px]));
        float ownDepth = film.depth[py * width + px];
        bool busy = false;
        for (int dy = -1; dy <= 1 && !busy; ++dy)
          for (int dx = -1; dx <= 1 && !busy; ++dx) {
            int x = std::clamp(px + dx, 0, width - 1), y = std::clamp(py + dy, 0, height - 1);
            float other = std::sqrt(std::max(0.0f, film.light[y * width + x]));
            float otherDepth = film.depth[y * width + x];
            // The depth test is relative: at distance 9, a jump of more than 0.18 marks an edge.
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
        // Only the light is averaged; the depth stays that of the ray through the pixel's centre.
        refined[py * width + px] = sum / (ss * ss);
      }
    }
  });
  film.light = refined;
  return film;
}

void ApplyDepthOfField(Film& film, float focusDistance, float blurScale, float maxRadius) {
  int w = film.width, h = film.height;
  std::vector<float> radius(w * h);
  // Rays that missed carry maxDistance, so the backdrop blurs as if it stood there: with focus 9,
  // blurScale 40 and depth 20 the radius is 40 * (1/9 - 1/20) = 2.4 pixels.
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
          // The reach is also capped by this pixel's own blur. A backdrop of radius 2.4 reaches
          // just one pixel into a sharp subject, and a sharp neighbour reaches no pixel but its
          // own.
          if (dist > reachHere) continue;
          // A wide blur spreads its light thinly, so it weighs less; the 0.5 keeps the weight
          // finite at radius zero.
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

// Blurs along rows, then columns, for the effect of a square window at less cost. Edge pixels
// repeat beyond the border, so the sides do not darken.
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
  // Three box passes approximate a bell curve, each taking about a third of the radius: 5 becomes
  // 1 pixel per pass, reaching 3 in all.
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
      // Scaled to about 1 in the corners and half that at the middle of each side: with amount
      // 0.35 and power 2 they keep about 65% and 82% of their light.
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
      // Four uniform hashes sum to a bell-like spread around 2, which is then centred on zero. The
      // seed picks the pattern, and the same seed repeats it.
      float g = Hash3(x, y, s) + Hash3(x, y, s + 101) + Hash3(x, y, s + 202) + Hash3(x, y, s + 303);
      grain[y * w + x] = (g - 2.0f) * 1.7f;
    }
  std::vector<float> clump = BoxBlur(grain, w, h, 1);
  std::vector<float> coarse = BoxBlur(clump, w, h, 1);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float v = std::max(0.0f, film.At(x, y) * print.exposure);
      v = v * (2.51f * v + 0.03f) / (v * (2.43f * v + 0.59f) + 0.14f);  // film's shoulder
      v = std::pow(Clamp(v, 0.0f, 1.0f), 1.0f / 2.2f);
      // Contrast about the mid grey, keeping black and white in place.
      float c = print.contrast;
      // Maps 0, 0.5 and 1 to themselves and steepens the middle: contrast 2 takes 0.25 to 0.0625 /
      // (0.0625 + 0.5625) = 0.1.
      if (c != 1.0f) {
        float a = std::pow(v, c), b = std::pow(1.0f - v, c);
        v = a / (a + b);
      }
      v = Clamp((v - print.blackPoint) / (1.0f - print.blackPoint), 0.0f, 1.0f);
      int i = y * w + x;
      float fine = 0.75f * grain[i] + 0.9f * clump[i];
      float rough = 0.35f * grain[i] + 1.1f * clump[i] + 1.6f * coarse[i];
      float g = Mix(rough, fine, SmoothStep(0.15f, 0.8f, v));
      // Grain is strongest in the mid greys and weakest in the whites: the factor is 0.35 at
      // black, about 0.89 at half grey and 0.19 at white.
      v += print.grain * g * (0.35f + 2.6f * v * (1.0f - v)) * (1.0f - 0.45f * v * v);
      int index = static_cast<int>(std::lround(Clamp(v, 0.0f, 1.0f) * print.maxIndex));
      image.At(x0 + x, y0 + y) = static_cast<uint8_t>(std::clamp(index, 0, print.maxIndex));
    }
  }
}

void SetGreyRamp(Image& image) {
  for (int i = 0; i < 256; ++i) image.SetEntry(i, i, i, i);
}

// Returns 0 even when the text is too wide without any extra gap.
int SpreadGap(std::string_view text, int span) {
  int gap = 0;
  while (TextWidth(text, 1, gap + 1) <= span) ++gap;
  return gap;
}

void DrawSpreadText(Image& image, int x1, int x2, int y, std::string_view text, uint8_t colour) {
  // The letters at their own widths, the columns left over shared out between them as
  // evenly as whole columns allow, so that the line spans x1..x2 exactly.
  const int span = x2 - x1 + 1;
  const int letters = static_cast<int>(text.size());
  int inked = 0;
  for (char c : text) inked += TextWidth(std::string_view(&c, 1));
  const int free = span - inked;
  // With no gaps to fill, or less than one spare column for each, the line is centred with an even
  // gap instead.
  if (letters < 2 || free < letters - 1) {
    const int gap = SpreadGap(text, span);
    DrawText(image, x1 + (span - TextWidth(text, 1, gap)) / 2, y, text, colour, 1, gap);
    return;
  }
  int x = x1;
  for (int i = 0; i < letters; ++i) {
    DrawText(image, x, y, text.substr(size_t(i), 1), colour);
    x += TextWidth(text.substr(size_t(i), 1));
    // Each gap is the difference of two rounded running shares, so rounding never accumulates and
    // the gaps add up to free: 7 columns over 3 gaps become 2, 2 and 3.
    if (i + 1 < letters) x += (i + 1) * free / (letters - 1) - i * free / (letters - 1);
  }
}
