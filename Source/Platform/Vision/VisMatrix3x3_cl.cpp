/*
 * Arithmetic for a 3x3 matrix held as nine floats, row by row, and applied to column vectors.
 * Operations that replace the whole matrix build a complete new one and then assign it, so an
 * input may be the matrix being changed. Angle conversions are passed on to VisMath_cl, which
 * holds the yaw, pitch and roll convention. Inversion is the one operation that can fail, and it
 * reports this through its return value.
 */
#include "Vision/VisMatrix3x3_cl.h"

#include "Vision/VisMath_cl.h"

#include <cassert>
#include <cmath>

VisMatrix3x3_cl::VisMatrix3x3_cl(float m00, float m01, float m02,
                                 float m10, float m11, float m12,
                                 float m20, float m21, float m22)
    : m{m00, m01, m02, m10, m11, m12, m20, m21, m22}
{
}

void VisMatrix3x3_cl::SetIdentity()
{
    *this = VisMatrix3x3_cl(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

void VisMatrix3x3_cl::SetZero()
{
    for (float& element : m)
        element = 0.0f;
}

float& VisMatrix3x3_cl::operator()(int row, int column)
{
    // Only an assert guards the range: with NDEBUG defined, column 3 of row 0 would quietly
    // address m[3], the start of row 1.
    assert(row >= 0 && row < 3 && column >= 0 && column < 3);
    return m[row * 3 + column];
}

float VisMatrix3x3_cl::operator()(int row, int column) const
{
    assert(row >= 0 && row < 3 && column >= 0 && column < 3);
    return m[row * 3 + column];
}

VisVector_cl VisMatrix3x3_cl::GetRow(int row) const
{
    assert(row >= 0 && row < 3);
    return VisVector_cl(m[row * 3], m[row * 3 + 1], m[row * 3 + 2]);
}

void VisMatrix3x3_cl::SetRow(int row, const VisVector_cl& values)
{
    assert(row >= 0 && row < 3);
    m[row * 3] = values.x;
    m[row * 3 + 1] = values.y;
    m[row * 3 + 2] = values.z;
}

VisVector_cl VisMatrix3x3_cl::GetColumn(int column) const
{
    assert(column >= 0 && column < 3);
    return VisVector_cl(m[column], m[3 + column], m[6 + column]);
}

// Elements of a column lie three apart: column 1 goes to m[1], m[4] and m[7]. The w of the input
// is dropped.
void VisMatrix3x3_cl::SetColumn(int column, const VisVector_cl& values)
{
    assert(column >= 0 && column < 3);
    m[column] = values.x;
    m[3 + column] = values.y;
    m[6 + column] = values.z;
}

// The right-hand matrix acts first on a vector: (A * B) * v equals A * (B * v), so swapping the
// operands changes the result.
VisMatrix3x3_cl VisMatrix3x3_cl::operator*(const VisMatrix3x3_cl& other) const
{
    VisMatrix3x3_cl product;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            product.m[row * 3 + column] = m[row * 3] * other.m[column] + m[row * 3 + 1] * other.m[3 + column] +
                                          m[row * 3 + 2] * other.m[6 + column];
    return product;
}

// The product is finished before the assignment, so m *= m is well defined.
VisMatrix3x3_cl& VisMatrix3x3_cl::operator*=(const VisMatrix3x3_cl& other)
{
    *this = *this * other;
    return *this;
}

VisVector_cl VisMatrix3x3_cl::operator*(const VisVector_cl& v) const
{
    return VisVector_cl(m[0] * v.x + m[1] * v.y + m[2] * v.z,
                        m[3] * v.x + m[4] * v.y + m[5] * v.z,
                        m[6] * v.x + m[7] * v.y + m[8] * v.z, v.w);
}

// Takes the dot product of each column with v, which equals multiplying by the transpose without
// building it. It undoes operator* only for a pure rotation: with yaw 90, M turns (1, 0, 0) into
// (0, 1, 0), and this turns (0, 1, 0) back into (1, 0, 0).
VisVector_cl VisMatrix3x3_cl::TransformTransposed(const VisVector_cl& v) const
{
    return VisVector_cl(m[0] * v.x + m[3] * v.y + m[6] * v.z,
                        m[1] * v.x + m[4] * v.y + m[7] * v.z,
                        m[2] * v.x + m[5] * v.y + m[8] * v.z, v.w);
}

void VisMatrix3x3_cl::Transpose()
{
    *this = GetTransposed();
}

VisMatrix3x3_cl VisMatrix3x3_cl::GetTransposed() const
{
    return VisMatrix3x3_cl(m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]);
}

float VisMatrix3x3_cl::GetDeterminant() const
{
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

bool VisMatrix3x3_cl::GetInverse(VisMatrix3x3_cl& out) const
{
    const float determinant = GetDeterminant();
    if (determinant == 0.0f || !std::isfinite(determinant))
        return false;
    const float inverseDet = 1.0f / determinant;
    // Cofactors divided by the determinant, with rows and columns swapped: element 1 comes from
    // the cofactor of m[3]. For a diagonal of 2, 4, 5 the determinant is 40 and the first element
    // is 20 / 40 = 0.5.
    VisMatrix3x3_cl inverse((m[4] * m[8] - m[5] * m[7]) * inverseDet,
                            (m[2] * m[7] - m[1] * m[8]) * inverseDet,
                            (m[1] * m[5] - m[2] * m[4]) * inverseDet,
                            (m[5] * m[6] - m[3] * m[8]) * inverseDet,
                            (m[0] * m[8] - m[2] * m[6]) * inverseDet,
                            (m[2] * m[3] - m[0] * m[5]) * inverseDet,
                            (m[3] * m[7] - m[4] * m[6]) * inverseDet,
                            (m[1] * m[6] - m[0] * m[7]) * inverseDet,
                            (m[0] * m[4] - m[1] * m[3]) * inverseDet);
    // A determinant can be nonzero yet so small that its reciprocal overflows a float, as with
    // 1e-39, so the results are checked too.
    for (float element : inverse.m)
        if (!std::isfinite(element))
            return false;
    // Written only after every check, which lets Invert pass its own matrix as out and keep it
    // unchanged on failure.
    out = inverse;
    return true;
}

bool VisMatrix3x3_cl::Invert()
{
    return GetInverse(*this);
}

void VisMatrix3x3_cl::SetEuler(float yawDeg, float pitchDeg, float rollDeg)
{
    *this = VisMath_cl::EulerToMatrix(yawDeg, pitchDeg, rollDeg);
}

VisVector_cl VisMatrix3x3_cl::GetEulerAngles() const
{
    return VisMath_cl::MatrixToEuler(*this);
}

bool VisMatrix3x3_cl::IsEqual(const VisMatrix3x3_cl& other, float epsilon) const
{
    // The negated <= makes a NaN difference count as unequal; a plain > test would let it through.
    for (int i = 0; i < 9; ++i)
        if (!(std::fabs(m[i] - other.m[i]) <= epsilon))
            return false;
    return true;
}

// Exact comparison: 0 and -0 are equal, and a matrix holding a NaN is not equal even to itself.
bool VisMatrix3x3_cl::operator==(const VisMatrix3x3_cl& other) const
{
    for (int i = 0; i < 9; ++i)
        if (m[i] != other.m[i])
            return false;
    return true;
}
