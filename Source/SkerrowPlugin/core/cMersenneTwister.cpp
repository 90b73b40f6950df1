#include "core/cMersenneTwister.h"

#include <cassert>
#include <cmath>

namespace
{
constexpr uint32_t MATRIX_A = 0x9908b0dfu;
constexpr uint32_t UPPER_MASK = 0x80000000u;
constexpr uint32_t LOWER_MASK = 0x7fffffffu;
constexpr int SHIFT_WORDS = 397;

// Its state is its own storage only, so it is ready before any other static needs it.
cMersenneTwister gGlobalGenerator(123456u);

uint32_t Twist(uint32_t upper, uint32_t lower, uint32_t shifted)
{
    const uint32_t y = (upper & UPPER_MASK) | (lower & LOWER_MASK);
    return shifted ^ (y >> 1) ^ ((y & 1u) ? MATRIX_A : 0u);
}
}

cMersenneTwister::cMersenneTwister(uint32_t seed)
{
    Seed(seed);
}

void cMersenneTwister::Seed(uint32_t seed)
{
    mState[0] = seed;
    for (int i = 1; i < STATE_WORDS; ++i)
    {
        const uint32_t previous = mState[i - 1];
        mState[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<uint32_t>(i);
    }
    mWordsLeft = 0;
    mNextWord = 0;
}

void cMersenneTwister::Reload()
{
    int i = 0;
    for (; i < STATE_WORDS - SHIFT_WORDS; ++i)
        mState[i] = Twist(mState[i], mState[i + 1], mState[i + SHIFT_WORDS]);
    for (; i < STATE_WORDS - 1; ++i)
        mState[i] = Twist(mState[i], mState[i + 1], mState[i + SHIFT_WORDS - STATE_WORDS]);
    mState[STATE_WORDS - 1] = Twist(mState[STATE_WORDS - 1], mState[0], mState[SHIFT_WORDS - 1]);
    mWordsLeft = STATE_WORDS;
    mNextWord = 0;
}

uint32_t cMersenneTwister::NextUInt32()
{
    if (mWordsLeft <= 0)
        Reload();
    --mWordsLeft;
    uint32_t y = mState[mNextWord++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

float cMersenneTwister::NextFloat()
{
    // The top 128 draws round to 2^32 as a float, which would make the result 1.
    const float value = static_cast<float>(NextUInt32()) * 0x1p-32f;
    return value < 1.0f ? value : 0x1.fffffep-1f;
}

uint32_t cMersenneTwister::NextBelow(uint32_t count)
{
    assert(count >= 1 && "NextBelow needs a non-empty range");
    if (count == 0)
        return 0;   // an empty range has no draw that could ever be accepted
    uint32_t mask = count | (count >> 1) | (count >> 2) | (count >> 3);
    mask |= mask >> 4;
    mask |= mask >> 8;
    mask |= mask >> 16;
    uint32_t draw = NextUInt32() & mask;
    while (draw >= count)
        draw = NextUInt32() & mask;
    return draw;
}

cMersenneTwister& cMersenneTwister::Global()
{
    return gGlobalGenerator;
}

float RandomFloatRange(float a, float b)
{
    const float value = a + cMersenneTwister::Global().NextFloat() * (b - a);
    // Rounding can land on b even though the draw is below 1; callers index with it.
    if (value == b && a != b)
        return std::nextafter(b, a);
    return value;
}
