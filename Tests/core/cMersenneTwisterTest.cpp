/*
 * Compares cMersenneTwister word for word with std::mt19937 under equal seeds, then checks the
 * bounded integers and floats made from those words. A reference generator is advanced in step
 * with the tested one, so a draw too many or too few shows as a mismatch. Tests that touch the
 * shared global generator hold a GlobalGeneratorGuard, which copies its state and puts it back.
 */
#include "core/cMersenneTwister.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace
{
// A seed whose 566th draw is 0xffffffb5: as a float that rounds up to 2^32.
constexpr uint32_t SEED_WITH_TOP_DRAW = 199406u;
// Skipping 565 draws makes the 566th, the top one, come next.
constexpr int DRAWS_BEFORE_TOP = 565;

// Draws from the global generator are restored afterwards, so other tests see a fresh one.
class GlobalGeneratorGuard
{
public:
    GlobalGeneratorGuard() : mSaved(cMersenneTwister::Global()) {}
    ~GlobalGeneratorGuard() { cMersenneTwister::Global() = mSaved; }

private:
    cMersenneTwister mSaved;
};
}

TEST(cMersenneTwister, MatchesTheReferenceGeneratorForTheSameSeed)
{
    for (uint32_t seed : {0u, 1u, 5489u, 123456u, 0xffffffffu})
    {
        SCOPED_TRACE(seed);
        cMersenneTwister generator(seed);
        std::mt19937 reference(seed);
        // Several reloads' worth of draws.
        for (int draw = 0; draw < 5000; ++draw)
            ASSERT_EQ(generator.NextUInt32(), reference()) << "draw " << draw;
    }
}

TEST(cMersenneTwister, ReseedingRestartsTheSequence)
{
    cMersenneTwister generator(42u);
    for (int draw = 0; draw < 1000; ++draw)
        generator.NextUInt32();
    // 1000 draws leave the generator in the middle of its state, so a reseed that kept the old
    // position would differ from the fresh reference.
    generator.Seed(7u);
    std::mt19937 reference(7u);
    for (int draw = 0; draw < 1000; ++draw)
        ASSERT_EQ(generator.NextUInt32(), reference()) << "draw " << draw;
}

TEST(cMersenneTwister, PublishedTenThousandthOutputForTheDefaultSeed)
{
    // The C++ standard pins the 10000th output of mt19937 with seed 5489.
    cMersenneTwister generator;
    uint32_t value = 0;
    for (int draw = 0; draw < 10000; ++draw)
        value = generator.NextUInt32();
    EXPECT_EQ(value, 4123659995u);
}

TEST(cMersenneTwister, GlobalGeneratorStartsSeededWith123456)
{
    GlobalGeneratorGuard guard;
    std::mt19937 reference(123456u);
    for (int draw = 0; draw < 2000; ++draw)
        ASSERT_EQ(cMersenneTwister::Global().NextUInt32(), reference()) << "draw " << draw;
}

TEST(cMersenneTwister, NextBelowStaysInRangeAndUsesTheMask)
{
    cMersenneTwister generator(99u);
    for (int draw = 0; draw < 1000; ++draw)
        ASSERT_EQ(generator.NextBelow(1), 0u);

    // With a count of 4 the mask is 7: draws of 4..7 are rejected, the first of 0..3 answers.
    cMersenneTwister below(2024u);
    // The reference repeats the masking and rejection by hand, which also pins how many words each
    // call uses up.
    std::mt19937 reference(2024u);
    int seen[4] = {};
    for (int draw = 0; draw < 4000; ++draw)
    {
        uint32_t expected = reference() & 7u;
        while (expected >= 4u)
            expected = reference() & 7u;
        const uint32_t value = below.NextBelow(4);
        ASSERT_EQ(value, expected) << "draw " << draw;
        ++seen[value];
    }
    // 4000 draws over 4 values give about 1000 each; 800 leaves room for chance but catches a
    // skewed spread.
    for (int value = 0; value < 4; ++value)
        EXPECT_GT(seen[value], 800) << "value " << value;
}

TEST(cMersenneTwister, NextBelowHandlesTheWholeWordRange)
{
    // Counts above 2^31 need the full mask; a wrong mask would cut off the top values.
    cMersenneTwister generator(5u);
    std::mt19937 reference(5u);
    const uint32_t count = 0xfffffff0u;
    for (int draw = 0; draw < 1000; ++draw)
    {
        uint32_t expected = reference();
        while (expected >= count)
            expected = reference();
        ASSERT_EQ(generator.NextBelow(count), expected);
    }
}

TEST(cMersenneTwister, NextBelowZeroAnswersZeroInsteadOfSpinning)
{
    cMersenneTwister generator(3u);
    uint32_t value = 1;
    // In a debug build the statement runs in a child process, so value stays 1 here. With NDEBUG
    // it runs in place, which is why the answer is checked only then.
    EXPECT_DEBUG_DEATH(value = generator.NextBelow(0), "");
#ifdef NDEBUG
    EXPECT_EQ(value, 0u);
    // Nothing was drawn for it.
    std::mt19937 reference(3u);
    EXPECT_EQ(generator.NextUInt32(), reference());
#endif
}

TEST(cMersenneTwister, NextFloatIsTheDrawTimesTwoToTheMinus32)
{
    cMersenneTwister generator(11u);
    std::mt19937 reference(11u);
    for (int draw = 0; draw < 2000; ++draw)
    {
        const uint32_t word = reference();
        const float value = generator.NextFloat();
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
        // Floats just below 2^32 lie 256 apart, so words from 0xffffff80, which is 2^32 - 128,
        // round up to 2^32 and would give 1.0. The plain formula holds only below that word.
        if (word < 0xffffff80u)
        {
            ASSERT_EQ(value, static_cast<float>(static_cast<double>(word) / 4294967296.0)) << "draw " << draw;
        }
    }
}

TEST(cMersenneTwister, NextFloatNeverReachesOne)
{
    std::mt19937 reference(SEED_WITH_TOP_DRAW);
    reference.discard(DRAWS_BEFORE_TOP);
    // Proves that the chosen seed still reaches the rounding case; without it the checks below
    // would pass on an ordinary draw.
    ASSERT_GE(reference(), 0xffffff80u);

    cMersenneTwister generator(SEED_WITH_TOP_DRAW);
    for (int draw = 0; draw < DRAWS_BEFORE_TOP; ++draw)
        generator.NextUInt32();
    const float value = generator.NextFloat();
    EXPECT_LT(value, 1.0f);
    // The literal rounds to the second largest float below 1, so only the largest one, about
    // 0.99999994, passes both checks.
    EXPECT_GT(value, 0.9999999f);
}

TEST(RandomFloatRange, StaysBelowTheUpperBoundEvenForTheTopDraw)
{
    GlobalGeneratorGuard guard;
    cMersenneTwister& global = cMersenneTwister::Global();

    // 1 + 0.99999994 rounds to 2 in float arithmetic.
    global.Seed(SEED_WITH_TOP_DRAW);
    for (int draw = 0; draw < DRAWS_BEFORE_TOP; ++draw)
        global.NextUInt32();
    const float top = RandomFloatRange(1.0f, 2.0f);
    EXPECT_LT(top, 2.0f);
    // Admits just the last two floats below 2, so the top draw may be held back only slightly.
    EXPECT_GE(top, 1.9999998f);

    global.Seed(77u);
    for (int draw = 0; draw < 2000; ++draw)
    {
        const float value = RandomFloatRange(-5.0f, 3.0f);
        ASSERT_GE(value, -5.0f);
        ASSERT_LT(value, 3.0f);
    }
    // An empty range has no value below its upper bound, so the bound itself is the answer.
    EXPECT_EQ(RandomFloatRange(4.0f, 4.0f), 4.0f);
}

TEST(RandomFloatRange, DrawsFromTheGlobalGenerator)
{
    GlobalGeneratorGuard guard;
    cMersenneTwister::Global().Seed(8u);
    cMersenneTwister same(8u);
    for (int draw = 0; draw < 100; ++draw)
    {
        // 0 + f * 1 is exactly f.
        ASSERT_EQ(RandomFloatRange(0.0f, 1.0f), same.NextFloat());
    }
}
