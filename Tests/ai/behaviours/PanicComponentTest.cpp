// Panic: records that spread to the units around their owner and end by themselves, and
// the blasts of players that frighten every unit within their radius.
#include "ai/units/AiUnitTestSupport.h"

#include "ai/ground/cMachineGunAI.h"
#include "ai/behaviours/cPanicComponent.h"
#include "entities/cSpatialGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Both classes differ only in the panic range: a Panicky unit frightens others up to 100 away,
// while a Calm one can be frightened but keeps the default range of 0.
constexpr const char* SETTINGS = R"(
Calm.mRange = 100
Panicky.mRange = 100
Panicky.mPanicRange = 100
)";

// Drives the panic manager by hand, without the game loop. The manager is a single instance shared
// by the tests, so records and queued blasts must be cleared around each one.
class PanicComponent : public AiUnitFixture
{
protected:
    PanicComponent() : AiUnitFixture(SETTINGS) {}

    void SetUp() override
    {
        AiUnitFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The tables have to exist before the first call of Unit, which files the new unit in the
        // unit grid.
        ASSERT_TRUE(Registry()->CreateLookupTables(VisVector_cl(0, 0, 0), VisVector_cl(16384, 16384, 0), 1024));
        Manager().Reset();
        // Reset drops the panic records but keeps the queued blasts, so these are drained by
        // processing them; one call takes only some, hence the loop.
        while (Manager().GetSourceCount() > 0)
            Manager().ProcessSources();
    }

    void TearDown() override
    {
        // Done before the base TearDown, while the fixture's world still stands, because
        // processing a blast looks for units.
        Manager().Reset();
        while (Manager().GetSourceCount() > 0)
            Manager().ProcessSources();
        AiUnitFixture::TearDown();
    }

    static cPanicComponentManager& Manager() { return cPanicComponentManager::Instance(); }

    // A unit filed in the unit grid where it stands.
    cAiUnit* Unit(float x, float y, const char* settingsKey = "Calm", const char* className = "cAiUnit")
    {
        cUnitDesc desc;
        desc.className = className;
        desc.position = VisVector_cl(x, y, 0.0f);
        desc.settingsKey = settingsKey;
        cAiUnit* unit = MakeUnit(desc);
        // The spread of panic looks units up by their grid cell, so a unit must be filed to be
        // found. A failed creation is passed on as null.
        if (unit)
            Registry()->GetUnitGrid()->UpdateCell(unit, unit->GetPosition(), unit->GetUnitGridCell());
        return unit;
    }

    cAiUnit* PlayerUnit(float x, float y)
    {
        cAiUnit* unit = Unit(x, y);
        unit->mLocalControllers[0] = MyGameManager::GlobalManager().GetPlayer(0);
        EXPECT_NE(unit->mLocalControllers[0], nullptr);
        return unit;
    }

    // Twenty steps make a second, so ten steps reach the next half-second spread.
    static void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Manager().Update(0.05f);
    }
};
}

// Counts 10 + 29 + 1 = 40 steps, which are the 2 s of delay and duration. Had the second call at
// step 10 taken effect, its 6 s would have kept the unit panicking far beyond step 40.
TEST_F(PanicComponent, APanicLastsItsDelayThenItsDurationAndIsNotExtended)
{
    cAiUnit* unit = Unit(1000, 1000);
    EXPECT_FALSE(unit->IsPanicking());
    ASSERT_TRUE(unit->StartPanic(1.0f, 1.0f));
    EXPECT_TRUE(unit->IsPanicking());
    Steps(10);
    EXPECT_FALSE(unit->StartPanic(3.0f, 3.0f)) << "a running panic is not extended";
    Steps(29);
    EXPECT_TRUE(unit->IsPanicking()) << "39 steps of 0.05 s";
    Steps(1);
    EXPECT_FALSE(unit->IsPanicking()) << "1 s of delay and 1 s of duration";
    EXPECT_EQ(Manager().GetCount(), 0u);
}

TEST_F(PanicComponent, PanicSpreadsEveryHalfSecondWithinTheOwnersPanicRange)
{
    cAiUnit* source = Unit(1000, 1000, "Panicky");
    cAiUnit* near = Unit(1080, 1000);
    cAiUnit* far = Unit(1000, 1150);
    ASSERT_TRUE(source->StartPanic(3.0f, 3.0f));
    Steps(9);
    EXPECT_FALSE(near->IsPanicking());
    Steps(1);
    EXPECT_TRUE(near->IsPanicking());
    EXPECT_FALSE(far->IsPanicking()) << "150 away, beyond the range of 100";
    // The frightened unit's class has no panic range: it passes nothing on, however long.
    far->Teleport(VisVector_cl(1080, 1050, 0));
    Registry()->GetUnitGrid()->UpdateCell(far, far->GetPosition(), far->GetUnitGridCell());
    // The moved unit is about 94 from the source, inside its range of 100, so the source must fall
    // silent first. It is only 50 from the frightened one, whose range of 0 is then what protects
    // it.
    source->RemovePanicRecord();
    Steps(40);
    EXPECT_FALSE(far->IsPanicking());
}

// The range includes its border: a distance of 0 is within a range of 0, a distance of 1 is not.
TEST_F(PanicComponent, APanicRangeOfZeroReachesOnlyUnitsExactlyAtTheOwner)
{
    cAiUnit* owner = Unit(2000, 2000);   // the class leaves the panic range at 0
    cAiUnit* sameSpot = Unit(2000, 2000);
    cAiUnit* beside = Unit(2001, 2000);
    ASSERT_TRUE(owner->StartPanic(3.0f, 3.0f));
    Steps(10);
    EXPECT_TRUE(sameSpot->IsPanicking());
    EXPECT_FALSE(beside->IsPanicking());
}

TEST_F(PanicComponent, AUnitWhoseBehaviourForbidsPanicLosesItsPanic)
{
    // Asked directly.
    cAiUnit* patrol = Unit(3000, 3000);
    ASSERT_TRUE(patrol->StartPanic(3.0f, 3.0f));
    // With this flag down the unit may not panic. The flag alone ends nothing; the next StartPanic
    // both refuses and removes the running record.
    patrol->SetBehaviourRestartFlag(false);
    EXPECT_TRUE(patrol->IsPanicking()) << "nothing changes until something tries to start panic";
    EXPECT_FALSE(patrol->StartPanic(3.0f, 3.0f));
    EXPECT_FALSE(patrol->IsPanicking());

    // Its own spreading finds it in its own circle and ends its record in that very update.
    cAiUnit* spreader = Unit(5000, 5000, "Panicky");
    cAiUnit* neighbour = Unit(5050, 5000);
    ASSERT_TRUE(spreader->StartPanic(3.0f, 3.0f));
    spreader->SetBehaviourRestartFlag(false);
    // The tenth step spreads for the first time. The search also finds the spreader itself, at
    // distance 0, and that attempt ends its own panic.
    Steps(10);
    EXPECT_FALSE(spreader->IsPanicking());
    EXPECT_TRUE(neighbour->IsPanicking()) << "the neighbours it reached still panic";
    // 200 steps are 10 s, longer than the 6 s panic of the neighbour, so its whole course is
    // covered.
    Steps(200);
    EXPECT_FALSE(spreader->IsPanicking()) << "and the neighbour cannot frighten it back";
    patrol->SetBehaviourRestartFlag(true);
    EXPECT_TRUE(patrol->StartPanic(3.0f, 3.0f)) << "a reset behaviour may panic again";
}

TEST_F(PanicComponent, ABurningSoldierPanicsWithoutEndAndKeepsFrighteningItsNeighbours)
{
    cAiUnit* burning = Unit(7000, 7000, "Panicky", "cMachineGunAI");
    cAiUnit* neighbour = Unit(7060, 7000);
    ASSERT_TRUE(burning->StartPanic(3.0f, 3.0f));
    ASSERT_TRUE(burning->StartEndlessPanic()) << "the running panic becomes endless";
    int calmSteps = 0;
    int longestCalm = 0;
    int frightened = 0;
    // 400 steps are 20 s. The neighbour is first frightened at step 10 for 120 steps, then again
    // within ten steps of calming down, which leaves room for at least three starts.
    for (int step = 1; step <= 400; ++step)
    {
        const bool was = neighbour->IsPanicking();
        Steps(1);
        if (!was && neighbour->IsPanicking())
            ++frightened;
        calmSteps = neighbour->IsPanicking() ? 0 : calmSteps + 1;
        // The first ten steps are left out, since the neighbour is calm there only because no
        // spread has happened yet.
        longestCalm = std::max(longestCalm, step > 10 ? calmSteps : 0);
    }
    EXPECT_TRUE(burning->IsPanicking());
    EXPECT_GE(frightened, 3) << "every panic of 6 s it gives ends and the next half second starts another";
    EXPECT_LE(longestCalm, 10);
}

TEST_F(PanicComponent, OnlyBlastsOfPlayersWellApartBecomeSources)
{
    cAiUnit* player = PlayerUnit(100, 100);
    cAiUnit* ai = Unit(200, 100);
    // Every ordered comparison with NaN is false, so a plain test for a radius of 0 or less would
    // let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct cCase
    {
        const char* name;
        const cAiUnit* source;
        VisVector_cl point;
        float radius;
        bool queued;
    };
    // The order matters, as the cases share one growing list. The second blast is about 283 from
    // the first (200 sideways, 200 up), the next exactly 300, and both are refused; 301 is
    // accepted.
    const cCase cases[] = {
        {"no source", nullptr, VisVector_cl(1000, 1000, 0), 300.0f, false},
        {"a unit no player controls", ai, VisVector_cl(1000, 1000, 0), 300.0f, false},
        {"radius 0", player, VisVector_cl(1000, 1000, 0), 0.0f, false},
        {"a negative radius", player, VisVector_cl(1000, 1000, 0), -5.0f, false},
        {"a radius that is no number", player, VisVector_cl(1000, 1000, 0), nan, false},
        {"the first blast", player, VisVector_cl(1000, 1000, 0), 300.0f, true},
        {"a second within its radius of the last", player, VisVector_cl(1000, 1200, 200), 300.0f, false},
        {"exactly at the radius", player, VisVector_cl(1000, 1300, 0), 300.0f, false},
        {"beyond it", player, VisVector_cl(1000, 1301, 0), 300.0f, true},
    };
    uint32_t expected = 0;
    for (const cCase& c : cases)
    {
        EXPECT_EQ(Manager().AddPanicSource(c.source, c.point, c.radius), c.queued) << c.name;
        expected += c.queued ? 1 : 0;
        EXPECT_EQ(Manager().GetSourceCount(), expected) << c.name;
    }
    // The source is kept as a handle, not as a pointer to the unit.
    EXPECT_EQ(Manager().GetSource(0).mSource, player->GetHandle());
    EXPECT_FLOAT_EQ(Manager().GetSource(1).mPosition.y, 1301.0f);
}

TEST_F(PanicComponent, EightSourcesAreProcessedOverTwoStepsFirstThenFromTheEnd)
{
    cAiUnit* player = PlayerUnit(100, 100);
    cAiUnit* nearFirst = Unit(1000, 8000);
    cAiUnit* nearThird = Unit(3000, 8000);
    cAiUnit* nearEighth = Unit(8000, 8000);
    // The blasts lie 1000 apart with a radius of 50, so none is refused as a repeat and each test
    // unit stands in just one of them.
    for (int i = 1; i <= 8; ++i)
        ASSERT_TRUE(Manager().AddPanicSource(player, VisVector_cl(1000.0f * float(i), 8000, 0), 50.0f)) << i;
    // One step handles six sources: the first, then the eighth down to the fourth. The second and
    // third remain.
    Steps(1);
    EXPECT_EQ(Manager().GetSourceCount(), 2u);
    EXPECT_TRUE(nearFirst->IsPanicking());
    EXPECT_TRUE(nearEighth->IsPanicking());
    EXPECT_FALSE(nearThird->IsPanicking()) << "the second and third wait for the next step";
    Steps(1);
    EXPECT_EQ(Manager().GetSourceCount(), 0u);
    EXPECT_TRUE(nearThird->IsPanicking());
    EXPECT_FALSE(player->IsPanicking()) << "far from every blast";
}

TEST_F(PanicComponent, SourcesSurviveAResetAndAFullListRefusesMore)
{
    cAiUnit* player = PlayerUnit(100, 100);
    for (uint32_t i = 0; i < cPanicComponentManager::MAX_SOURCES; ++i)
        ASSERT_TRUE(Manager().AddPanicSource(player, VisVector_cl(10.0f * float(i), 0, 0), 1.0f)) << i;
    // Both points are far from the queued blasts, so only the full list can refuse them; the
    // second try shows that a refusal frees no place.
    EXPECT_FALSE(Manager().AddPanicSource(player, VisVector_cl(5000, 5000, 0), 1.0f));
    EXPECT_FALSE(Manager().AddPanicSource(player, VisVector_cl(6000, 5000, 0), 1.0f));
    Manager().Reset();
    EXPECT_EQ(Manager().GetSourceCount(), cPanicComponentManager::MAX_SOURCES);
    // A step takes at most six sources from the list, even when it is full.
    Steps(1);
    EXPECT_EQ(Manager().GetSourceCount(), cPanicComponentManager::MAX_SOURCES - 6);
}
