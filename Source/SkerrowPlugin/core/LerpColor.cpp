/*
 * Blends two colours channel by channel, alpha included, with one weight for all four.
 */
#include "core/LerpColor.h"

#include <cmath>
#include <cstdint>

void LerpColor(VColorRef& destination, VColorRef a, VColorRef b, float t)
{
    // NaN and both infinities give 0, so even positive infinity yields a, not b.
    const float f = std::isfinite(t) ? (t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t)) : 0.0f;
    auto mix = [f](uint8_t x, uint8_t y)
    { return static_cast<uint8_t>(static_cast<float>(x) * (1.0f - f) + static_cast<float>(y) * f); };
    destination = VColorRef(mix(a.GetRed(), b.GetRed()), mix(a.GetGreen(), b.GetGreen()),
                            mix(a.GetBlue(), b.GetBlue()), mix(a.GetAlpha(), b.GetAlpha()));
}
