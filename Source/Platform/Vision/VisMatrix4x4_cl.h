#pragma once
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

// A placement (or any 4x4 map) stored row by row: m[row * 4 + column]. Rotation upper-left,
// position in the fourth column, bottom row (0, 0, 0, 1); it turns column vectors like VisMatrix3x3_cl.
class VisMatrix4x4_cl
{
public:
    VisMatrix4x4_cl() { SetIdentity(); }
    VisMatrix4x4_cl(const VisMatrix3x3_cl& rotation, const VisVector_cl& position);
    explicit VisMatrix4x4_cl(const float rowByRow[16]);

    void SetIdentity();
    float& operator()(int row, int column);      // 0..3 each; asserts in debug builds
    float operator()(int row, int column) const;

    VisMatrix3x3_cl GetRotation() const;          // upper-left 3x3
    void SetRotation(const VisMatrix3x3_cl& rotation);
    VisVector_cl GetTranslation() const;          // fourth column; w of the answer is 1
    void SetTranslation(const VisVector_cl& position);

    VisMatrix4x4_cl operator*(const VisMatrix4x4_cl& other) const;
    VisMatrix4x4_cl& operator*=(const VisMatrix4x4_cl& other);
    VisVector_cl operator*(const VisVector_cl& v) const;         // all four components, w included
    VisVector_cl TransformPoint(const VisVector_cl& point) const;    // as w = 1; answer w = 1
    VisVector_cl TransformDirection(const VisVector_cl& dir) const;  // as w = 0; answer keeps dir.w

    void Transpose();
    float GetDeterminant() const;
    // Leaves the matrix as it was and answers false when it has no finite inverse.
    [[nodiscard]] bool Invert();
    [[nodiscard]] bool GetInverse(VisMatrix4x4_cl& out) const;

    bool IsEqual(const VisMatrix4x4_cl& other, float epsilon) const;

    float m[16];
};

static_assert(sizeof(VisMatrix4x4_cl) == 64, "sixteen packed floats");
