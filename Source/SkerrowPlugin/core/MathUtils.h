#pragma once
#include "core/MathUtils.h"

class VisVector_cl;
class VisMatrix3x3_cl;
class VisQuaternion_cl;

// Vector, quaternion and matrix helpers on the engine's math types. Vectors use x, y, z;
// Euler triples are the engine's (yaw, pitch, roll) in degrees.

float Sign(float value);   // -1, 1, or 0 (also for NaN)
// Degrees brought into (-180, 180]; a non-finite angle gives 0.
[[nodiscard]] float WrapDegrees180(float degrees);

// In place; a zero vector is left as it is, so callers never divide by zero.
void NormalizeVector(VisVector_cl& v);
void VectorSetLength(VisVector_cl& v, float length);   // a zero vector stays zero

void Quaternion_SetIdentity(VisQuaternion_cl& q);

// A 4x4 matrix stored row by row. A singular one (determinant exactly 0) is left as it was.
[[nodiscard]] bool InvertMatrix4x4(float (&matrix)[16]);

// Scales each column to length 1 (no orthogonalisation); a zero column is left as it is.
void NormalizeMatrixAxes(VisMatrix3x3_cl& matrix);

// The turn of `degrees` about `axis` (right-handed). An axis of length 0.0001 or less gives
// the identity and false.
bool Matrix3_FromAxisAngleDegrees(VisMatrix3x3_cl& matrix, const VisVector_cl& axis, float degrees);

// Along the shorter arc; t is not clamped. Close orientations are blended linearly.
VisQuaternion_cl QuaternionSlerp(const VisQuaternion_cl& q1, const VisQuaternion_cl& q2, float t);
// t clamped to [0, 1]; no shorter-arc flip, so the turn may go the long way round.
VisQuaternion_cl QuaternionBlend(const VisQuaternion_cl& q1, const VisQuaternion_cl& q2, float t);

VisVector_cl InterpolateEuler(const VisVector_cl& from, const VisVector_cl& to, float t);
// The yaw and pitch that look along the direction; roll 0.
VisVector_cl DirectionToEuler(const VisVector_cl& direction);
// t clamped to [0, 1]; the answer's w is 1.
VisVector_cl CubicBezierPoint(const VisVector_cl& p0, const VisVector_cl& p1, const VisVector_cl& p2,
                              const VisVector_cl& p3, float t);
