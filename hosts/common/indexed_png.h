// The emulated screen as an indexed PNG: the raster's DAC indices with the DAC as its palette,
// written with zlib alone, for the window's screenshots and the recorder's frames.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The zlib levels of the two uses: the recorder's frames fast, the screenshots smaller.
inline constexpr int kFramePngLevel = 1;
inline constexpr int kScreenshotPngLevel = 6;

// The data of a pHYs chunk: the pixels' aspect (picture_layout::PhysChunkData).
using PngPixelAspect = std::array<uint8_t, 9>;

// The PNG file of a width x height raster of palette indices with 256 palette entries of 6-bit
// DAC components (768 bytes), widened to 8 bits as the DAC shows them; deflated at level (0-9);
// with a pHYs chunk of aspect where it is given (a screenshot of a raster whose pixels are not
// square), none else (the recorder's frames). The file is laid out as libpng lays it out by
// default: IHDR, PLTE, pHYs when given, the rows unfiltered in IDAT chunks of 8192 bytes, IEND
// (the same bytes, for rasters of more than 16 KB, where libpng keeps zlib's full window).
// Empty when zlib fails.
std::vector<uint8_t> EncodeIndexedPng(int width, int height, const uint8_t* pixels, const uint8_t* dac, int level,
                                      const PngPixelAspect* aspect = nullptr);

// Writes that file; false when it cannot be written.
bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels, const uint8_t* dac,
                     int level, const PngPixelAspect* aspect = nullptr);
