#pragma once
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

// The engine's orientation quaternion (x, y, z, w), identity (0, 0, 0, 1).
// Its rotation matrix, in storage order, is
//   1-2(yy+zz), 2(xy+zw), 2(xz-yw),  2(xy-zw), 1-2(xx+zz), 2(yz+xw),  2(xz+yw), 2(yz-xw), 1-2(xx+yy)
// so the components are the textbook (Hamilton) ones of the inverse turn: a turn of a degrees
// about the unit axis n is (-n sin(a/2), cos(a/2)). Go through GetMatrix/SetMatrix when
// trading orientations with code that uses the textbook form.
class VisQuaternion_cl
{
public:
    constexpr VisQuaternion_cl() = default;
    constexpr VisQuaternion_cl(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}

    void SetIdentity() { *this = VisQuaternion_cl(); }
    void SetEuler(float yawDeg, float pitchDeg, float rollDeg);   // VisMath_cl's convention
    VisVector_cl GetEulerAngles() const;                           // (yaw, pitch, roll, 1)

    VisMatrix3x3_cl GetMatrix() const;       // of the quaternion as it is; not normalised first
    void SetMatrix(const VisMatrix3x3_cl& rotation);  // a pure rotation; the answer has w >= 0

    // Scales to length 1 and returns the old length; a zero or non-finite quaternion becomes
    // the identity and 0 is returned.
    float Normalize();

    // Composes like the matrices: (a * b).GetMatrix() == a.GetMatrix() * b.GetMatrix().
    VisQuaternion_cl operator*(const VisQuaternion_cl& other) const;
    VisQuaternion_cl& operator*=(const VisQuaternion_cl& other) { return *this = *this * other; }
    VisVector_cl Transform(const VisVector_cl& v) const;   // as GetMatrix() * v

    float Dot(const VisQuaternion_cl& other) const { return x * other.x + y * other.y + z * other.z + w * other.w; }
    VisQuaternion_cl GetConjugate() const { return VisQuaternion_cl(-x, -y, -z, w); }
    VisQuaternion_cl GetInverse() const;     // the identity for a zero quaternion

    bool IsEqual(const VisQuaternion_cl& other, float epsilon) const;            // component by component
    bool IsSameRotation(const VisQuaternion_cl& other, float epsilon) const;     // q and -q match

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

static_assert(sizeof(VisQuaternion_cl) == 16, "four packed floats");
