// Small routines other subsystems lean on: colour blends, slot search, record pops, the aim
// wobble, timed editor circles and the blast force bound.
#include "ai/units/UnitLifeFixture.h"
#include "core/LerpColor.h"
#include "core/TimedDebugCircles.h"
#include "Vision/VisDrawList_cl.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cComponentSlotMap.h"
#include "entities/tComponentArray.h"
#include "entities/tComponentRecord.h"
#include "physics/MaxForceMul.h"
#include "weapons/cAimError.h"

#include "Vision/VRecorder.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
TEST(LerpColor, ClampsTheFactorAndTruncatesEachChannel)
{
    struct Case
    {
        const char* name;
        VColorRef a;
        VColorRef b;
        float t;
        VColorRef expected;
    };
    const VColorRef black(0, 0, 0, 0);
    const VColorRef white(255, 255, 255, 255);
    // The fourth case at 0.25 gives 10 + 2.5 = 12.5, cut to 12, then 200 - 25 = 175, 30 + 50 = 80
    // and 40 + 50 = 90, so one channel falls while the others rise. NaN has its own case because
    // it compares false with both limits of a clamp.
    const Case cases[] = {
        {"below 0 is a", VColorRef(10, 20, 30, 40), white, -0.5f, VColorRef(10, 20, 30, 40)},
        {"above 1 is b", black, VColorRef(1, 2, 3, 4), 3.0f, VColorRef(1, 2, 3, 4)},
        {"halfway truncates 127.5", black, white, 0.5f, VColorRef(127, 127, 127, 127)},
        {"each channel on its own", VColorRef(10, 200, 30, 40), VColorRef(20, 100, 230, 240), 0.25f,
         VColorRef(12, 175, 80, 90)},
        {"a broken factor is a", VColorRef(9, 8, 7, 6), white, std::numeric_limits<float>::quiet_NaN(),
         VColorRef(9, 8, 7, 6)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No case expects 1, 1, 1, 1, so a call that left the output untouched would fail.
        VColorRef out(1, 1, 1, 1);
        LerpColor(out, c.a, c.b, c.t);
        EXPECT_EQ(out.GetARGB(), c.expected.GetARGB());
    }
}

// 8192 slots, as the physics-to-render copy keeps them.
struct SlotSet
{
    // One bit per slot makes 8192 / 32 = 256 words. With the positions the arrays come to about 33
    // KB, and the tests keep the set on the heap.
    static constexpr uint32_t SLOTS = 8192;
    uint32_t words[SLOTS / 32] = {};
    int32_t positions[SLOTS] = {};
    cComponentSlotMap map;
    SlotSet() { map.Attach(words, positions, SLOTS); }
    // Needs a fresh map, since the i-th take must answer slot i. A failed assert leaves only this
    // helper; the calling test runs on.
    void TakeSlots(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(map.Take(), i);
    }
};

TEST(FindFirstClear, AnswersTheLowestClearSlotAndTakesANewWordOnlyWhenAllAreFull)
{
    {
        SCOPED_TRACE("no word in use");
        auto set = std::make_unique<SlotSet>();
        // The search is not a pure query: with no room in the used words it brings the next word
        // into use, here raising the count from 0 to 1. Marking the slot is left to Take.
        EXPECT_EQ(set->map.FindFirstClear(), 0u);
        EXPECT_EQ(set->map.GetUsedWords(), 1u);
        EXPECT_FALSE(set->map.IsInUse(0)) << "the bit is not set here";
    }
    {
        SCOPED_TRACE("a full word, then one holding 5");
        auto set = std::make_unique<SlotSet>();
        // 35 takes fill word 0 and bits 0 to 2 of word 1. Releasing slot 33 clears bit 1, leaving
        // binary 101, which is 5, so the lowest clear slot is 32 + 1 = 33 and no new word is
        // needed.
        set->TakeSlots(35);
        set->map.Release(33);
        ASSERT_EQ(set->map.GetWord(1), 5u);
        EXPECT_EQ(set->map.FindFirstClear(), 33u);
        EXPECT_EQ(set->map.GetUsedWords(), 2u);
    }
    {
        SCOPED_TRACE("three full words");
        auto set = std::make_unique<SlotSet>();
        // 96 slots are exactly three words of 32, so the answer is the first bit of a fourth word,
        // 3 * 32 = 96.
        set->TakeSlots(96);
        EXPECT_EQ(set->map.FindFirstClear(), 96u);
        EXPECT_EQ(set->map.GetUsedWords(), 4u);
    }
    {
        SCOPED_TRACE("every word full");
        auto set = std::make_unique<SlotSet>();
        // All 256 words are full and none is left to bring into use, so the search answers NO_SLOT
        // and Take turns that into -1.
        set->TakeSlots(SlotSet::SLOTS);
        EXPECT_EQ(set->map.FindFirstClear(), cComponentSlotMap::NO_SLOT);
        EXPECT_EQ(set->map.GetUsedWords(), 256u);
        EXPECT_EQ(set->map.Take(), -1) << "the adding manager refuses";
    }
}

TEST(FindFirstClear, ASlotPastACapacityInsideTheLastWordIsRefusedByTake)
{
    uint32_t words[2] = {};
    int32_t positions[40] = {};
    cComponentSlotMap map;
    // 40 slots need two words, which hold 64 bits, so bits 40 to 63 exist without a slot behind
    // them. FindFirstClear can answer such a bit; a caller other than Take has to compare the
    // answer with the capacity itself.
    map.Attach(words, positions, 40);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(map.Take(), i);
    EXPECT_EQ(map.FindFirstClear(), 40u);
    EXPECT_EQ(map.Take(), -1);
}

struct cCountedRecord : tComponentRecord<int>
{
    // Tells the records apart, so the test can see which one was popped.
    int mValue = 0;
};

TEST(PopBack, HandsOutTheLastRecordAndRefusesAnEmptyArray)
{
    cCountedRecord records[4];
    uint32_t words[1] = {};
    int32_t positions[4] = {};
    tComponentArray<cCountedRecord> array;
    array.Attach(records, words, positions, 4);
    cCountedRecord removed;
    // Popping an empty array answers false and must not take the unsigned count below 0.
    EXPECT_FALSE(array.PopBack(&removed));
    EXPECT_EQ(array.GetCount(), 0u);

    for (int value : {7, 8})
    {
        cCountedRecord* record = array.Take("test");
        ASSERT_NE(record, nullptr);
        record->mValue = value;
    }
    ASSERT_TRUE(array.PopBack(&removed));
    EXPECT_EQ(removed.mValue, 8);
    EXPECT_EQ(array.GetCount(), 1u);
    // The output pointer is optional: with null the record is still removed, just not handed out.
    ASSERT_TRUE(array.PopBack(nullptr));
    EXPECT_FALSE(array.PopBack(nullptr));
    EXPECT_EQ(array.GetCount(), 0u);
    array.Detach();
}

cAimError WobblingAim(float maxDegrees, float changeTime)
{
    cAimError error;
    error.Configure(0.0f, maxDegrees, changeTime);
    return error;
}

// Steadiness is a camera zoom, 0..1; a value past 1 counts as 1.
TEST(AimErrorBounds, SteadinessHalvesTheWobbleAtFullZoom)
{
    struct Case
    {
        float steadiness;
        float bound;      // of the largest offset
    };
    // The largest offset is the sine of the largest angle: 10 degrees are about 0.1745 radians,
    // giving about 0.1736.
    const float max = std::sin(2.0f * 3.14159265f * 10.0f / 360.0f);
    // The bound shrinks by half the steadiness: 0.5 leaves 1 - 0.25 = 0.75 of it and 1 leaves 0.5.
    // The 2.0 case must give the same 0.5 instead of shrinking the wobble to nothing.
    const Case cases[] = {{0.0f, max}, {0.5f, 0.75f * max}, {1.0f, 0.5f * max}, {2.0f, 0.5f * max}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.steadiness);
        // Seeding anew for each case gives all of them the same random sequence, so only the
        // steadiness differs.
        cMersenneTwister::Global().Seed(99);
        cAimError error = WobblingAim(10.0f, 0.2f);
        float largest = 0.0f;
        // 400 updates of 0.05 s make 20 s, long against the 0.2 s change time, so the largest
        // offset has time to come near its bound.
        for (int step = 0; step < 400; ++step)
        {
            error.Update(0.05f, c.steadiness);
            largest = std::max(largest, error.mOffset.GetLength());
        }
        EXPECT_LE(largest, c.bound + 1e-6f);
        if (c.bound > 0.0f)
        {
            EXPECT_GT(largest, 0.6f * c.bound) << "the wobble reaches toward its bound";
        }
    }
}

TEST(AimErrorBounds, NewTargetsComeNoSoonerThanAStepAndOnlyOnceTheTimerIsBelowZero)
{
    // A short change time: every interval is the step itself, so a target is drawn every
    // second update (the timer lands on 0 exactly, then goes below).
    cMersenneTwister::Global().Seed(7);
    cAimError error = WobblingAim(10.0f, 0.01f);
    error.Update(0.05f, 0.0f);
    // The first update draws a target and, as 0.01 s is shorter than the step, sets the timer to
    // the step of 0.05. The second brings it to exactly 0, and only an update after that would
    // draw again.
    EXPECT_FLOAT_EQ(error.mTimeLeft, 0.05f);
    const VisVector_cl goal = error.mOffsetTarget;
    error.Update(0.05f, 0.0f);
    EXPECT_EQ(error.mTimeLeft, 0.0f);
    EXPECT_EQ(error.mOffsetTarget.y, goal.y) << "a timer of exactly 0 draws nothing";

    // Three draws a target: angle, size, interval.
    cMersenneTwister::Global().Seed(11);
    cAimError drawn = WobblingAim(10.0f, 1.0f);
    drawn.Update(0.05f, 0.0f);
    // If the update used exactly three numbers, the next one equals the fourth from the same seed,
    // which the loop below reaches by discarding three. A draw added to Update would shift this
    // and everything else fed by the global generator.
    const float afterTarget = cMersenneTwister::Global().NextFloat();
    cMersenneTwister::Global().Seed(11);
    for (int i = 0; i < 3; ++i)
        (void)cMersenneTwister::Global().NextFloat();
    EXPECT_EQ(afterTarget, cMersenneTwister::Global().NextFloat());
}

TEST(TimedDebugCircles, ACircleIsDrawnOnItsLastStepAndNeverAgain)
{
    // The editor state is global to the process, so it is kept here and put back at the end.
    const bool wasInEditor = Vision::IsInEditor();
    const int mode = Vision::GetEditorMode();
    Vision::SetEditorState(true, mode);
    VisDrawList_cl::Frame().Clear();
    gTimedDebugCircles = cTimedDebugCircles();
    TimedDebugCircles_FillIdle();
    EXPECT_EQ(gTimedDebugCircles.mCount, 20u);
    // An update takes off 0.05 s and draws a circle that still had time left beforehand. Circle 3
    // goes from 0.03 to -0.02 and is drawn once; circle 19 goes 0.12, 0.07, 0.02, -0.03 and is
    // drawn three times, so the fourth update draws neither.
    gTimedDebugCircles.mCircles[3].mSecondsLeft = 0.03f;
    gTimedDebugCircles.mCircles[3].mRadius = 6.0f;
    // The blue mark separates this circle's lines from the white ones of circle 19 when they are
    // counted.
    gTimedDebugCircles.mCircles[3].mBlue = 1;
    gTimedDebugCircles.mCircles[19].mSecondsLeft = 0.12f;

    UpdateTimedDebugCircles();
    EXPECT_NEAR(gTimedDebugCircles.mCircles[3].mSecondsLeft, -0.02f, 1e-6f);
    UpdateTimedDebugCircles();
    UpdateTimedDebugCircles();
    UpdateTimedDebugCircles();
    // A small circle is a ring of 12 lines.
    int blue = 0;
    int white = 0;
    for (int i = 0; i < VisDrawList_cl::Frame().GetLineCount(); ++i)
    {
        const VisDebugLine* line = VisDrawList_cl::Frame().GetLine(i);
        blue += line->mColor == VColorRef(0, 0, 255, 255) ? 1 : 0;
        white += line->mColor == VColorRef(255, 255, 255, 255) ? 1 : 0;
    }
    EXPECT_EQ(blue, 12);
    EXPECT_EQ(white, 3 * 12) << "0.12 s: drawn on three steps, the last at -0.03";
    EXPECT_NEAR(gTimedDebugCircles.mCircles[3].mSecondsLeft, -0.02f, 1e-6f) << "left alone once spent";

    // Outside the editor a circle ages but is not drawn.
    VisDrawList_cl::Frame().Clear();
    gTimedDebugCircles.mCircles[0].mSecondsLeft = 1.0f;
    Vision::SetEditorState(false, mode);
    UpdateTimedDebugCircles();
    EXPECT_EQ(VisDrawList_cl::Frame().GetLineCount(), 0);
    EXPECT_NEAR(gTimedDebugCircles.mCircles[0].mSecondsLeft, 0.95f, 1e-6f);
    Vision::SetEditorState(wasInEditor, mode);
    VisDrawList_cl::Frame().Clear();
    gTimedDebugCircles = cTimedDebugCircles();
}

class MaxForceMul : public UnitLifeFixture
{
protected:
    MaxForceMul() : UnitLifeFixture("") {}
    // Feeds the settings one line of text, as a settings file would hold it. Loading again
    // replaces the value from the case before.
    static void SetKey(const char* value)
    {
        const std::string line = std::string("Global.MaxForceMul = ") + value + "\n";
        MyGameManager::GlobalManager().GetSettings()->LoadText(line.data(), line.size(), "test");
    }
};

TEST_F(MaxForceMul, EveryLevelStartReadsTheKeyAndFallsBackTo15000)
{
    float present = 0.0f;
    // The key has to be absent at first, or the check of the fallback would prove nothing.
    ASSERT_FALSE(MyGameManager::GlobalManager().GetSettings()->GetGroup("Global").GetFloat("MaxForceMul", &present));
    // 1 is neither the fallback nor a value from the cases, so 15000 afterwards can only come from
    // the load.
    gMaxForceMul = 1.0f;
    LoadMaxForceMul();
    EXPECT_EQ(gMaxForceMul, 15000.0f);

    struct Case
    {
        const char* value;
        float expected;
    };
    // Zero is taken as a real value, while a negative number or NaN falls back to 15000.
    const Case cases[] = {{"2000", 2000.0f}, {"nan", 15000.0f}, {"-5", 15000.0f}, {"0", 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        SetKey(c.value);
        LoadMaxForceMul();
        EXPECT_EQ(gMaxForceMul, c.expected);
    }
    // The multiplier is a global, so the 0 from the last case must not stay behind for later
    // tests.
    gMaxForceMul = DEFAULT_MAX_FORCE_MUL;
}
}  // namespace
