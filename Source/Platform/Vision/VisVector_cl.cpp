/*
 * Implements arithmetic, normalising and comparison for a vector with x, y, z and an extra w. The
 * arithmetic works on x, y and z, and CompMul and Cross take w from the left operand, but IsEqual,
 * IsValid and == do look at w. Division by zero and normalising a zero or non-finite vector fall
 * back to SetZero.
 */
#include "Vision/VisVector_cl.h"

#include <cassert>
#include <cmath>

float& VisVector_cl::operator[](int index)
{
    // With asserts compiled out, an index outside 0 to 3 reaches w.
    assert(index >= 0 && index < 4);
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: return w;
    }
}

float VisVector_cl::operator[](int index) const
{
    // The cast is harmless because the value is only read and returned as a copy.
    return const_cast<VisVector_cl&>(*this)[index];
}

VisVector_cl& VisVector_cl::operator+=(const VisVector_cl& other)
{
    x += other.x;
    y += other.y;
    z += other.z;
    return *this;
}

VisVector_cl& VisVector_cl::operator-=(const VisVector_cl& other)
{
    x -= other.x;
    y -= other.y;
    z -= other.z;
    return *this;
}

VisVector_cl& VisVector_cl::operator*=(float factor)
{
    x *= factor;
    y *= factor;
    z *= factor;
    return *this;
}

VisVector_cl& VisVector_cl::operator/=(float divisor)
{
    if (divisor == 0.0f)
    {
        SetZero();
        return *this;
    }
    x /= divisor;
    y /= divisor;
    z /= divisor;
    return *this;
}

VisVector_cl VisVector_cl::CompMul(const VisVector_cl& other) const
{
    return VisVector_cl(x * other.x, y * other.y, z * other.z, w);
}

VisVector_cl VisVector_cl::Cross(const VisVector_cl& other) const
{
    return VisVector_cl(y * other.z - z * other.y, z * other.x - x * other.z, x * other.y - y * other.x, w);
}

float VisVector_cl::GetLength() const
{
    return std::sqrt(GetLengthSquared());
}

float VisVector_cl::Normalize()
{
    // Scaled by the largest component first, so very long or very short vectors
    // neither overflow nor vanish while squaring.
    const float largest = std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
    // Each component is tested because fmax ignores a NaN: with x NaN and y 1, `largest` is 1.
    if (!(largest > 0.0f) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
    {
        SetZero();
        return 0.0f;
    }
    x /= largest;
    y /= largest;
    z /= largest;
    // At least 1, as the largest component is now 1 or -1. For (3, 4, 0) it is 1.25, and 4 * 1.25
    // returns the length 5.
    const float scaledLength = GetLength();
    x /= scaledLength;
    y /= scaledLength;
    z /= scaledLength;
    return largest * scaledLength;
}

VisVector_cl VisVector_cl::GetNormalized() const
{
    VisVector_cl unit(*this);
    unit.Normalize();
    return unit;
}

bool VisVector_cl::IsZero(float epsilon) const
{
    return std::fabs(x) <= epsilon && std::fabs(y) <= epsilon && std::fabs(z) <= epsilon;
}

bool VisVector_cl::IsEqual(const VisVector_cl& other, float epsilon) const
{
    // The tolerance applies to each component, not to the distance; a NaN makes the result false.
    return std::fabs(x - other.x) <= epsilon && std::fabs(y - other.y) <= epsilon &&
           std::fabs(z - other.z) <= epsilon && std::fabs(w - other.w) <= epsilon;
}

bool VisVector_cl::IsValid() const
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w);
}

bool VisVector_cl::operator==(const VisVector_cl& other) const
{
    return x == other.x && y == other.y && z == other.z && w == other.w;
}
