// The recorder's captures: indexed PNG frames, the frame table, text-screen lines.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "machine/host.h"

// Writes a frame as an 8-bit indexed PNG whose palette is the DAC (6-bit c shown as
// (c << 2) | (c >> 4)) and whose pixels are the raster's DAC indices.
bool WritePng(const std::string& path, const DisplayFrame& frame);

// The text screen of a frame as a JSON line: characters as Unicode, attributes as hex.
std::string TextFrameJson(const DisplayFrame& frame);
