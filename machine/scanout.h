// Scan-out: the raster that the CRT controller and attribute controller make of video memory.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/screen.h"
#include "machine/vga.h"

// The raster: 400 lines, 320 pixels wide in the 256-colour modes (each screen row shown on two
// lines), 720 in text mode (80 cells of 9 pixels).
constexpr int kRasterLines = kScreenHeight * 2;
constexpr int kGraphicsRasterWidth = kScreenWidth;
constexpr int kTextRasterWidth = kTextColumns * 9;

// Renders one frame into raster (resized to width x 400 DAC indices) as the adapter shows
// it with the given start address; frameNumber drives the text mode's cursor and blink.
// Returns the raster's width.
int ScanOut(const Vga& vga, uint16_t startAddress, uint64_t frameNumber, const uint8_t* textFont,
            std::vector<uint8_t>& raster);
