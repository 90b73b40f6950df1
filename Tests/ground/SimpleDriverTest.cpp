/*
 * Steps walking units by hand and checks where their driver puts them and what it reports. Walker
 * builds a unit with its driver and a far route point; the walking tests then set the driver's
 * frame number, call Update and read back the unit's position, the step's end point or the
 * velocity. The frame must be set before Update, because for a unit that is not carried its parity
 * against the net id decides whether that step moves. Only the slope test lays a height map and
 * follows the terrain.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "ai/ground/cMachineGunAI.h"
#include "ai/nav/cSimpleDriverWithAvoidance.h"
#include "entities/cEntityAttachment.h"
#include "net/cNetEntityTable.h"
#include "render/cHeightMap.h"
#include "render/cHeightMapRegistry.h"

#include "Vision/VisMath_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace
{
// The frame the alternating steps follow is the test's.
class cFramedDriver : public cSimpleDriverWithAvoidance
{
public:
    explicit cFramedDriver(cAiUnit& owner) : cSimpleDriverWithAvoidance(owner) {}
    uint32_t mFrame = 0;

protected:
    // The driver asks for the frame through this override, so a test picks a moving or a waiting
    // step by setting mFrame before Update.
    uint32_t CurrentFrame() const override { return mFrame; }
};

class SimpleDriver : public AiUnitFixture
{
protected:
    SimpleDriver() : AiUnitFixture("") {}

    void SetUp() override
    {
        AiUnitFixture::SetUp();
        // The registry is reached through one global instance. The fixture makes its own only when
        // none exists yet, and empties whichever is in use before and after the test, so no map
        // leaks from one test into the next.
        if (!cHeightMapRegistry::Instance())
            mOwnList.emplace();
        cHeightMapRegistry::Instance()->Clear();
    }

    void TearDown() override
    {
        cHeightMapRegistry::Instance()->Clear();
        AiUnitFixture::TearDown();
    }

    // A unit walking at the speed toward a far point along x, with the net id given.
    cFramedDriver* Walker(const VisVector_cl& at, float speed, uint32_t netId, bool followTerrain,
                          cAiUnit** unitOut = nullptr)
    {
        cAiUnit* unit = MakeUnit("Enemy", at);
        if (!unit)
            return nullptr;
        // Net id 0 means the unit is not entered in the table at all, and its parity then reads 0.
        if (netId != 0)
        {
            // EXPECT rather than ASSERT, since a failing ASSERT returns without a value and this
            // helper has to return a pointer.
            EXPECT_TRUE(mTable.SetAt(unit, netId));
        }
        auto owned = std::make_unique<cFramedDriver>(*unit);
        // The raw pointer is taken before the move hands ownership to the unit; it stays valid
        // only as long as the unit keeps this driver.
        cFramedDriver* driver = owned.get();
        unit->SetDriver(std::move(owned));
        driver->SetCanFollowTerrain(followTerrain);
        driver->SetFollowTerrain(followTerrain);
        driver->SetBaseMaxSpeed(speed);
        driver->Stop(false);
        driver->SetRunning(true);
        cRoutePoint far;
        // Far enough that no test arrives: the longest walk here covers only a few units of the
        // 5000.
        far.mPosition = VisVector_cl(at.x + 5000.0f, at.y, at.z);
        EXPECT_TRUE(driver->GetRoute().AddPoint(far));
        driver->StartRoute(true);
        if (unitOut)
            *unitOut = unit;
        return driver;
    }

    cNetEntityTable mTable{nullptr};
    std::optional<cHeightMapRegistry> mOwnList;
};
}

// The net id's lowest bit picks the steps: id 4 moves on even frames and id 5 on odd ones. On
// frame 0 the even walker's step ends at 2 and it shows 1, while the odd one still stands at 0; on
// frame 1 the even one shows 2 and the odd one its own midpoint, 1.
TEST_F(SimpleDriver, UnitsOfOtherParityMoveOnOtherStepsAndShowTheMidpointBetween)
{
    cAiUnit* even = nullptr;
    cAiUnit* odd = nullptr;
    cFramedDriver* a = Walker(VisVector_cl(0.0f, 0.0f, 0.0f), 20.0f, 4, false, &even);
    cFramedDriver* b = Walker(VisVector_cl(0.0f, 100.0f, 0.0f), 20.0f, 5, false, &odd);
    ASSERT_TRUE(a && b);
    // 20 a second, 2 per move of 0.1 s; shown: the midpoint on the moving step, the end after.
    struct cRow
    {
        uint32_t frame;
        float evenX;
        float oddX;
    };
    const cRow rows[] = {{0, 1.0f, 0.0f}, {1, 2.0f, 1.0f}, {2, 3.0f, 2.0f}, {3, 4.0f, 3.0f}, {4, 5.0f, 4.0f}};
    for (const cRow& row : rows)
    {
        a->mFrame = row.frame;
        b->mFrame = row.frame;
        a->Update(cDriver::STEP_SECONDS);
        b->Update(cDriver::STEP_SECONDS);
        EXPECT_NEAR(even->GetPosition().x, row.evenX, 1e-4f) << "frame " << row.frame;
        EXPECT_NEAR(odd->GetPosition().x, row.oddX, 1e-4f) << "frame " << row.frame;
    }
    EXPECT_EQ(a->GetParity(), 0);
    EXPECT_EQ(b->GetParity(), 1);
    // Walking turns the unit toward its movement.
    EXPECT_NEAR(even->GetRotationMatrix().GetColumn(0).x, 1.0f, 1e-5f);
}

// Parity is read again during Update, not fixed when the driver is made. Id 7 arrives after the
// route has started, so the walker turns odd and frame 0 no longer moves it.
TEST_F(SimpleDriver, AParityTakenBeforeTheIdIsHandedOutFollowsTheId)
{
    cAiUnit* unit = nullptr;
    cFramedDriver* driver = Walker(VisVector_cl(0.0f, 0.0f, 0.0f), 20.0f, 0, false, &unit);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->GetParity(), 0);
    ASSERT_TRUE(mTable.SetAt(unit, 7));
    driver->mFrame = 0;
    driver->Update(cDriver::STEP_SECONDS);
    EXPECT_EQ(driver->GetParity(), 1);
    EXPECT_NEAR(unit->GetPosition().x, 0.0f, 1e-5f) << "frame 0 is not an odd walker's";
}

// A carried unit walks a single step's length on every step, 20 * 0.05 = 1, and shows it in full.
// After four steps it stands at x = 10 + 4 and y = 4 * 10.
TEST_F(SimpleDriver, ACarriedUnitMovesEveryStepInItsCarriersFrameWithoutMidpoint)
{
    cAiUnit* carrier = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiUnit* unit = nullptr;
    cFramedDriver* driver = Walker(VisVector_cl(10.0f, 0.0f, 0.0f), 20.0f, 4, false, &unit);
    ASSERT_TRUE(carrier && driver);
    ASSERT_TRUE(EntityAttachments_SetParent(EntityAttachments_Get(), *unit, carrier));
    driver->Stop(false);
    ASSERT_EQ(driver->GetCarrier(), carrier);
    cRoutePoint far;
    far.mPosition = VisVector_cl(5000.0f, 0.0f, 0.0f);
    ASSERT_TRUE(driver->GetRoute().AddPoint(far));
    driver->StartRoute(true);
    // Attaching froze the rider and stopped its driver; a move order sets it walking on its carrier.
    EXPECT_FALSE(driver->IsRunning());
    driver->Activate();
    for (int step = 1; step <= 4; ++step)
    {
        // The carrier drives 10 along y a step; the unit walks 1 along x a step on it.
        carrier->SetPosition(VisVector_cl(0.0f, 10.0f * static_cast<float>(step), 0.0f));
        driver->mFrame = 1;   // never the even walker's frame: carried units ignore it
        // FollowCarrier comes first: it takes the unit and its route along with the carrier, and
        // Update then adds the walk. As the target shifts by the same 10 along y, the heading
        // stays along x.
        driver->FollowCarrier();
        driver->Update(cDriver::STEP_SECONDS);
        EXPECT_NEAR(unit->GetPosition().x, 10.0f + static_cast<float>(step), 1e-3f) << "step " << step;
        EXPECT_NEAR(unit->GetPosition().y, 10.0f * static_cast<float>(step), 1e-3f) << "step " << step;
    }
    // The route point rode along with the carrier.
    EXPECT_NEAR(driver->GetRoute().GetPoint(0)->mPosition.y, 40.0f, 1e-3f);
}

TEST_F(SimpleDriver, SlopesSlowTheWalkerByTheRiseOfOneSecondAhead)
{
    // Ground z = 0.5 (x + 1000): 20 a second horizontally climbs h = 10.
    cHeightMap map;
    map.mType = cHeightMap::TYPE_LANDSCAPE;
    constexpr int CELLS = 20;
    std::vector<uint16_t> samples;
    // Samples run with x outermost. Column ix lies at x = -1000 + 100 * ix and is 50 * ix high, so
    // column 10 gives z = 500 at x = 0, where the walkers start.
    for (int ix = 0; ix <= CELLS; ++ix)
        for (int iy = 0; iy <= CELLS; ++iy)
            samples.push_back(cHeightMap::QuantiseHeight(50.0f * static_cast<float>(ix), 0.0f));
    ASSERT_TRUE(map.SetGrid(CELLS, CELLS, 100.0f, 100.0f, -1000.0f, -1000.0f, 0.0f, samples));
    // The registry keeps the map's address, so the map has to outlive the updates below.
    cHeightMapRegistry::Instance()->mSearched.push_back(&map);

    struct cCase
    {
        float speed;
        float rise;
    };
    // Each rise is half the speed, the climb over one second on this slope.
    for (const cCase c : {cCase{20.0f, 10.0f}, cCase{40.0f, 20.0f}, cCase{7.0f, 3.5f}})
    {
        cAiUnit* unit = nullptr;
        cFramedDriver* driver = Walker(VisVector_cl(0.0f, 0.0f, 500.0f), c.speed, 4, true, &unit);
        ASSERT_NE(driver, nullptr);
        driver->mFrame = 0;
        driver->Update(cDriver::STEP_SECONDS);
        const VisVector_cl v = driver->GetMotionVelocity();
        // The speed is scaled by the cosine of the slope: for 20 and a rise of 10, 400 / sqrt(500)
        // = 17.89.
        const float expected = c.speed * c.speed / std::sqrt(c.speed * c.speed + c.rise * c.rise);
        EXPECT_NEAR(std::hypot(v.x, v.y), expected, 1e-4f) << "speed " << c.speed;
        EXPECT_NEAR(v.z, 0.0f, 1e-6f);
        // Feet on the ground: the step's end point lies on the slope.
        const VisVector_cl end = driver->GetStepPosition();
        // At speed 20 the step ends near x = 1.79, where the slope is about 500.89 high, yet z
        // stays at the 500 found under the starting point.
        EXPECT_NEAR(end.z, 500.0f, 1e-3f) << "the height is taken where the step starts";
    }
}

TEST_F(SimpleDriver, TheSpeedMultiplierIsARatioThatLeavesTheSpeedLimit)
{
    cFramedDriver* driver = Walker(VisVector_cl(0.0f, 0.0f, 0.0f), 30.0f, 4, false);
    ASSERT_NE(driver, nullptr);
    driver->SetSpeedMultiplier(0.5f);
    EXPECT_FLOAT_EQ(driver->GetActMaxSpeed(), 30.0f);
    EXPECT_FLOAT_EQ(driver->GetSpeedMultiplier(), 0.5f);
    // The base operation changes the limit, as the infantry components do.
    driver->cDriver::SetSpeedMultiplier(2.0f);
    EXPECT_FLOAT_EQ(driver->GetActMaxSpeed(), 60.0f);
    EXPECT_FLOAT_EQ(driver->GetSpeedMultiplier(), 0.5f);
    driver->ResetSpeed();
    EXPECT_FLOAT_EQ(driver->GetSpeedMultiplier(), 2.0f);
}

TEST_F(SimpleDriver, CandidateVelocitiesAreAStandingOneAndTwelveDirections)
{
    cFramedDriver* driver = Walker(VisVector_cl(0.0f, 0.0f, 0.0f), 30.0f, 4, false);
    ASSERT_NE(driver, nullptr);
    for (const auto& [capacity, count] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{20, 13}, std::pair{5, 5}})
    {
        // One element more than the capacity, all filled with 9, so that a write past the end
        // shows up in the last one.
        std::vector<VisVector_cl> out(static_cast<size_t>(capacity) + 1, VisVector_cl(9.0f, 9.0f, 9.0f));
        EXPECT_EQ(driver->GetCandidateVelocities(out.data(), capacity), count) << "capacity " << capacity;
        if (count >= 1)
        {
            EXPECT_EQ(out[0].x, 0.0f);
        }
        if (count >= 5)
        {
            EXPECT_NEAR(out[1].x, 30.0f, 1e-4f);
            // Directions are 30 degrees apart starting along x at index 1, so index 4 is (4 - 1) *
            // 30 = 90 degrees.
            EXPECT_NEAR(out[4].y, 30.0f, 1e-4f) << "90 degrees";
        }
        EXPECT_EQ(out[static_cast<size_t>(capacity)].x, 9.0f) << "nothing past the capacity";
    }
}

TEST_F(SimpleDriver, ApplyFlagsDecideMovingAndTurning)
{
    struct cCase
    {
        int32_t flags;
        bool moves;
        bool turns;
    };
    // Flag 1 is enough to move. Turning needs 4 together with movement: 7 turns, while 3 lacks the
    // 4 and 4 alone neither moves nor turns.
    for (const cCase c : {cCase{7, true, true}, cCase{3, true, false}, cCase{4, false, false}, cCase{1, true, false}})
    {
        cAiUnit* unit = nullptr;
        cFramedDriver* driver = Walker(VisVector_cl(0.0f, 0.0f, 0.0f), 20.0f, 4, false, &unit);
        ASSERT_NE(driver, nullptr);
        unit->SetRotation(VisMath_cl::MatrixLookAt(VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(0.0f, 1.0f, 0.0f)));
        driver->Stop(false);   // faces +y
        driver->StartRoute(true);
        driver->SetApplyFlags(c.flags);
        driver->mFrame = 0;
        driver->Update(cDriver::STEP_SECONDS);
        // A full move ends at x = 2, so the limit of 1 separates moving from standing.
        EXPECT_EQ(driver->GetStepPosition().x > 1.0f, c.moves) << "flags " << c.flags;
        const VisVector_cl forward = unit->GetRotationMatrix().GetColumn(0);
        EXPECT_NEAR(forward.x, c.turns ? 1.0f : 0.0f, 1e-4f) << "flags " << c.flags;
    }
}

// The driver must notice that its unit was moved and restart from there. From 300 the move on
// frame 4 ends at 302 and shows 301, and frame 5 shows 302.
TEST_F(SimpleDriver, AUnitPutElsewhereFromOutsideWalksOnFromWhereItStands)
{
    cAiUnit* unit = nullptr;
    cFramedDriver* driver = Walker(VisVector_cl(0.0f, 0.0f, 0.0f), 20.0f, 4, false, &unit);
    ASSERT_NE(driver, nullptr);
    for (uint32_t frame = 0; frame < 4; ++frame)
    {
        driver->mFrame = frame;
        driver->Update(cDriver::STEP_SECONDS);
    }
    ASSERT_NEAR(unit->GetPosition().x, 4.0f, 1e-4f);
    // A script teleport moves the entity, not the driver.
    unit->Teleport(VisVector_cl(300.0f, 50.0f, 0.0f));
    for (uint32_t frame = 4; frame < 6; ++frame)
    {
        driver->mFrame = frame;
        driver->Update(cDriver::STEP_SECONDS);
        EXPECT_GT(unit->GetPosition().x, 300.0f - 1e-3f) << "frame " << frame << ": never back at the old place";
        // The far point lies at y = 0, so the new heading drops 50 over 4700; two units of walking
        // lower y by about 0.02, within the tolerance.
        EXPECT_NEAR(unit->GetPosition().y, 50.0f, 0.05f) << "heading for the far point again";
    }
    EXPECT_NEAR(unit->GetPosition().x, 302.0f, 1e-2f);
}
