// Screenshots of the emulated screen: an indexed PNG of the raster's DAC indices with the DAC
// as its palette (the pixels the recorder's frames hold), written with zlib alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The PNG file of a width x height raster of palette indices with 256 palette entries of 6-bit
// DAC components (768 bytes), widened to 8 bits as the DAC shows them.
std::vector<uint8_t> EncodeIndexedPng(int width, int height, const uint8_t* pixels, const uint8_t* dac);

// Writes that file; false when it cannot be written.
bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const uint8_t* dac);

// The folder screenshots go into: $XDG_PICTURES_DIR from the environment, else from the user's
// user-dirs.dirs ($XDG_CONFIG_HOME, or ~/.config), when that folder exists; else the current
// folder (".").
std::string ScreenshotFolder();

// folder/voranthe-NNNN.png (just the name in "."), with the smallest number from 0001 that no
// file has yet; "" when all 9999 are taken.
std::string NextScreenshotPath(const std::string& folder);
