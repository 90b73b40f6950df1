#pragma once
#include <cstdint>

// The engine's colour: one 32-bit word 0xAARRGGBB. Default is 0 (black, fully transparent).
class VColorRef
{
public:
    constexpr VColorRef() = default;
    constexpr VColorRef(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
        : mValue((uint32_t(alpha) << 24) | (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue)) {}
    static constexpr VColorRef FromARGB(uint32_t argb) { VColorRef c; c.mValue = argb; return c; }

    constexpr uint32_t GetARGB() const { return mValue; }
    void SetARGB(uint32_t argb) { mValue = argb; }

    constexpr uint8_t GetRed() const { return uint8_t(mValue >> 16); }
    constexpr uint8_t GetGreen() const { return uint8_t(mValue >> 8); }
    constexpr uint8_t GetBlue() const { return uint8_t(mValue); }
    constexpr uint8_t GetAlpha() const { return uint8_t(mValue >> 24); }
    void SetRed(uint8_t red) { SetByte(16, red); }
    void SetGreen(uint8_t green) { SetByte(8, green); }
    void SetBlue(uint8_t blue) { SetByte(0, blue); }
    void SetAlpha(uint8_t alpha) { SetByte(24, alpha); }
    void SetRGBA(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) { *this = VColorRef(red, green, blue, alpha); }

    constexpr bool operator==(const VColorRef& other) const { return mValue == other.mValue; }

    // The editor's text form "red,green,blue[,alpha]", each a whole number 0..255, alpha 255 when
    // left out. False, and `out` untouched, for anything else.
    [[nodiscard]] static bool ParseText(const char* text, VColorRef& out);

private:
    void SetByte(int shift, uint8_t value) { mValue = (mValue & ~(0xFFu << shift)) | (uint32_t(value) << shift); }

    uint32_t mValue = 0;
};

static_assert(sizeof(VColorRef) == 4, "one 32-bit word");
