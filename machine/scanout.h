// Scan-out: the raster that the CRT controller and attribute controller make of video memory.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/vga.h"

constexpr int kRasterLines = 400;
constexpr int kGraphicsRasterWidth = 320;
constexpr int kTextRasterWidth = 720;

// Renders one frame into raster (resized to width x 400 DAC indices) as the adapter shows
// it with the given start address; frameNumber drives the text mode's cursor and blink.
// Returns the raster's width.
int ScanOut(const Vga& vga, uint16_t startAddress, uint64_t frameNumber,
            const uint8_t* textFont, std::vector<uint8_t>& raster);
