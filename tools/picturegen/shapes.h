// The shapes the photographs' scenes are built from, as signed distance fields, and the
// smooth union and intersection that blend them.
#pragma once

#include "tools/picturegen/vector_maths.h"

// Signed distances of the primitive shapes, centred on the origin unless given ends.
float SdSphere(Vec3 p, float r);
float SdEllipsoid(Vec3 p, Vec3 radii);  // a close bound, not exact
float SdCapsule(Vec3 p, Vec3 a, Vec3 b, float r);
float SdRoundCone(Vec3 p, Vec3 a, Vec3 b, float ra, float rb);
float SdRoundBox(Vec3 p, Vec3 half, float r);
float SdTorus(Vec3 p, float major, float minor);      // in the xz plane
float SdCylinder(Vec3 p, float r, float halfHeight);  // along y
// Smooth union and intersection over a blend width k.
float SmoothMin(float a, float b, float k);
float SmoothMax(float a, float b, float k);
