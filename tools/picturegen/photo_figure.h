// Pieces of a dressed figure for the photographs, in head units (one unit is about 18 cm):
// limbs, hands, a suit with shirt and tie, shoes, and the folds of cloth.
#pragma once

#include "tools/picturegen/ray_marcher.h"
#include "tools/picturegen/shapes.h"
#include "tools/picturegen/vector_maths.h"

// An orthonormal frame: a point and three axes.
struct Frame {
  Vec3 origin;
  Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  Vec3 ToLocal(Vec3 p) const {
    Vec3 d = p - origin;
    return {Dot(d, x), Dot(d, y), Dot(d, z)};
  }
  Vec3 ToWorld(Vec3 l) const { return origin + x * l.x + y * l.y + z * l.z; }
};

// A frame at origin whose z axis points along forward, with y as near to up as it can be.
Frame FrameAlong(Vec3 origin, Vec3 forward, Vec3 up);

// Where the elbow (or knee) goes for a limb from root to end with the two lengths, bending
// towards the hint direction.
Vec3 JointBetween(Vec3 root, Vec3 end, float upper, float lower, Vec3 hint);

// A limb tapering from radius ra at a to rb at b.
inline float Limb(Vec3 p, Vec3 a, Vec3 b, float ra, float rb) { return SdRoundCone(p, a, b, ra, rb); }

// A hand from the wrist along forward, its back facing back; curl 0 is flat, 1 a fist.
// The hand is about one head unit long at size 1; thumbSide -1 or +1 says on which side of
// the frame's x axis the thumb lies (a left and a right hand).
float HandDistance(Vec3 p, Vec3 wrist, Vec3 forward, Vec3 back, float size, float curl, float thumbSide);

// Soft ridges of cloth: a displacement (to add to a distance) of folds running along the
// given direction, with their spacing and depth, broken up by noise.
float Folds(Vec3 p, Vec3 across, float spacing, float depth, float seed);

// The suit's parts as the light sees them.
enum class SuitPart { kJacket, kLapel, kShirt, kTie, kButton };

// A man's suit jacket on the upper body, in the figure's own frame (y up from the seat or
// floor, z forward, chest centred on x = 0). chestY is the height of the chest's centre.
struct SuitShape {
  float chestY = 5.0f;     // the chest's centre
  float shoulderY = 5.9f;  // top of the shoulders
  float waistY = 3.7f;
  float hipY = 2.9f;  // where the jacket ends
  float shoulderHalf = 1.15f;
  float openTop = 6.0f;     // the V of the lapels runs from here...
  float openBottom = 4.2f;  // ...down to the top button
  float hunch = 0.0f;       // forward lean of the shoulders
};

float SuitDistance(const SuitShape& suit, Vec3 p);
SuitPart SuitPartAt(const SuitShape& suit, Vec3 p);
Surface SuitLook(SuitPart part, Vec3 p, float jacketTone);
