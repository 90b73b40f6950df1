#pragma once

#include <btBulletDynamicsCommon.h>

#include "Vision/VisVector_cl.h"

// The game measures in centimetres; Bullet is tuned for metres (sleep thresholds, margins,
// contact distances). Every length, velocity, force and impulse crosses here; masses,
// rotations, normals and angular velocities need no change.
namespace vPhysXUnits
{
constexpr float METRES_PER_UNIT = 0.01f;
constexpr float UNITS_PER_METRE = 100.0f;

inline float ToMetres(float units) { return units * METRES_PER_UNIT; }
inline float ToUnits(float metres) { return metres * UNITS_PER_METRE; }
inline btVector3 ToMetres(const VisVector_cl& v)
{
    return btVector3(v.x * METRES_PER_UNIT, v.y * METRES_PER_UNIT, v.z * METRES_PER_UNIT);
}
inline VisVector_cl ToUnits(const btVector3& v)
{
    return VisVector_cl(v.x() * UNITS_PER_METRE, v.y() * UNITS_PER_METRE, v.z() * UNITS_PER_METRE);
}
// Directions and angular quantities keep their values.
inline btVector3 ToBulletDirection(const VisVector_cl& v) { return btVector3(v.x, v.y, v.z); }
inline VisVector_cl FromBulletDirection(const btVector3& v) { return VisVector_cl(v.x(), v.y(), v.z()); }
}
