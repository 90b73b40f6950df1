#include "Vision/VisMath_cl.h"

#include <cmath>

namespace
{
// Cosine of the pitch below which roll is taken as 0 (pitch within about 0.006 degrees of +-90).
constexpr float GIMBAL_EPSILON = 1.0e-4f;
} // namespace

VisMatrix3x3_cl VisMath_cl::EulerToMatrix(float yawDeg, float pitchDeg, float rollDeg)
{
    const float yaw = DegToRad(yawDeg);
    const float pitch = DegToRad(pitchDeg);
    const float roll = DegToRad(rollDeg);
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const float cr = std::cos(roll), sr = std::sin(roll);
    return VisMatrix3x3_cl(cy * cp, cy * sp * sr - sy * cr, cy * sp * cr + sy * sr,
                           sy * cp, sy * sp * sr + cy * cr, sy * sp * cr - cy * sr,
                           -sp, cp * sr, cp * cr);
}

VisMatrix3x3_cl VisMath_cl::EulerToMatrix(const VisVector_cl& yawPitchRoll)
{
    return EulerToMatrix(yawPitchRoll.x, yawPitchRoll.y, yawPitchRoll.z);
}

VisVector_cl VisMath_cl::MatrixToEuler(const VisMatrix3x3_cl& rotation)
{
    const float* m = rotation.m;
    const float pitch = std::atan2(-m[6], std::sqrt(m[0] * m[0] + m[3] * m[3]));
    // Near +-90 degrees of pitch, roll and yaw turn about almost the same axis and their split is
    // noise: roll is then taken as 0. Yaw is always solved with the roll removed, from the y axis,
    // so the angles rebuild the matrix even where the split is poorly defined.
    float roll = 0.0f;
    if (std::sqrt(m[7] * m[7] + m[8] * m[8]) > GIMBAL_EPSILON)
        roll = std::atan2(m[7], m[8]);
    const float cr = std::cos(roll);
    const float sr = std::sin(roll);
    const float yaw = std::atan2(m[2] * sr - m[1] * cr, m[4] * cr - m[5] * sr);
    return VisVector_cl(RadToDeg(yaw), RadToDeg(pitch), RadToDeg(roll), 1.0f);
}

VisMatrix3x3_cl VisMath_cl::MatrixLookAt(const VisVector_cl& from, const VisVector_cl& to, const VisVector_cl& up)
{
    VisVector_cl forward = to - from;
    if (forward.Normalize() == 0.0f)
        return VisMatrix3x3_cl();
    VisVector_cl left = up.Cross(forward);
    if (left.Normalize() < 1.0e-6f)
    {
        left = VisVector_cl(0.0f, 1.0f, 0.0f);
        left -= forward * forward.Dot(left);
        if (left.Normalize() < 1.0e-6f)
            left = forward.Cross(VisVector_cl(0.0f, 0.0f, 1.0f)).GetNormalized();
    }
    const VisVector_cl top = forward.Cross(left);
    VisMatrix3x3_cl rotation;
    rotation.SetColumn(0, forward);
    rotation.SetColumn(1, left);
    rotation.SetColumn(2, top);
    return rotation;
}

float VisMath_cl::AngleBetweenVectors(const VisVector_cl& a, const VisVector_cl& b)
{
    const VisVector_cl unitA = a.GetNormalized();
    const VisVector_cl unitB = b.GetNormalized();
    if (unitA.IsZero() || unitB.IsZero())
        return 0.0f;
    // atan2 of |cross| and dot stays accurate near 0 and 180 degrees, where acos does not.
    return RadToDeg(std::atan2(unitA.Cross(unitB).GetLength(), unitA.Dot(unitB)));
}
