#pragma once
#include <cstdint>

// The game's random generator (MT19937). Game logic draws only from the global one or
// from a generator an entity seeds itself, so every peer and replay sees the same numbers.
class cMersenneTwister
{
public:
    static constexpr int STATE_WORDS = 624;

    explicit cMersenneTwister(uint32_t seed = 5489u);

    // Seeds the state; the twist waits for the next draw.
    void Seed(uint32_t seed);
    void Reload();

    uint32_t NextUInt32();
    float NextFloat();                  // [0, 1)
    uint32_t NextBelow(uint32_t count); // [0, count) by rejection; count 0 is a caller error and gives 0
    float NextFloatRange(float a, float b) { return a + NextFloat() * (b - a); }

    // Seeded with 123456 when the plug-in loads; not synchronised: main thread only.
    static cMersenneTwister& Global();

private:
    uint32_t mState[STATE_WORDS];
    int mWordsLeft = 0;   // words not yet handed out since the last twist
    int mNextWord = 0;    // index of the next word to hand out
};

// a + NextFloat() * (b - a) from the global generator; never returns b itself when a != b.
float RandomFloatRange(float a, float b);
