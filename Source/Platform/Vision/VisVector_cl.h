#pragma once
#include <type_traits>

// The engine's vector: exactly four packed floats, copied raw into messages and archives.
// Arithmetic works on x, y, z; a result keeps the w of its left operand (1 for a position).
class VisVector_cl
{
public:
    constexpr VisVector_cl() = default;
    constexpr VisVector_cl(float xValue, float yValue, float zValue, float wValue = 1.0f)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}

    void Set(float xValue, float yValue, float zValue) { x = xValue; y = yValue; z = zValue; }
    void Set(float xValue, float yValue, float zValue, float wValue) { Set(xValue, yValue, zValue); w = wValue; }
    void SetZero() { x = y = z = 0.0f; }    // w is left as it is

    float& operator[](int index);          // 0..3; asserts in debug builds
    float operator[](int index) const;

    VisVector_cl operator-() const { return VisVector_cl(-x, -y, -z, w); }
    VisVector_cl& operator+=(const VisVector_cl& other);
    VisVector_cl& operator-=(const VisVector_cl& other);
    VisVector_cl& operator*=(float factor);
    VisVector_cl& operator/=(float divisor);  // dividing by 0 gives the zero vector
    VisVector_cl operator+(const VisVector_cl& other) const { return VisVector_cl(*this) += other; }
    VisVector_cl operator-(const VisVector_cl& other) const { return VisVector_cl(*this) -= other; }
    VisVector_cl operator*(float factor) const { return VisVector_cl(*this) *= factor; }
    VisVector_cl operator/(float divisor) const { return VisVector_cl(*this) /= divisor; }
    VisVector_cl CompMul(const VisVector_cl& other) const;  // component by component (x, y, z)

    float Dot(const VisVector_cl& other) const { return x * other.x + y * other.y + z * other.z; }
    VisVector_cl Cross(const VisVector_cl& other) const;
    float GetLength() const;
    float GetLengthSquared() const { return Dot(*this); }
    float GetDistanceTo(const VisVector_cl& other) const { return (*this - other).GetLength(); }

    // Scales x, y, z to length 1 and returns the old length. A zero or non-finite vector
    // becomes (0, 0, 0) and 0 is returned, so callers never see NaN.
    float Normalize();
    VisVector_cl GetNormalized() const;

    bool IsZero(float epsilon = 0.0f) const;                          // x, y, z within epsilon of 0
    bool IsEqual(const VisVector_cl& other, float epsilon) const;     // all four within epsilon
    bool IsValid() const;                                             // all four finite
    bool operator==(const VisVector_cl& other) const;                 // all four exactly

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

inline VisVector_cl operator*(float factor, const VisVector_cl& v) { return v * factor; }

static_assert(sizeof(VisVector_cl) == 16, "VisVector_cl goes onto the wire as four floats");
static_assert(std::is_standard_layout_v<VisVector_cl>, "VisVector_cl is copied raw");
static_assert(std::is_trivially_copyable_v<VisVector_cl>, "VisVector_cl is copied raw");
