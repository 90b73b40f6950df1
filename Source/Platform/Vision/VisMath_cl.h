#pragma once
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

// Angle and orientation conventions of the whole project, written once.
// Euler angles are degrees (yaw, pitch, roll): yaw about z, counter-clockwise from the x axis
// seen from above; pitch about y (positive tips the nose down); roll about x. The rotation is
// R = Rz(yaw) * Ry(pitch) * Rx(roll), each the usual right-handed rotation of column vectors.
class VisMath_cl
{
public:
    static constexpr float PI = 3.14159265358979323846f;
    static float DegToRad(float degrees) { return degrees * (PI / 180.0f); }
    static float RadToDeg(float radians) { return radians * (180.0f / PI); }

    static VisMatrix3x3_cl EulerToMatrix(float yawDeg, float pitchDeg, float rollDeg);
    static VisMatrix3x3_cl EulerToMatrix(const VisVector_cl& yawPitchRoll);

    // Answers (yaw, pitch, roll, 1), each in [-180, 180] (a half turn may come back as either
    // end), pitch in [-90, 90]. At pitch +-90 only yaw and roll together are fixed: roll is
    // reported as 0 and yaw carries the turn.
    // Works on any matrix whose first column is the forward axis, even when it is not orthonormal.
    static VisVector_cl MatrixToEuler(const VisMatrix3x3_cl& rotation);

    // The rotation looking from `from` toward `to`: x along the view, z as close to `up` as it
    // can be, y = z cross x. Identity when the two points coincide; when the view runs along
    // `up`, the y axis is chosen from the world y axis instead.
    static VisMatrix3x3_cl MatrixLookAt(const VisVector_cl& from, const VisVector_cl& to,
                                        const VisVector_cl& up = VisVector_cl(0.0f, 0.0f, 1.0f));

    // Degrees in [0, 180] between the x, y, z parts; 0 when either vector is zero.
    static float AngleBetweenVectors(const VisVector_cl& a, const VisVector_cl& b);
};
