// Where a 4:3 picture goes in an output and how its raster is scaled there without blurring
// its pixels unevenly: shared by the window and the recorder's video, free of any library.
#pragma once

#include <cstdint>

namespace sharp {

// A rectangle of output pixels.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The largest 4:3 rectangle centred in an output of width x height pixels (the rest is
// letterbox).
inline Rect PictureRect(int width, int height) {
  Rect r;
  if (width <= 0 || height <= 0) return r;
  if (int64_t(width) * 3 >= int64_t(height) * 4) {
    r.h = height;
    r.w = int(int64_t(height) * 4 / 3);
  } else {
    r.w = width;
    r.h = int(int64_t(width) * 3 / 4);
  }
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

// The whole-number factor by which a raster side of source pixels is first blown up with
// nearest-neighbour sampling: the smallest that reaches target, so that every source pixel
// becomes the same number of pixels and the final linear step only shrinks (at most limit
// pixels in all).
inline int Factor(int source, int target, int limit) {
  if (source <= 0) return 1;
  int factor = (target + source - 1) / source;
  if (factor < 1) factor = 1;
  while (factor > 1 && source * factor > limit) --factor;
  return factor;
}

}  // namespace sharp
