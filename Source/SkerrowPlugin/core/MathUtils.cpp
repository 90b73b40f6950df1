/*
 * Vector, quaternion and matrix arithmetic on the engine's types; no call keeps state for the
 * next. The vector and matrix-axis routines measure through one double-precision helper and test
 * the length before dividing by it, while the quaternion routines stay in float. Both quaternion
 * interpolations pick two weights from the angle between their inputs and sum the inputs with
 * them. Euler interpolation builds on the slerp, going from angles to quaternions and back through
 * a matrix.
 */
#include "core/MathUtils.h"

#include "Vision/VisMath_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/VisVector_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float HALF_PI = 1.5707963267948966f;
constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float MIN_AXIS_LENGTH = 0.0001f;
// Above this dot product (about 30 degrees apart) a linear blend is indistinguishable from
// the arc and avoids dividing by a small sine.
constexpr float SLERP_DOT_LIMIT = 0.866f;
constexpr float BLEND_EPSILON = 0.0001f;

// In double: float components cannot overflow or vanish when squared there.
double Length(float x, float y, float z)
{
    const double dx = x, dy = y, dz = z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A zero component stays zero even when another one is NaN and makes the length NaN too.
void DivideNonZero(float& component, double length)
{
    if (component != 0.0f)
        component = static_cast<float>(component / length);
}

// The sum is not rescaled: weights that do not follow the arc leave it shorter than 1, and the
// caller must then use ScaleToUnit.
VisQuaternion_cl WeightedSum(const VisQuaternion_cl& q1, float w1, const VisQuaternion_cl& q2, float w2)
{
    return VisQuaternion_cl(w1 * q1.x + w2 * q2.x, w1 * q1.y + w2 * q2.y, w1 * q1.z + w2 * q2.z,
                            w1 * q1.w + w2 * q2.w);
}

// The length must not be 0; the callers test that first.
void ScaleToUnit(VisQuaternion_cl& q, float length)
{
    q = VisQuaternion_cl(q.x / length, q.y / length, q.z / length, q.w / length);
}
}

float WrapDegrees180(float degrees)
{
    if (!std::isfinite(degrees))
        return 0.0f;
    // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 550
    // becomes 190, then -170.
    degrees = std::fmod(degrees, 360.0f);
    // The strict test here and the inclusive one below keep 180 and turn -180 into 180, so each
    // direction has one value.
    if (degrees > 180.0f)
        degrees -= 360.0f;
    else if (degrees <= -180.0f)
        degrees += 360.0f;
    return degrees;
}

float Sign(float value)
{
    if (value < 0.0f)
        return -1.0f;
    if (value > 0.0f)
        return 1.0f;
    return 0.0f;
}

void NormalizeVector(VisVector_cl& v)
{
    // Only x, y and z are measured and scaled; w keeps its value.
    const double length = Length(v.x, v.y, v.z);
    if (length == 0.0)
        return;
    DivideNonZero(v.x, length);
    DivideNonZero(v.y, length);
    DivideNonZero(v.z, length);
}

void VectorSetLength(VisVector_cl& v, float length)
{
    const double current = Length(v.x, v.y, v.z);
    if (current == 0.0)
        return;
    // (3, 4, 0) set to length 10 has scale 2 and becomes (6, 8, 0). A negative length reverses the
    // direction.
    const double scale = length / current;
    v.x = static_cast<float>(v.x * scale);
    v.y = static_cast<float>(v.y * scale);
    v.z = static_cast<float>(v.z * scale);
}

void Quaternion_SetIdentity(VisQuaternion_cl& q)
{
    q = VisQuaternion_cl(0.0f, 0.0f, 0.0f, 1.0f);
}

// Divides the transposed cofactors by the determinant. The same code serves a matrix stored column
// by column, since transposing before or after inverting gives the same result. For the diagonal
// 2, 4, 5, 1 the first cofactor is 20 and the determinant 40, so the first entry becomes 0.5.
bool InvertMatrix4x4(float (&matrix)[16])
{
    double a[16];
    for (int i = 0; i < 16; ++i)
        a[i] = matrix[i];

    // Cofactors of the first column, then the determinant from them.
    double inverse[16];
    inverse[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
                 a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inverse[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
                 a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inverse[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
                 a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inverse[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
                  a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    // Expansion along the first row: a[0] to a[3], each times its own cofactor. Nothing has been
    // written to the matrix yet, so the early return leaves the caller's values intact.
    const double determinant = a[0] * inverse[0] + a[1] * inverse[4] + a[2] * inverse[8] + a[3] * inverse[12];
    if (determinant == 0.0)
        return false;

    // The other twelve cofactors, each stored at its transposed place, so that the division below
    // is all that remains.
    inverse[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
                 a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inverse[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
                 a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inverse[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
                 a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inverse[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
                  a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inverse[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
                 a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inverse[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
                 a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inverse[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
                  a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inverse[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
                  a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inverse[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
                 a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inverse[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
                 a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inverse[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
                  a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inverse[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
                  a[8] * a[1] * a[6] - a[8] * a[2] * a[5];

    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(inverse[i] / determinant);
    return true;
}

void NormalizeMatrixAxes(VisMatrix3x3_cl& matrix)
{
    float* m = matrix.m;
    for (int column = 0; column < 3; ++column)
    {
        // A column's entries lie three apart. The length is taken before the loop rewrites them:
        // (0, 3, 4) becomes (0, 0.6, 0.8).
        const double length = Length(m[column], m[column + 3], m[column + 6]);
        if (length == 0.0)
            continue;
        for (int row = 0; row < 3; ++row)
            m[row * 3 + column] = static_cast<float>(m[row * 3 + column] / length);
    }
}

bool Matrix3_FromAxisAngleDegrees(VisMatrix3x3_cl& matrix, const VisVector_cl& axis, float degrees)
{
    const double axisLength = Length(axis.x, axis.y, axis.z);
    // Written as a negated "greater than" so that a NaN length also ends in the identity.
    if (!(axisLength > MIN_AXIS_LENGTH))
    {
        matrix.SetIdentity();
        return false;
    }
    const float x = static_cast<float>(axis.x / axisLength);
    const float y = static_cast<float>(axis.y / axisLength);
    const float z = static_cast<float>(axis.z / axisLength);
    const float angle = degrees * DEG_TO_RAD;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    // Rodrigues' rotation formula for column vectors. Axis (0, 0, 2) and 90 degrees give z = 1, c
    // = 0 and s = 1, hence the rows (0, -1, 0), (1, 0, 0), (0, 0, 1), which turn +x into +y.
    matrix = VisMatrix3x3_cl(c + t * x * x, t * x * y - s * z, t * x * z + s * y,
                             t * x * y + s * z, c + t * y * y, t * y * z - s * x,
                             t * x * z - s * y, t * y * z + s * x, c + t * z * z);
    return true;
}

// Both inputs must be unit quaternions, because their dot product is taken as the cosine of the
// angle between them.
VisQuaternion_cl QuaternionSlerp(const VisQuaternion_cl& q1, const VisQuaternion_cl& q2, float t)
{
    VisQuaternion_cl to = q2;
    float d = q1.Dot(q2);
    // q and -q are the same orientation, so negating one input picks the nearer of the two arcs: a
    // dot of -0.5 (120 degrees) becomes 0.5 (60 degrees).
    if (d < 0.0f)
    {
        to = VisQuaternion_cl(-q2.x, -q2.y, -q2.z, -q2.w);
        d = -d;
    }
    if (d < SLERP_DOT_LIMIT)
    {
        // d is in [0, 0.866) here, so sin(angle) is at least 0.5.
        const float angle = std::acos(d);
        const float sinAngle = std::sin(angle);
        // These weights keep unit inputs at unit length, so no rescaling follows. At 60 degrees
        // and t = 0.5 both are about 0.577.
        return WeightedSum(q1, std::sin((1.0f - t) * angle) / sinAngle, to, std::sin(t * angle) / sinAngle);
    }
    // A straight blend cuts inside the arc, down to a length of about 0.966 halfway at the limit,
    // hence the rescaling.
    VisQuaternion_cl blended = WeightedSum(q1, 1.0f - t, to, t);
    const float length = std::sqrt(blended.Dot(blended));
    if (length != 0.0f)
        ScaleToUnit(blended, length);
    return blended;
}

VisQuaternion_cl QuaternionBlend(const VisQuaternion_cl& q1, const VisQuaternion_cl& q2, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    const float d = q1.Dot(q2);
    VisQuaternion_cl blended;
    if (1.0f + d > BLEND_EPSILON)
    {
        float w1 = 1.0f - t;
        float w2 = t;
        // The linear weights stay when the inputs nearly coincide. Rounding can also lift d just
        // above 1, where acos would give NaN.
        if (1.0f - d > BLEND_EPSILON)
        {
            // d keeps its sign here: -0.5 sweeps 120 degrees, where QuaternionSlerp would sweep
            // 60.
            const float angle = std::acos(d);
            const float sinAngle = std::sin(angle);
            w1 = std::sin((1.0f - t) * angle) / sinAngle;
            w2 = std::sin(t * angle) / sinAngle;
        }
        blended = WeightedSum(q1, w1, q2, w2);
    }
    else
    {
        // Nearly opposite: the arc is undefined, so turn through a perpendicular quaternion.
        const float s0 = std::sin((1.0f - t) * HALF_PI);
        const float s1 = std::sin(t * HALF_PI);
        // (-y, x, -w, z) of q2 has a dot product of 0 with q2, and s0 and s1 are the cosine and
        // sine of one angle, so the sum keeps about unit length.
        blended = VisQuaternion_cl(s0 * q1.x - s1 * q2.y, s0 * q1.y + s1 * q2.x, s0 * q1.z - s1 * q2.w,
                                   s0 * q1.w + s1 * q2.z);
    }
    const float lengthSquared = blended.Dot(blended);
    if (lengthSquared > 0.0f)
        ScaleToUnit(blended, std::sqrt(lengthSquared));
    return blended;
}

// Going through quaternions takes the short way across the wrap: yaw 350 to 10 turns 20 degrees
// through 0, not 340 back. As in the slerp, t is not clamped.
VisVector_cl InterpolateEuler(const VisVector_cl& from, const VisVector_cl& to, float t)
{
    VisQuaternion_cl q1;
    VisQuaternion_cl q2;
    q1.SetEuler(from.x, from.y, from.z);
    q2.SetEuler(to.x, to.y, to.z);
    return VisMath_cl::MatrixToEuler(QuaternionSlerp(q1, q2, t).GetMatrix());
}

VisVector_cl DirectionToEuler(const VisVector_cl& direction)
{
    VisVector_cl d = direction;
    // Works on a copy, so the caller's vector is unchanged; a zero direction stays zero.
    NormalizeVector(d);
    // Columns: the direction, the direction turned a quarter about z and flattened, and z.
    const VisMatrix3x3_cl rotation(d.x, -d.y, 0.0f,
                                   d.y, d.x, 0.0f,
                                   d.z, 0.0f, 1.0f);
    // (0, 2, 0) gives the columns (0, 1, 0), (-1, 0, 0), (0, 0, 1), a quarter turn about z.
    return VisMath_cl::MatrixToEuler(rotation);
}

VisVector_cl CubicBezierPoint(const VisVector_cl& p0, const VisVector_cl& p1, const VisVector_cl& p2,
                              const VisVector_cl& p3, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    const float u = 1.0f - t;
    // The four weights add up to 1: at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125. At t = 0
    // only p0 counts, at t = 1 only p3.
    const float b0 = u * u * u;
    const float b1 = 3.0f * u * u * t;
    const float b2 = 3.0f * u * t * t;
    const float b3 = t * t * t;
    return VisVector_cl(b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                        b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y,
                        b0 * p0.z + b1 * p1.z + b2 * p2.z + b3 * p3.z, 1.0f);
}
