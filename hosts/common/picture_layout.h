// Where the emulated screen's picture goes in the window and by which factors it is scaled there
// (--scale and --aspect), the picture of a screenshot as the window shows it, and the pixel
// aspect that a screenshot of the raster records: the rules alone, free of any library.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace picture_layout {

// How the picture is scaled to the window (--scale).
enum class ScaleMode {
  kSharp,    // whole factors, then smoothly to the picture's shape: every pixel alike
  kInteger,  // whole factors only, as near the shape as they come, black around
  kStretch,  // as kSharp, but to the whole window whatever its shape
};
// The picture's shape (--aspect).
enum class Aspect {
  k4By3,    // as a PC's monitor showed it
  kSquare,  // each of the screen's pixels square: 320x200 as 16:10, 720x400 as 9:5
};

// The names as the options write them ("sharp", "integer", "stretch"; "4:3", "square").
const char* ScaleModeName(ScaleMode mode);
const char* AspectName(Aspect aspect);
// Read a name of those; false when text is none of them.
bool ParseScaleMode(const std::string& text, ScaleMode& mode);
bool ParseAspect(const std::string& text, Aspect& aspect);

// A rectangle of the drawable's pixels.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

// A frame's raster and the screen it holds: the 256-colour modes show 200 lines, each scanned
// twice into the 400 of the raster; text mode shows its 400 as they are.
struct Source {
  int rasterWidth = 0, rasterHeight = 0;
  int contentWidth = 0, contentHeight = 0;
};
// The source of a raster of width x height pixels (320 x 400: 320 x 200 scanned twice).
Source SourceOfRaster(int width, int height);

// The picture's place in the drawable and how it gets there.
struct Layout {
  // Where the picture goes (the rest of the drawable is black).
  Rect picture;
  // kInteger: the whole factors of the screen's pixels (content pixels), the picture's size
  // being content size times them, drawn by nearest sampling alone (smooth false).
  // kSharp, kStretch: the whole factors by which the raster is blown up with nearest sampling
  // before it is scaled smoothly to the picture (smooth true; none when they already fit).
  int factorX = 1, factorY = 1;
  bool smooth = true;
  bool operator==(const Layout&) const = default;
};

// The picture of source in a drawable of width x height pixels (the drawable's pixels, which
// on a high-DPI screen are more than the window's points), for mode and aspect; no texture side
// past maxSide. kInteger where even factor 1 does not fit (text mode in a small window) falls
// back to kSharp, so the picture shrinks smoothly instead of being cut.
Layout PictureLayout(const Source& source, int width, int height, ScaleMode mode, Aspect aspect, int maxSide);

// The size of a screenshot as the window shows it (Shift+F12).
constexpr int kAsSeenWidth = 1600, kAsSeenHeight = 1200;

// The raster of width x height indices scaled to outWidth x outHeight by nearest sampling:
// every output pixel is one source pixel, output column x that of source column
// floor((2x + 1) * width / (2 * outWidth)), and so for rows (whole 5 x 3 blocks for 320x400 at
// 1600x1200). Empty when a size is not positive.
std::vector<uint8_t> ScaleRaster(const uint8_t* pixels, int width, int height, int outWidth, int outHeight);

// The pixel aspect a raster of width x height shown as aspect records in a PNG's pHYs chunk:
// pixels per unit on each axis (unit unknown: the ratio alone), in lowest terms (320x400 at
// 4:3: 3 across for 5 down, a pixel 5/3 as wide as high).
struct PixelAspect {
  uint32_t perUnitX = 1, perUnitY = 1;
  bool operator==(const PixelAspect&) const = default;
};
PixelAspect RasterPixelAspect(const Source& source, Aspect aspect);
// The nine bytes of that pHYs chunk's data: X and Y big-endian, then unit 0 (a ratio).
std::array<uint8_t, 9> PhysChunkData(const PixelAspect& aspect);

}  // namespace picture_layout
