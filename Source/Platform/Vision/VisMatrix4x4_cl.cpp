/*
 * Arithmetic for a 4x4 matrix held as sixteen floats, row by row, used mostly as a rotation plus a
 * position. The 3x3 part and the fourth column are read and written separately, so changing one
 * leaves the other alone. Points, directions and full four-component vectors each have their own
 * transform, differing in how they treat the fourth column and w. The determinant and the inverse
 * share the Minors helper, which works in double and is narrowed to float at the end.
 */
#include "Vision/VisMatrix4x4_cl.h"

#include <cassert>
#include <cmath>

VisMatrix4x4_cl::VisMatrix4x4_cl(const VisMatrix3x3_cl& rotation, const VisVector_cl& position)
{
    // The identity supplies the bottom row (0, 0, 0, 1), which neither of the next two calls
    // writes.
    SetIdentity();
    SetRotation(rotation);
    SetTranslation(position);
}

VisMatrix4x4_cl::VisMatrix4x4_cl(const float rowByRow[16])
{
    // The source must hold sixteen floats in row order; an array stored column by column would
    // arrive transposed.
    for (int i = 0; i < 16; ++i)
        m[i] = rowByRow[i];
}

void VisMatrix4x4_cl::SetIdentity()
{
    // The diagonal sits at indices 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

float& VisMatrix4x4_cl::operator()(int row, int column)
{
    assert(row >= 0 && row < 4 && column >= 0 && column < 4);
    return m[row * 4 + column];
}

float VisMatrix4x4_cl::operator()(int row, int column) const
{
    assert(row >= 0 && row < 4 && column >= 0 && column < 4);
    return m[row * 4 + column];
}

VisMatrix3x3_cl VisMatrix4x4_cl::GetRotation() const
{
    return VisMatrix3x3_cl(m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]);
}

void VisMatrix4x4_cl::SetRotation(const VisMatrix3x3_cl& rotation)
{
    // The row strides differ, 4 here and 3 in the source: row 1, column 2 is read from
    // rotation.m[5] and stored in m[6].
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m[row * 4 + column] = rotation.m[row * 3 + column];
}

VisVector_cl VisMatrix4x4_cl::GetTranslation() const
{
    return VisVector_cl(m[3], m[7], m[11]);
}

void VisMatrix4x4_cl::SetTranslation(const VisVector_cl& position)
{
    m[3] = position.x;
    m[7] = position.y;
    m[11] = position.z;
}

VisMatrix4x4_cl VisMatrix4x4_cl::operator*(const VisMatrix4x4_cl& other) const
{
    VisMatrix4x4_cl product;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += m[row * 4 + k] * other.m[k * 4 + column];
            product.m[row * 4 + column] = sum;
        }
    return product;
}

// The right-hand matrix is applied first, so for placements parent * local gives the child's
// placement in the parent's outer space.
VisMatrix4x4_cl& VisMatrix4x4_cl::operator*=(const VisMatrix4x4_cl& other)
{
    *this = *this * other;
    return *this;
}

VisVector_cl VisMatrix4x4_cl::operator*(const VisVector_cl& v) const
{
    return VisVector_cl(m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w,
                        m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
                        m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w,
                        m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15] * v.w);
}

// The position is added whatever point.w holds: with no rotation and position (5, 0, 0), the point
// (1, 0, 0) becomes (6, 0, 0). The bottom row is not read, so there is no perspective divide.
VisVector_cl VisMatrix4x4_cl::TransformPoint(const VisVector_cl& point) const
{
    return VisVector_cl(m[0] * point.x + m[1] * point.y + m[2] * point.z + m[3],
                        m[4] * point.x + m[5] * point.y + m[6] * point.z + m[7],
                        m[8] * point.x + m[9] * point.y + m[10] * point.z + m[11], 1.0f);
}

// Leaves the fourth column out, so moving an object does not change its directions. Any scale in
// the 3x3 part still changes their length.
VisVector_cl VisMatrix4x4_cl::TransformDirection(const VisVector_cl& dir) const
{
    return VisVector_cl(m[0] * dir.x + m[1] * dir.y + m[2] * dir.z,
                        m[4] * dir.x + m[5] * dir.y + m[6] * dir.z,
                        m[8] * dir.x + m[9] * dir.y + m[10] * dir.z, dir.w);
}

void VisMatrix4x4_cl::Transpose()
{
    // Visits only the elements above the diagonal, so each pair is swapped once; going over all
    // columns would swap every pair back.
    for (int row = 0; row < 4; ++row)
        for (int column = row + 1; column < 4; ++column)
        {
            const float upper = m[row * 4 + column];
            m[row * 4 + column] = m[column * 4 + row];
            m[column * 4 + row] = upper;
        }
}

namespace
{
// The twelve 2x2 minors that both the determinant and the inverse are built from
// (Laplace expansion along the first two rows against the last two).
struct Minors
{
    // The s values come from rows 0 and 1, the c values from rows 2 and 3. Equal numbers mean the
    // same column pair, in the order 01, 02, 03, 12, 13, 23, so s0 and c5 together cover all four
    // columns.
    double s0, s1, s2, s3, s4, s5, c0, c1, c2, c3, c4, c5;

    explicit Minors(const float* a)
    {
        // Widening before the multiplication keeps each product of two floats exact in double,
        // which matters when the two products nearly cancel.
        s0 = double(a[0]) * a[5] - double(a[4]) * a[1];
        s1 = double(a[0]) * a[6] - double(a[4]) * a[2];
        s2 = double(a[0]) * a[7] - double(a[4]) * a[3];
        s3 = double(a[1]) * a[6] - double(a[5]) * a[2];
        s4 = double(a[1]) * a[7] - double(a[5]) * a[3];
        s5 = double(a[2]) * a[7] - double(a[6]) * a[3];
        c5 = double(a[10]) * a[15] - double(a[14]) * a[11];
        c4 = double(a[9]) * a[15] - double(a[13]) * a[11];
        c3 = double(a[9]) * a[14] - double(a[13]) * a[10];
        c2 = double(a[8]) * a[15] - double(a[12]) * a[11];
        c1 = double(a[8]) * a[14] - double(a[12]) * a[10];
        c0 = double(a[8]) * a[13] - double(a[12]) * a[9];
    }

    // Each s is paired with the c of the two remaining columns. For a diagonal of 2, 4, 5, 1 only
    // s0 = 8 and c5 = 5 are nonzero, giving 40.
    double Determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};
} // namespace

float VisMatrix4x4_cl::GetDeterminant() const
{
    // Narrowing can turn a tiny determinant into 0: a diagonal of four 1e-12 values gives 1e-48,
    // below float's range. GetInverse tests the double value and can still invert that matrix.
    return static_cast<float>(Minors(m).Determinant());
}

bool VisMatrix4x4_cl::GetInverse(VisMatrix4x4_cl& out) const
{
    const Minors k(m);
    const double determinant = k.Determinant();
    if (determinant == 0.0 || !std::isfinite(determinant))
        return false;
    const double d = 1.0 / determinant;
    const float* a = m;
    // Each element is a 3x3 cofactor put together from the stored minors, already in transposed
    // place. For the diagonal 2, 4, 5, 1 the first is 4 * 5 / 40 = 0.5.
    const double inverse[16] = {
        (a[5] * k.c5 - a[6] * k.c4 + a[7] * k.c3) * d,
        (-a[1] * k.c5 + a[2] * k.c4 - a[3] * k.c3) * d,
        (a[13] * k.s5 - a[14] * k.s4 + a[15] * k.s3) * d,
        (-a[9] * k.s5 + a[10] * k.s4 - a[11] * k.s3) * d,
        (-a[4] * k.c5 + a[6] * k.c2 - a[7] * k.c1) * d,
        (a[0] * k.c5 - a[2] * k.c2 + a[3] * k.c1) * d,
        (-a[12] * k.s5 + a[14] * k.s2 - a[15] * k.s1) * d,
        (a[8] * k.s5 - a[10] * k.s2 + a[11] * k.s1) * d,
        (a[4] * k.c4 - a[5] * k.c2 + a[7] * k.c0) * d,
        (-a[0] * k.c4 + a[1] * k.c2 - a[3] * k.c0) * d,
        (a[12] * k.s4 - a[13] * k.s2 + a[15] * k.s0) * d,
        (-a[8] * k.s4 + a[9] * k.s2 - a[11] * k.s0) * d,
        (-a[4] * k.c3 + a[5] * k.c1 - a[6] * k.c0) * d,
        (a[0] * k.c3 - a[1] * k.c1 + a[2] * k.c0) * d,
        (-a[12] * k.s3 + a[13] * k.s1 - a[14] * k.s0) * d,
        (a[8] * k.s3 - a[9] * k.s1 + a[10] * k.s0) * d,
    };
    VisMatrix4x4_cl result;
    for (int i = 0; i < 16; ++i)
    {
        // Checked after narrowing, since a value that is finite in double may overflow a float.
        result.m[i] = static_cast<float>(inverse[i]);
        if (!std::isfinite(result.m[i]))
            return false;
    }
    out = result;
    return true;
}

bool VisMatrix4x4_cl::Invert()
{
    // Source and target are the same matrix here; that works because GetInverse writes its target
    // last, after all reads and checks.
    return GetInverse(*this);
}

bool VisMatrix4x4_cl::IsEqual(const VisMatrix4x4_cl& other, float epsilon) const
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(m[i] - other.m[i]) <= epsilon))
            return false;
    return true;
}
