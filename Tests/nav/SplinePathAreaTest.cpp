/*
 * Checks corridors that follow a path held by the scene: how the path becomes samples, how wide
 * the corridor is around them, and which routes and path ends come out. A test first adds a path
 * under a key and then makes an area with that key, which resolves the path into samples.
 * Positions along the path are sample indices with a fraction, so 1.2 lies a fifth of the way from
 * sample 1 to sample 2. An area whose key finds no path stays usable but has no samples, and one
 * test covers its fallback answers.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "ai/nav/cDriver.h"
#include "ai/nav/cRoutePointList.h"
#include "ai/nav/cSplinePathArea.h"
#include "core/cMersenneTwister.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr float PI = 3.14159265f;

// Corridors along paths the scene holds by key; the areas jitter nothing and keep their
// points off the ground unless a test says otherwise.
class SplinePathArea : public AiUnitFixture
{
protected:
    SplinePathArea() : AiUnitFixture("") {}

    void SetUp() override
    {
        AiUnitFixture::SetUp();
        // A fatal failure in the base SetUp does not stop this function by itself, so the unit is
        // made only once the base is known to be ready.
        if (HasFatalFailure())
            return;
        cMersenneTwister::Global().Seed(5489u);
        mUnit = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(mUnit, nullptr);
    }

    void TearDown() override
    {
        // The paths were added to the scene and not to the fixture. Clearing it keeps one test's
        // keys from resolving to an old path in the next.
        VisScene_cl::Get().Clear();
        AiUnitFixture::TearDown();
    }

    // nodeKeys may be shorter than nodes; the nodes left over get no key. The checks use EXPECT
    // because ASSERT can't be used in a function that returns a value.
    VisPath_cl* AddPath(const char* key, const std::vector<VisVector_cl>& nodes, bool closed,
                        const std::vector<const char*>& nodeKeys = {})
    {
        auto* path = new VisPath_cl();
        VisScene_cl::Get().AddPath(path);
        path->SetObjectKey(key);
        EXPECT_TRUE(path->SetNodes(nodes, closed));
        for (size_t i = 0; i < nodeKeys.size(); ++i)
            EXPECT_TRUE(path->SetNodeKey(static_cast<int>(i), nodeKeys[i]));
        return path;
    }

    // The path must already be in the scene, and ResolvePath comes last because it looks the path
    // up by mPathKey. An unknown key still returns an area, one with no samples. mLoop and
    // mIgnoreRandom can be changed afterwards without resolving again, as later tests do.
    cSplinePathArea* Area(const char* pathKey, float width, bool loop)
    {
        auto* area = Create<cSplinePathArea>("cSplinePathArea");
        if (!area)
            return nullptr;
        area->mPathKey = pathKey;
        area->mWidth = width;
        area->mLoop = loop ? 1 : 0;
        area->mIgnoreRandom = 1;
        area->mFollowTerrain = 0;
        area->ResolvePath();
        return area;
    }

    // n nodes on a circle of radius 100: each chord is within the segment limit, so the
    // samples are the nodes.
    static std::vector<VisVector_cl> Ring(int n)
    {
        std::vector<VisVector_cl> nodes;
        for (int i = 0; i < n; ++i)
        {
            // Dividing by n, not n - 1, stops the last node one step short of the first, so no
            // node is doubled at the seam.
            const float angle = 2.0f * PI * static_cast<float>(i) / static_cast<float>(n);
            nodes.emplace_back(100.0f * std::cos(angle), 100.0f * std::sin(angle), 0.0f);
        }
        return nodes;
    }

    static VisVector_cl World(const cSplinePathArea& area, int index)
    {
        // Samples are kept in the area's own space; the w of 1 makes the transform apply its
        // translation too. A missing sample gives NaN, which fails each float comparison it enters
        // instead of passing as a plausible point.
        const cSplineSample* s = area.GetSample(index);
        return s ? area.GetAreaTransform() * VisVector_cl(s->x, s->y, s->z, 1.0f) : VisVector_cl(NAN, NAN, NAN);
    }

    cAiUnit* mUnit = nullptr;
};
}

TEST(SplinePathWidthFactor, NodeKeysGiveTheLeadingWholeNumberElseAPositiveDecimalElseOne)
{
    struct cCase
    {
        const char* key;
        float factor;
    };
    // The whole number is tried first, so "2.5" gives 2 and the fraction is lost. For "0.5" the
    // whole number is 0, which is not positive, so the decimal is used. A "0" fails both ways and
    // falls back to 1, as do negative, non-finite and missing keys.
    const cCase cases[] = {{"2.5", 2.0f}, {"3", 3.0f}, {"0.5", 0.5f}, {"abc", 1.0f},  {"0", 1.0f},
                           {"", 1.0f},    {"-2", 1.0f}, {"nan", 1.0f}, {"inf", 1.0f}, {nullptr, 1.0f}};
    for (const cCase& c : cases)
        EXPECT_FLOAT_EQ(SplinePath_WidthFactorFromKey(c.key), c.factor) << (c.key ? c.key : "(none)");
}

TEST_F(SplinePathArea, StraightPathsKeepOneSamplePerNodeAndBendsAreRefinedWhereTheCurveLeavesTheChord)
{
    AddPath("Straight", {{0, 0, 0}, {5000, 0, 0}, {10000, 0, 0}}, false);
    cSplinePathArea* straight = Area("Straight", 50.0f, false);
    ASSERT_NE(straight, nullptr);
    // Legs of 5000 get no extra samples: length alone does not refine a path whose curve stays on
    // the chord.
    EXPECT_EQ(straight->GetSampleCount(), 3);
    EXPECT_FLOAT_EQ(World(*straight, 2).x, 10000.0f);

    // A right angle of long legs: the smooth curve swings out of both chords.
    AddPath("Bend", {{0, 0, 0}, {4000, 0, 0}, {4000, 4000, 0}, {8000, 4000, 0}}, false);
    cSplinePathArea* bend = Area("Bend", 50.0f, false);
    ASSERT_NE(bend, nullptr);
    EXPECT_GT(bend->GetSampleCount(), 4);
    EXPECT_LE(bend->GetSampleCount(), cSplinePathArea::MAX_SAMPLES);
    // The nodes stay in order among the inserted samples.
    EXPECT_FLOAT_EQ(World(*bend, 0).x, 0.0f);
    EXPECT_FLOAT_EQ(World(*bend, bend->GetSampleCount() - 1).x, 8000.0f);
}

TEST_F(SplinePathArea, TheCorridorClampsToItsWidthTimesTheNodeFactorWithABorderInside)
{
    AddPath("Wide", {{0, 0, 0}, {90, 0, 0}}, false, {"2.5", "2.5"});
    cSplinePathArea* area = Area("Wide", 20.0f, false);
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->GetSampleCount(), 2);
    struct cCase
    {
        const char* name;
        VisVector_cl point;
        bool inside;
        float clampedY;
    };
    // "2.5" is a factor of 2: 40 across.
    const cCase cases[] = {
        {"on the centre line", {45, 0, 7}, true, 0.0f},
        {"on the border", {45, 40, 0}, true, 40.0f},
        {"past the border", {45, 41, 0}, false, 40.0f},
        {"far out", {45, -400, 0}, false, -40.0f},
    };
    for (const cCase& c : cases)
    {
        EXPECT_EQ(area->IsInside(c.point), c.inside) << c.name;
        VisVector_cl clamped;
        // The answer is true for points already inside as well, and those come back where they
        // were. Points outside move straight across the path, so x stays at 45.
        ASSERT_TRUE(area->GetNearestPointInside(c.point, clamped)) << c.name;
        EXPECT_NEAR(clamped.y, c.clampedY, 1e-3f) << c.name;
        EXPECT_NEAR(clamped.x, 45.0f, 1e-3f) << c.name;
    }
    // The border itself belongs to this corridor: with the half-width of 40 and a margin of 5, a
    // point at 45 is inside and one at 46 is not.
    EXPECT_TRUE(area->IsInsideWithMargin(VisVector_cl(45, 45, 0), 5.0f));
    EXPECT_FALSE(area->IsInsideWithMargin(VisVector_cl(45, 46, 0), 5.0f));
    // A margin that eats the whole width still leaves a corridor of 1.
    VisVector_cl clamped;
    // 40 less 500 would be a negative width. It is held at 1 instead, so the point at 30 is pulled
    // in to 1 from the centre line.
    area->ClampToCorridor(VisVector_cl(45, 30, 0), clamped, -500.0f);
    EXPECT_NEAR(clamped.y, 1.0f, 1e-3f);
    // The height comes from the path, which lies at 0, and not from the point's own 999.
    EXPECT_FLOAT_EQ(area->GetHeightAt(VisVector_cl(45, 30, 999)), 0.0f);
}

TEST_F(SplinePathArea, RoutesWalkTheShorterWayRoundALoopAndTheOnlyWayAlongAnOpenPath)
{
    // The path itself is open. Whether a route may cross from sample 9 to sample 0 depends on the
    // area's mLoop, which the cases switch.
    AddPath("Ring", Ring(10), false);
    cSplinePathArea* area = Area("Ring", 10.0f, true);
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->GetSampleCount(), 10);
    struct cCase
    {
        const char* name;
        bool loop;
        std::vector<int> samples;
    };
    // From 8.3 to 1.2 the way forward is 2.9 steps and the way back 7.1, so a loop goes forward
    // through 9, 0 and 1. Without the loop only the way back exists, through 8 down to 2.
    const cCase cases[] = {{"looped: forward over the seam", true, {9, 0, 1}},
                           {"open: backward", false, {8, 7, 6, 5, 4, 3, 2}}};
    for (const cCase& c : cases)
    {
        area->mLoop = c.loop ? 1 : 0;
        cRoutePointList route;
        ASSERT_TRUE(area->PlanRouteBetween(8.3f, 1.2f, route, 0)) << c.name;
        // The extra point is the end position itself, which lies between two samples.
        ASSERT_EQ(route.GetCount(), c.samples.size() + 1) << c.name;
        for (size_t i = 0; i < c.samples.size(); ++i)
        {
            const VisVector_cl expected = World(*area, c.samples[i]);
            EXPECT_NEAR(route.GetPoint(static_cast<uint32_t>(i))->mPosition.x, expected.x, 1e-3f) << c.name << i;
            EXPECT_NEAR(route.GetPoint(static_cast<uint32_t>(i))->mPosition.y, expected.y, 1e-3f) << c.name << i;
        }
        // Position 1.2 is 80 % of sample 1 and 20 % of sample 2.
        const VisVector_cl end = World(*area, 1) * 0.8f + World(*area, 2) * 0.2f;
        const VisVector_cl& last = route.GetPoint(route.GetCount() - 1)->mPosition;
        EXPECT_NEAR(last.x, end.x, 1e-3f) << c.name;
        EXPECT_NEAR(last.y, end.y, 1e-3f) << c.name;
    }
    // Ending within 0.01 of the last sample passed adds no final point.
    cRoutePointList route;
    area->mLoop = 0;
    // Forward the route passes samples 1, 2 and 3 and stops there, as 3.005 is only 0.005 further
    // on. The backward route below passes 5, 4 and 3 and likewise leaves out 2.995.
    ASSERT_TRUE(area->PlanRouteBetween(0.5f, 3.005f, route, 0));
    EXPECT_EQ(route.GetCount(), 3u);
    ASSERT_TRUE(area->PlanRouteBetween(5.5f, 2.995f, route, 0));
    EXPECT_EQ(route.GetCount(), 3u);
}

TEST_F(SplinePathArea, ALongPathGivesAtMost128PointsEndingAtItsLastSample)
{
    std::vector<VisVector_cl> nodes;
    for (int i = 0; i < 300; ++i)
        nodes.emplace_back(50.0f * static_cast<float>(i), 0.0f, 0.0f);
    AddPath("Long", nodes, false);
    cSplinePathArea* area = Area("Long", 30.0f, false);
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->GetSampleCount(), 300);
    // The unit stands before the first sample, so the route has the whole path ahead of it and
    // must run into the limit.
    mUnit->SetPosition(VisVector_cl(-100.0f, 0.0f, 0.0f));
    cRoutePointList route;
    ASSERT_TRUE(area->PlanRouteFollowPath(*mUnit, true, route, false));
    EXPECT_EQ(route.GetCount(), 128u);
    // The limit on points may not cost the end of the path: with 300 samples and 128 points, the
    // last point is still sample 299.
    EXPECT_FLOAT_EQ(route.GetPoint(127)->mPosition.x, 50.0f * 299.0f);
    // Starts at 7, a value the check below would refuse, so the test shows that the planner wrote
    // the direction.
    uint8_t direction = 7;
    ASSERT_TRUE(area->PlanRouteAlongPath(*mUnit, route, &direction));
    EXPECT_EQ(direction, 1);
    EXPECT_LE(route.GetCount(), 128u);
}

TEST_F(SplinePathArea, PathEndsAnswerTheBehaviours)
{
    AddPath("Line", {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}, {400, 0, 0}}, false);
    cSplinePathArea* area = Area("Line", 10.0f, false);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetFarPathEnd(VisVector_cl(50, 0, 0)), 4);
    EXPECT_EQ(area->GetFarPathEnd(VisVector_cl(200, 0, 0)), 4) << "a tie walks forward";
    EXPECT_EQ(area->GetFarPathEnd(VisVector_cl(350, 0, 0)), 0);
    // The tolerance counts sample steps, not world units: 390 is a tenth of a step from the last
    // sample, while 300 is a whole step away and exceeds 0.5.
    EXPECT_TRUE(area->IsNearPathEnd(VisVector_cl(390, 0, 0), 0.5f));
    EXPECT_FALSE(area->IsNearPathEnd(VisVector_cl(300, 0, 0), 0.5f));
    EXPECT_FLOAT_EQ(area->FindFarthestSample(VisVector_cl(390, 0, 0)), 0.0f);

    // Reach: width 10 + 100 + the unit's radius + its driver's reach.
    const float reach = 110.0f + mUnit->GetRadius() + (mUnit->GetDriver() ? mUnit->GetDriver()->GetReachDistance() : 0.0f);
    // The unit is placed 1 short of the limit and then 1 beyond it, so both sides are tested
    // without resting on rounding at the limit itself. The flag true asks about the last sample,
    // at 400.
    mUnit->SetPosition(VisVector_cl(400.0f - reach + 1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(area->IsUnitAtPathEnd(*mUnit, true));
    mUnit->SetPosition(VisVector_cl(400.0f - reach - 1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(area->IsUnitAtPathEnd(*mUnit, true));
    EXPECT_FALSE(PathArea_IsAtPathEnd(*area, *mUnit, true)) << "the behaviours reach the corridor's answer";
    EXPECT_EQ(PathArea_GetFarPathEndIndex(*area, VisVector_cl(50, 0, 0)), 4);
    VisVector_cl start;
    // GetEndPoint gives the first sample, at 0, and not the far end at 400.
    ASSERT_TRUE(area->GetEndPoint(start));
    EXPECT_FLOAT_EQ(start.x, 0.0f);
}

TEST_F(SplinePathArea, AnAreaWithoutAPathPlansNothingAndHoldsEveryPoint)
{
    cSplinePathArea* area = Area("NoSuchPath", 10.0f, true);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetSampleCount(), 0);
    const VisVector_cl point(123.0f, 456.0f, 78.0f);
    cRoutePointList route;
    cRoutePoint stale;
    // The route already holds a point, so a planner's false has to come from the missing path and
    // not from an empty list.
    ASSERT_TRUE(route.AddPoint(stale));
    EXPECT_FALSE(area->PlanRouteToRandomPoint(*mUnit, point, route));
    EXPECT_FALSE(area->PlanRouteToPoint(*mUnit, point, point, route, -1.0f));
    EXPECT_FALSE(area->PlanRouteAwayFrom(*mUnit, point, point, route));
    EXPECT_FALSE(area->PlanRouteAlongPath(*mUnit, route, nullptr));
    EXPECT_FALSE(area->PlanRouteFollowPath(*mUnit, true, route, false));
    // Without samples the queries give fixed answers: each point is inside, the height is the
    // point's own, the far end is index 0 and a unit counts as having arrived. IsNearPathEnd and
    // GetEndPoint answer false instead, so callers can't treat the two end tests alike.
    EXPECT_TRUE(area->IsInside(point));
    EXPECT_FLOAT_EQ(area->GetHeightAt(point), 78.0f);
    EXPECT_EQ(area->GetFarPathEnd(point), 0);
    EXPECT_TRUE(area->IsUnitAtPathEnd(*mUnit, true));
    EXPECT_FALSE(area->IsNearPathEnd(point, 0.5f));
    VisVector_cl start;
    EXPECT_FALSE(area->GetEndPoint(start));
}

TEST_F(SplinePathArea, JitteredPointsStayInsideTheCorridor)
{
    AddPath("Jitter", {{0, 0, 0}, {90, 0, 0}}, false);
    cSplinePathArea* area = Area("Jitter", 20.0f, false);
    ASSERT_NE(area, nullptr);
    // Area turns jitter off, so it has to be turned on here or the loop would test an unmoved
    // point.
    area->mIgnoreRandom = 0;
    for (int i = 0; i < 200; ++i)
    {
        VisVector_cl point(45.0f, 15.0f, 0.0f);
        area->JitterPoint(20.0f, point);
        // The point starts at 15 and may be moved by up to 20, which could carry it to 35. The
        // result must still lie within the half-width of 20.
        EXPECT_LE(std::fabs(point.y), 20.0f + 1e-3f) << i;
    }
    VisVector_cl still(45.0f, 15.0f, 0.0f);
    // Jitter is still on here, so the bound of 0 alone keeps the point still. The second call has
    // a bound of 20, so there it is mIgnoreRandom alone.
    area->JitterPoint(0.0f, still);
    EXPECT_FLOAT_EQ(still.y, 15.0f);
    area->mIgnoreRandom = 1;
    area->JitterPoint(20.0f, still);
    EXPECT_FLOAT_EQ(still.y, 15.0f);
}

TEST_F(SplinePathArea, ThePathStartsAtItsFirstSampleAndWithoutOneAtTheArea)
{
    AddPath("Start", {{50, 0, 0}, {150, 0, 0}, {250, 0, 0}}, false);
    cSplinePathArea* area = Area("Start", 10.0f, false);
    cSplinePathArea* none = Area("NoSuchPath", 10.0f, false);
    ASSERT_TRUE(area && none);
    EXPECT_FLOAT_EQ(area->GetStartPoint().x, World(*area, 0).x);
    EXPECT_FLOAT_EQ(area->GetStartPoint().w, 1.0f);
    // With no sample to start from, the area's own position stands in, so callers get a usable
    // point either way.
    EXPECT_FLOAT_EQ(none->GetStartPoint().x, none->GetPosition().x);
}
