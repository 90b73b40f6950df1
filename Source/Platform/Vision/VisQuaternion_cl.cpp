/*
 * Converts orientations between Euler angles, matrices and quaternions, and composes, inverts and
 * compares them. The matrix form is the hub: GetEulerAngles and Transform go through GetMatrix,
 * and SetMatrix undoes it. The components are conjugates of the textbook ones, so the signs in
 * SetEuler, GetMatrix, SetMatrix and the product depend on one another and must change together.
 */
#include "Vision/VisQuaternion_cl.h"

#include "Vision/VisMath_cl.h"

#include <cmath>

void VisQuaternion_cl::SetEuler(float yawDeg, float pitchDeg, float rollDeg)
{
    const float halfYaw = VisMath_cl::DegToRad(yawDeg) * 0.5f;
    const float halfPitch = VisMath_cl::DegToRad(pitchDeg) * 0.5f;
    const float halfRoll = VisMath_cl::DegToRad(rollDeg) * 0.5f;
    const float cy = std::cos(halfYaw), sy = std::sin(halfYaw);
    const float cp = std::cos(halfPitch), sp = std::sin(halfPitch);
    const float cr = std::cos(halfRoll), sr = std::sin(halfRoll);
    // The textbook product qz(yaw) qy(pitch) qx(roll), stored as its conjugate (see the header).
    w = cr * cp * cy + sr * sp * sy;
    // A yaw of 90 alone has cy = sy = 0.707, giving w = 0.707 and z = -0.707; GetMatrix then puts
    // 2(xy + zw) = -1 in its second entry.
    x = -(sr * cp * cy - cr * sp * sy);
    y = -(cr * sp * cy + sr * cp * sy);
    z = -(cr * cp * sy - sr * sp * cy);
}

VisVector_cl VisQuaternion_cl::GetEulerAngles() const
{
    return VisMath_cl::MatrixToEuler(GetMatrix());
}

VisMatrix3x3_cl VisQuaternion_cl::GetMatrix() const
{
    return VisMatrix3x3_cl(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w),
                           2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w),
                           2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y));
}

void VisQuaternion_cl::SetMatrix(const VisMatrix3x3_cl& rotation)
{
    const float* m = rotation.m;
    const float trace = m[0] + m[4] + m[8];
    // Pick the largest of w, x, y, z to divide by, so no square root of a tiny number is used.
    if (trace > 0.0f)
    {
        // For a unit quaternion the trace is 4ww - 1, so s is 4w, and m[5] - m[7] is 4xw, which
        // leaves x after the division. The identity has trace 3, s = 4 and w = 1.
        const float s = 2.0f * std::sqrt(trace + 1.0f);  // 4w
        w = 0.25f * s;
        x = (m[5] - m[7]) / s;
        y = (m[6] - m[2]) / s;
        z = (m[1] - m[3]) / s;
    }
    else if (m[0] > m[4] && m[0] > m[8])
    {
        // The diagonal terms here sum to 4xx. A half turn about x has the diagonal 1, -1, -1, so s
        // = 4, x = 1 and w = 0.
        const float s = 2.0f * std::sqrt(1.0f + m[0] - m[4] - m[8]);  // 4|x|
        w = (m[5] - m[7]) / s;
        x = 0.25f * s;
        y = (m[1] + m[3]) / s;
        z = (m[2] + m[6]) / s;
    }
    else if (m[4] > m[8])
    {
        const float s = 2.0f * std::sqrt(1.0f + m[4] - m[0] - m[8]);  // 4|y|
        w = (m[6] - m[2]) / s;
        x = (m[1] + m[3]) / s;
        y = 0.25f * s;
        z = (m[5] + m[7]) / s;
    }
    else
    {
        // Ties end up here too: a 120 degree turn about (1, 1, 1) has a zero diagonal, so s = 2
        // and z = 0.5.
        const float s = 2.0f * std::sqrt(1.0f + m[8] - m[0] - m[4]);  // 4|z|
        w = (m[1] - m[3]) / s;
        x = (m[2] + m[6]) / s;
        y = (m[5] + m[7]) / s;
        z = 0.25f * s;
    }
    // The last three branches take the root as positive, so w can come out negative. Flipping all
    // four signs keeps the rotation.
    if (w < 0.0f)
        *this = VisQuaternion_cl(-x, -y, -z, -w);
    // Removes rounding drift, and turns a non-finite result into the identity.
    Normalize();
}

float VisQuaternion_cl::Normalize()
{
    const float length = std::sqrt(Dot(*this));
    // Written as a negation so that NaN, which fails every ordered comparison, is caught as well.
    if (!(length > 0.0f) || !std::isfinite(length))
    {
        SetIdentity();
        return 0.0f;
    }
    x /= length;
    y /= length;
    z /= length;
    w /= length;
    return length;
}

VisQuaternion_cl VisQuaternion_cl::operator*(const VisQuaternion_cl& other) const
{
    // Our components are conjugates of the textbook ones, so the matrix order a * b is the
    // textbook product taken the other way round: other (x) this.
    const VisQuaternion_cl& a = other;
    const VisQuaternion_cl& b = *this;
    return VisQuaternion_cl(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

VisVector_cl VisQuaternion_cl::Transform(const VisVector_cl& v) const
{
    // Builds the matrix on each call; for many vectors, fetch GetMatrix once. A quaternion that is
    // not of unit length does not give a pure rotation.
    return GetMatrix() * v;
}

VisQuaternion_cl VisQuaternion_cl::GetInverse() const
{
    // Dividing the conjugate by the squared length also inverts the scale: (0, 0, 0, 2) gives w =
    // 2/4 = 0.5, and 2 * 0.5 = 1. At unit length this is just the conjugate.
    const float lengthSquared = Dot(*this);
    if (!(lengthSquared > 0.0f) || !std::isfinite(lengthSquared))
        return VisQuaternion_cl();
    return VisQuaternion_cl(-x / lengthSquared, -y / lengthSquared, -z / lengthSquared, w / lengthSquared);
}

bool VisQuaternion_cl::IsEqual(const VisQuaternion_cl& other, float epsilon) const
{
    // The bound is inclusive, and a NaN component makes the answer false.
    return std::fabs(x - other.x) <= epsilon && std::fabs(y - other.y) <= epsilon &&
           std::fabs(z - other.z) <= epsilon && std::fabs(w - other.w) <= epsilon;
}

bool VisQuaternion_cl::IsSameRotation(const VisQuaternion_cl& other, float epsilon) const
{
    // Each matrix entry uses products of two components, so negating all four changes nothing in
    // the rotation.
    return IsEqual(other, epsilon) || IsEqual(VisQuaternion_cl(-other.x, -other.y, -other.z, -other.w), epsilon);
}
