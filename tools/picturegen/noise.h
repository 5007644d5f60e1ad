// Deterministic noise for the photographs: lattice hashes, value noise and its octaves.
#pragma once

#include "tools/picturegen/vector_maths.h"

// Deterministic noise: hashes give 0..1, value noise and its sum of octaves about -1..1.
float Hash3(int x, int y, int z);
float ValueNoise(Vec3 p);
float Fbm(Vec3 p, int octaves);
