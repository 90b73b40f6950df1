#pragma once
#include "Vision/VisVector_cl.h"

// A 3x3 rotation (or any linear map) stored row by row: m[row * 3 + column]. The project has
// one layout: a matrix turns a column vector (M * v), so its columns are the object's x
// (forward), y (left) and z (up) axes in the parent's space.
class VisMatrix3x3_cl
{
public:
    VisMatrix3x3_cl() { SetIdentity(); }
    VisMatrix3x3_cl(float m00, float m01, float m02,
                    float m10, float m11, float m12,
                    float m20, float m21, float m22);

    static VisMatrix3x3_cl Identity() { return VisMatrix3x3_cl(); }
    void SetIdentity();
    void SetZero();

    float& operator()(int row, int column);      // 0..2 each; asserts in debug builds
    float operator()(int row, int column) const;

    VisVector_cl GetRow(int row) const;           // w of the answer is 1
    void SetRow(int row, const VisVector_cl& values);
    VisVector_cl GetColumn(int column) const;
    void SetColumn(int column, const VisVector_cl& values);

    VisMatrix3x3_cl operator*(const VisMatrix3x3_cl& other) const;
    VisMatrix3x3_cl& operator*=(const VisMatrix3x3_cl& other);
    VisVector_cl operator*(const VisVector_cl& v) const;          // x, y, z turned; w kept
    VisVector_cl TransformTransposed(const VisVector_cl& v) const; // the inverse turn of a rotation

    void Transpose();
    VisMatrix3x3_cl GetTransposed() const;
    float GetDeterminant() const;
    // Leaves the matrix as it was and answers false when it has no finite inverse.
    [[nodiscard]] bool Invert();
    [[nodiscard]] bool GetInverse(VisMatrix3x3_cl& out) const;

    // Euler angles in degrees, as VisMath_cl::EulerToMatrix / MatrixToEuler.
    void SetEuler(float yawDeg, float pitchDeg, float rollDeg);
    VisVector_cl GetEulerAngles() const;          // (yaw, pitch, roll, 1)

    bool IsEqual(const VisMatrix3x3_cl& other, float epsilon) const;
    bool operator==(const VisMatrix3x3_cl& other) const;

    float m[9];
};

static_assert(sizeof(VisMatrix3x3_cl) == 36, "nine packed floats");
