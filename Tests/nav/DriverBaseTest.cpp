/*
 * Exercises the driver base class on a real unit: consuming route points, announcing changes,
 * saving and loading its record, finding the ground height and taking path and parameter messages.
 * A listening driver is put into the unit and records the parameter messages it is asked to
 * deliver. It starts with terrain following off and its change bits cleared, so a test sees the
 * changes it makes itself. The tests add points, start the route, place the unit and step Update,
 * then read the route, the speed and the recorded messages. Derived fixtures add a column of
 * ground and the message registration, while the height map is also tested alone.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "MyGameManager.h"
#include "ai/units/AiUnitsRegistration.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cDriverTerrainLists.h"
#include "mission/cMission.h"
#include "msggen/msGenDriverParamsChanged.h"
#include "msggen/msGenDriverPathChanged.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "render/cHeightMap.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace
{
// A plain driver that keeps what it would have sent.
class cListeningDriver : public cDriver
{
public:
    explicit cListeningDriver(cAiUnit& owner) : cDriver(owner) {}

    // Holds plain copies of the message fields, because the message is released as soon as they
    // are taken.
    struct cSent
    {
        uint16_t flags;
        bool followTerrain;
        float actMaxSpeed;
        int32_t target;
    };
    std::vector<cSent> mSent;

protected:
    void DeliverParams(cMsgDriverParamsChanged* msg, int32_t target) override
    {
        mSent.push_back({msg->mParamFlags, msg->mFollowTerrain, msg->mActMaxSpeed, target});
        // Released after the last read from it, since the record above no longer needs the
        // message.
        msg->Release();
    }
};

class DriverBase : public AiUnitFixture
{
protected:
    DriverBase() : AiUnitFixture("") {}

    // Makes a new unit on each call and points mUnit at it, so helpers such as MoveUnit act on the
    // latest one. Returns null when no unit could be made, which callers must assert before using
    // the driver.
    cListeningDriver* DriverAt(const VisVector_cl& position)
    {
        mUnit = MakeUnit("Enemy", position);
        if (!mUnit)
            return nullptr;
        auto driver = std::make_unique<cListeningDriver>(*mUnit);
        // The unit takes over the driver on the next line, so a plain pointer is kept for the
        // test. It is valid as long as the unit keeps this driver.
        cListeningDriver* raw = driver.get();
        mUnit->SetDriver(std::move(driver));
        raw->SetRunning(true);
        raw->SetCanFollowTerrain(false);
        raw->SetFollowTerrain(false);
        // Comes after the setters, whose changes would otherwise be announced at the first Update
        // and upset the message counts.
        raw->ClearChangeBits();
        return raw;
    }

    // A failed assertion in here leaves this helper alone, and the calling test carries on.
    static void AddPoint(cDriver& driver, const VisVector_cl& position, int16_t terrainMode = 0)
    {
        cRoutePoint point;
        point.mPosition = position;
        point.SetTerrainMode(terrainMode);
        ASSERT_TRUE(driver.GetRoute().AddPoint(point));
    }

    // The unit stands at `now`, having been at `before` one step ago.
    void MoveUnit(const VisVector_cl& before, const VisVector_cl& now)
    {
        mUnit->Teleport(now);
        // The history is rewritten after the teleport, so the last step reads as a move from
        // `before` to `now`. With 90 and 110 the unit has just covered 20 along x; with equal
        // values it has stood still.
        mUnit->ResetPositionHistory(before);
        mUnit->TrackPosition(now);
    }

    cAiUnit* mUnit = nullptr;
};
}

TEST_F(DriverBase, AFarGoalIsMeasuredAgainAfterTheCountdownAndANearOneAtOnce)
{
    cListeningDriver* driver = DriverAt(VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(driver, nullptr);
    // The countdown sums below are worked out with a reach of 2, so a different reach ends the
    // test here.
    ASSERT_FLOAT_EQ(driver->GetReachDistance(), 2.0f);
    AddPoint(*driver, VisVector_cl(500.0f, 0.0f, 0.0f));
    driver->StartRoute(true);

    // (500 - 2) / (15 / 2 + 100) = 4.6: measured now, then again four steps later.
    driver->Update(0.05f);
    // 498 / 107.5 is about 4.63, and the fraction is dropped.
    EXPECT_EQ(driver->GetReplanCountdown(), 4);
    // The unit now stands exactly on the goal, without a movement that could count as passing it.
    // The point can therefore stay in the route only because the distance is not measured while
    // the countdown runs.
    MoveUnit(VisVector_cl(500.0f, 0.0f, 0.0f), VisVector_cl(500.0f, 0.0f, 0.0f));
    for (int step = 2; step <= 4; ++step)
    {
        driver->Update(0.05f);
        EXPECT_EQ(driver->GetRoute().GetCount(), 1u) << "not measured at step " << step;
    }
    driver->Update(0.05f);
    EXPECT_TRUE(driver->GetRoute().IsEmpty()) << "measured at the fifth step";

    // Next to the goal the countdown is 0: every step measures.
    AddPoint(*driver, VisVector_cl(560.0f, 0.0f, 0.0f));
    driver->StartRoute(true);
    driver->Update(0.05f);
    // The unit is still at 500, so 58 / 107.5 is about 0.54 and is cut to 0. The point stays
    // because 60 is well beyond the reach of 2.
    EXPECT_EQ(driver->GetReplanCountdown(), 0);
    EXPECT_EQ(driver->GetRoute().GetCount(), 1u);
}

TEST_F(DriverBase, AGoalPassedWithinTheLastStepIsConsumedOneAheadIsNot)
{
    struct cCase
    {
        const char* name;
        // The unit's x one step ago and now; the first goal lies at 100.
        float before;
        float now;
        bool consumed;
    };
    // A goal goes either by being within the reach of 2 or by being crossed in the last step. From
    // 90 to 110 the unit ends 10 away but has crossed it; standing at 110 it is just as far away
    // and has crossed nothing; at 99 it is 1 away.
    const cCase cases[] = {
        {"passed between the steps", 90.0f, 110.0f, true},
        {"still ahead", 70.0f, 90.0f, false},
        {"standing beyond it, not moving", 110.0f, 110.0f, false},
        {"within reach", 99.0f, 99.0f, true},
    };
    for (const cCase& c : cases)
    {
        // A new unit and driver for each case, so no route or countdown is carried over.
        cListeningDriver* driver = DriverAt(VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(driver, nullptr);
        AddPoint(*driver, VisVector_cl(100.0f, 0.0f, 0.0f));
        AddPoint(*driver, VisVector_cl(200.0f, 0.0f, 0.0f));
        driver->StartRoute(true);
        MoveUnit(VisVector_cl(c.before, 0.0f, 0.0f), VisVector_cl(c.now, 0.0f, 0.0f));
        // One update is enough, because a newly started route is measured in its first step.
        driver->Update(0.05f);
        // The second point keeps the route from running empty, so a consumed goal shows as a count
        // of 1 and a goal that has moved on.
        EXPECT_EQ(driver->GetRoute().GetCount(), c.consumed ? 1u : 2u) << c.name;
        if (c.consumed)
        {
            EXPECT_FLOAT_EQ(driver->GetGoalPosition().x, 200.0f) << c.name << ": the next point is the goal";
        }
    }
}

TEST_F(DriverBase, AFirstPointOffTheGroundSendsOneChangeToTheOthersAndASpeedResetNone)
{
    cListeningDriver* driver = DriverAt(VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(driver, nullptr);
    driver->SetCanFollowTerrain(true);
    driver->SetFollowTerrain(true);
    // Turning following on was itself a change; it is cleared so that the first recorded message
    // comes from the route.
    driver->ClearChangeBits();
    AddPoint(*driver, VisVector_cl(300.0f, 0.0f, 50.0f), cRoutePoint::TERRAIN_MODE_OFF_GROUND);
    AddPoint(*driver, VisVector_cl(600.0f, 0.0f, 50.0f));
    driver->StartRoute(true);
    driver->Update(0.05f);
    // A second step without a new change, to show that the message is not repeated.
    driver->Update(0.05f);
    ASSERT_EQ(driver->mSent.size(), 1u) << "once, at the end of the step";
    EXPECT_EQ(driver->mSent[0].flags, cDriver::CHANGED_FOLLOW_TERRAIN);
    EXPECT_FALSE(driver->mSent[0].followTerrain);
    EXPECT_EQ(driver->mSent[0].target, cNetworkManager::TARGET_OTHERS);

    // Consuming the point turns following back on; a speed change goes too, a reset does not.
    driver->SetForceNextPoint(true);
    // The forced step consumes the first point although the unit is still at 0 and the point at
    // 300. The next point has terrain mode 0, so following comes back on and that is sent.
    driver->Update(0.05f);
    ASSERT_EQ(driver->mSent.size(), 2u);
    EXPECT_EQ(driver->mSent[1].flags, cDriver::CHANGED_FOLLOW_TERRAIN);
    EXPECT_TRUE(driver->mSent[1].followTerrain);
    driver->SetMaxSpeed(30.0f);
    // The reset comes before the update that would have announced the 30. It also puts the limit
    // back to the base speed, which is why the last expectation is the base times 0.5 and not 30
    // times 0.5.
    driver->ResetSpeed();
    driver->Update(0.05f);
    EXPECT_EQ(driver->mSent.size(), 2u) << "a speed reset is never sent";
    driver->SetSpeedMultiplier(0.5f);
    driver->Update(0.05f);
    ASSERT_EQ(driver->mSent.size(), 3u);
    EXPECT_EQ(driver->mSent[2].flags, cDriver::CHANGED_ACT_MAX_SPEED);
    EXPECT_FLOAT_EQ(driver->mSent[2].actMaxSpeed, driver->GetBaseMaxSpeed() * 0.5f);
}

TEST_F(DriverBase, TheRecordMatchesItsBytesAndCorrectsASpeedThatDoesNotAddUp)
{
    cListeningDriver* driver = DriverAt(VisVector_cl(10.0f, 20.0f, 30.0f));
    ASSERT_NE(driver, nullptr);
    driver->SetMaxSpeed(20.0f);
    driver->SetSpeedMultiplier(0.5f);
    driver->ClearChangeBits();
    driver->Stop(false);

    // The driver's last position is compared with where physics has the unit, not with the
    // coordinates the unit was asked for.
    const VisVector_cl standing = mUnit->GetPhysicsPosition();
    EXPECT_FLOAT_EQ(driver->GetLastPosition().x, standing.x) << "the reset takes the unit's place";
    EXPECT_FLOAT_EQ(driver->GetLastPosition().z, standing.z);
    VArchive saved;
    driver->Serialize(saved);
    VArchive expected;
    // The order of the record: maximum speed 20, limit in force 20 x 0.5 = 10, multiplier 0.5,
    // whether terrain may be followed, the last position, a second vector and a closing flag.
    // Since the bytes are compared one for one, a changed type or order shows up here before it
    // makes saved records unreadable.
    expected << 20.0f << 10.0f << 0.5f << false << driver->GetLastPosition() << VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f)
             << true;
    // The sizes are settled first, so the byte comparison cannot run past the shorter buffer.
    ASSERT_EQ(saved.GetSize(), expected.GetSize());
    EXPECT_EQ(std::memcmp(saved.GetData(), expected.GetData(), saved.GetSize()), 0);

    // A stored limit of 99 for 40 x 0.25: corrected to 10 and sent at the next update.
    VArchive odd;
    odd << 40.0f << 99.0f << 0.25f << true << VisVector_cl(1.0f, 2.0f, 3.0f) << VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f)
        << true;
    cListeningDriver* loaded = DriverAt(VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(loaded, nullptr);
    VArchive in(odd.GetData(), odd.GetSize());
    // The same call writes or reads depending on the archive: one made from existing bytes is
    // read.
    loaded->Serialize(in);
    EXPECT_FALSE(in.HasError());
    // The maximum speed and the multiplier are taken from the record and the limit is worked out
    // from them again, so the stored 99 does not survive.
    EXPECT_FLOAT_EQ(loaded->GetActMaxSpeed(), 10.0f);
    EXPECT_TRUE(loaded->GetCanFollowTerrain());
    EXPECT_FLOAT_EQ(loaded->GetLastPosition().y, 2.0f);
    loaded->Update(0.05f);
    // The correction counts as a change of the driver's own, so the other peers are told about it.
    ASSERT_EQ(loaded->mSent.size(), 1u);
    EXPECT_EQ(loaded->mSent[0].flags, cDriver::CHANGED_ACT_MAX_SPEED);

    // Cut short: nothing changes.
    VArchive cut(odd.GetData(), odd.GetSize() - 3);
    cListeningDriver* untouched = DriverAt(VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(untouched, nullptr);
    // The three missing bytes are at the end, and the speeds at the front of the record are still
    // complete. They must be held back until the whole record has been read, or a cut record would
    // be half applied.
    const float before = untouched->GetActMaxSpeed();
    untouched->Serialize(cut);
    EXPECT_FLOAT_EQ(untouched->GetActMaxSpeed(), before);
}

namespace
{
// One column of ground at (0, 0): a height map at 0, water at 5 when asked, slabs 28-30 and
// 58-60 standing in as terrain meshes.
class GroundColumn : public DriverBase
{
protected:
    void SetUp() override
    {
        DriverBase::SetUp();
        // A fatal failure in the base SetUp returns from that function and not from this one, so
        // it has to be asked for before building on the base.
        if (HasFatalFailure())
            return;
        // Two by two cells need three by three samples, hence nine. With cells of 100 starting at
        // -100, the point (0, 0) lies on the middle sample.
        ASSERT_TRUE(mHeightMap.SetGrid(2, 2, 100.0f, 100.0f, -100.0f, -100.0f, 0.0f,
                                       std::vector<uint16_t>(9, 0)));
        // The map is static and may still hold entries from before, so it is emptied first.
        sActors.clear();
        AddSlab(1, 30.0f);
        AddSlab(2, 60.0f);
        // Stands in for the lookup from a mesh key to its actor. The lambda captures nothing and
        // therefore reads the static map; an unknown key gives null.
        cDriver::sTerrainMeshActor = [](uint32_t key) -> vPhysXActor* {
            const auto found = sActors.find(key);
            return found == sActors.end() ? nullptr : found->second;
        };
    }

    void TearDown() override
    {
        // The hook and the map are static, while the actors come from this fixture's scene. Both
        // are cleared so that no later test can reach an actor whose scene is gone.
        cDriver::sTerrainMeshActor = nullptr;
        sActors.clear();
        // The mission is reached through the global manager, so the height is put back while the
        // base fixture is still up.
        if (cMission* mission = MyGameManager::GlobalManager().GetMission())
            mission->mWaterHeight = mWaterBefore;
        DriverBase::TearDown();
    }

    // A static slab whose top lies at the height.
    void AddSlab(uint32_t key, float top)
    {
        vPhysXActorDesc desc;
        desc.mType = vPhysXActorType::Static;
        vPhysXShapeDesc shape;
        // These are half sizes: the slab is 100 by 100 and 4 thick. For a top of 30 the centre
        // goes to 28, and the slab reaches from 26 to 30.
        shape.mHalfExtents = VisVector_cl(50.0f, 50.0f, 2.0f);
        desc.mShapes.push_back(shape);
        desc.mPosition = VisVector_cl(0.0f, 0.0f, top - 2.0f);
        vPhysXActor* actor = mScene.CreateActor(desc);
        ASSERT_NE(actor, nullptr);
        sActors[key] = actor;
    }

    // Returns false without a mission, and the water cases are then skipped. Call it once in a
    // test: a second call would store the first call's height as the one to restore.
    bool SetWater(float height)
    {
        cMission* mission = MyGameManager::GlobalManager().GetMission();
        if (!mission)
            return false;
        mWaterBefore = mission->mWaterHeight;
        mission->mWaterHeight = height;
        return true;
    }

    // Mesh key to actor. The pointers do not own the actors, which the scene creates.
    static inline std::map<uint32_t, vPhysXActor*> sActors;
    vPhysXScene mScene;
    cHeightMap mHeightMap;
    float mWaterBefore = 0.0f;
};
}

TEST_F(GroundColumn, GroundHeightTakesTheHighestSurfaceWithinReachAndFallsBackSoftly)
{
    cListeningDriver* driver = DriverAt(VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(driver, nullptr);
    const bool water = SetWater(5.0f);

    struct cCase
    {
        const char* name;
        float z;
        bool heightMap;
        bool includeWater;
        bool meshes;
        bool lookAhead;
        float expected;
        // True asks for the check that the driver stands on a terrain object; false leaves that
        // unchecked.
        bool onObject;
    };
    // The depth passed below is 150, so a fallback from 50 ends at -100 and one from 300 at 150.
    // From 15 the top at 60 is 45 above, beyond the 40 that count, so 30 wins; from 50 it is 10
    // above and is taken. From -200 the first surface met going up is the underside of the lower
    // slab, at 26.
    const cCase cases[] = {
        {"terrain only: the height map", 50.0f, true, false, false, false, 0.0f, false},
        {"water above the height map", 50.0f, true, true, false, false, 5.0f, false},
        {"mesh top 30 under the point, 60 out of reach", 15.0f, true, true, true, false, 30.0f, true},
        {"mesh top 60 within 40 above", 50.0f, true, false, true, true, 60.0f, true},
        {"the higher of two tops below", 110.0f, true, false, true, false, 60.0f, true},
        {"nothing found, no look-ahead: keeps its height", 50.0f, false, false, false, false, 50.0f, false},
        {"nothing found, look-ahead: sinks by the depth", 50.0f, false, false, false, true, -100.0f, false},
        {"far above the meshes: sinks at most the depth", 300.0f, true, false, true, false, 150.0f, false},
        {"far under the meshes: the surface above", -200.0f, false, false, true, false, 26.0f, false},
    };
    for (const cCase& c : cases)
    {
        if (c.includeWater && !water)
            continue;
        // A new driver for each case, so the meshes of an earlier case cannot take part.
        cListeningDriver* column = DriverAt(VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(column, nullptr);
        if (c.meshes)
        {
            column->AddTerrainMesh(1, 0);
            column->AddTerrainMesh(2, 0);
        }
        // A null height map leaves the terrain out of the search altogether.
        const float height = column->GetGroundHeight(VisVector_cl(0.0f, 0.0f, c.z), c.heightMap ? &mHeightMap : nullptr,
                                                     c.includeWater, 150.0f, c.lookAhead);
        EXPECT_NEAR(height, c.expected, 0.05f) << c.name;
        if (c.onObject)
        {
            EXPECT_TRUE(column->IsOnTerrainObject()) << c.name;
        }
    }
}

TEST(HeightMapHeight, BilinearInsideClampedOrDefaultOutside)
{
    cHeightMap map;
    // Samples (ix, iy) at ix * 3 + iy: 0, 8, 16 along y at x 0; 80, 88, 96 at x 1; 160.. at x 2 (x 1/8).
    std::vector<uint16_t> samples;
    // The x index runs in the outer loop, so samples with the same x lie next to each other.
    // Sample (1, 2) is at 1 * 3 + 2 = 5 and holds 96, which is 96 / 8 = 12 above the base height
    // of 100.
    for (int ix = 0; ix <= 2; ++ix)
        for (int iy = 0; iy <= 2; ++iy)
            samples.push_back(static_cast<uint16_t>(ix * 80 + iy * 8));
    ASSERT_TRUE(map.SetGrid(2, 2, 10.0f, 10.0f, 0.0f, 0.0f, 100.0f, samples));
    struct cCase
    {
        float x, y;
        bool clamp;
        float expected;
    };
    // One cell along x adds 10 and one along y adds 1, so the middle of the first cell gives 100 +
    // 5 + 0.5 = 105.5 and the far corner 100 + 20 + 2 = 122. At x 19.99 and y 5 the unclamped
    // height is 100 + 19.99 + 0.5 = 120.49.
    const cCase cases[] = {
        {0.0f, 0.0f, true, 100.0f},       {10.0f, 0.0f, true, 110.0f},     {5.0f, 5.0f, true, 105.5f},
        {20.0f, 20.0f, true, 122.0f},     {-50.0f, 0.0f, true, 100.0f},    {50.0f, 50.0f, true, 122.0f},
        {-50.0f, 0.0f, false, -350000.0f}, {std::nanf(""), 0.0f, true, -350000.0f},
        // The far edge is off the grid unclamped and the last column clamped; half a cell
        // before the origin is the first column clamped.
        {20.0f, 5.0f, false, -350000.0f}, {20.0f, 5.0f, true, 120.5f},     {19.99f, 5.0f, false, 120.49f},
        {-5.0f, 5.0f, false, -350000.0f}, {-5.0f, 5.0f, true, 100.5f},
    };
    for (const cCase& c : cases)
        EXPECT_NEAR(map.GetHeight(c.x, c.y, cHeightMap::NO_HEIGHT, c.clamp), c.expected, 1e-3f) << c.x << " " << c.y;
    // The result is the larger of ground and default: 100 against 104 gives 104, while 122 stays
    // as it is.
    EXPECT_FLOAT_EQ(map.GetHeight(0.0f, 0.0f, 104.0f, true), 104.0f) << "the default is a floor";
    EXPECT_FLOAT_EQ(map.GetHeight(20.0f, 20.0f, 104.0f, true), 122.0f);

    // Inside: the cell number truncated toward zero lies in 0..width.
    const struct
    {
        // With cells of 10, -9.99 becomes -0.999 and is cut to cell 0, while -10 becomes cell -1.
        // At the other end 29.99 is cell 2, still allowed, and 30 is cell 3. So IsInside accepts x
        // = -5, for which an unclamped GetHeight has no height.
        float x, y;
        bool inside;
    } points[] = {{-5.0f, 0.0f, true},  {-9.99f, 19.0f, true}, {-10.0f, 0.0f, false}, {20.0f, 20.0f, true},
                  {29.99f, 5.0f, true}, {30.0f, 5.0f, false},  {5.0f, 30.0f, false},  {std::nanf(""), 0.0f, false}};
    for (const auto& p : points)
        EXPECT_EQ(map.IsInside(p.x, p.y), p.inside) << p.x << " " << p.y;
    EXPECT_FALSE(cHeightMap().IsInside(0.0f, 0.0f)) << "no samples";
    EXPECT_FALSE(map.SetGrid(2, 2, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, samples)) << "cells of no size";
    // Three by two cells would need 4 * 3 = 12 samples, and nine are given.
    EXPECT_FALSE(map.SetGrid(3, 2, 10.0f, 10.0f, 0.0f, 0.0f, 0.0f, samples)) << "too few samples";
    EXPECT_FLOAT_EQ(cHeightMap().GetHeight(0.0f, 0.0f), cHeightMap::NO_HEIGHT) << "no samples";
}

namespace
{
class DriverMessages : public DriverBase
{
protected:
    void SetUp() override
    {
        DriverBase::SetUp();
        if (HasFatalFailure())
            return;
        // The tests below call the handlers of the message types directly, so registration comes
        // before them.
        AiUnits_Register();
    }

    // A message as peer `sender` sent it for a unit whose id peer `owner` owns.
    template <class tMsg>
    static void From(tMsg& msg, uint32_t sender, uint32_t owner)
    {
        // Marked as coming from elsewhere, so that the sender and the owner in the id decide
        // whether the handler accepts it.
        msg.mIsLocal = false;
        msg.mSenderPeer = sender;
        // The owner sits above the low 14 bits and the number 5 below them: owner 0 gives 5, owner
        // 1 would give 16384 + 5 = 16389.
        msg.mNetId = (owner << 14) | 5u;
    }
};
}

TEST_F(DriverMessages, APathFromTheOwnerReplacesTheRouteAndTeleportsOnlyAFarUnit)
{
    struct cCase
    {
        const char* name;
        float senderX;
        uint32_t sender;
        float expectedX;
        // Points in the route afterwards; 0 means that the message was not taken.
        uint32_t points;
    };
    // The unit stands at 0, so 49 and 51 lie on either side of the distance at which it is moved.
    // The last case would move the unit as well, but peer 1 does not own the id, so both position
    // and route stay as they were.
    const cCase cases[] = {
        {"49 away: stays", 49.0f, 0, 0.0f, 2},
        {"51 away: put there", 51.0f, 0, 51.0f, 2},
        {"from a foreign peer: dropped", 51.0f, 1, 0.0f, 0},
    };
    for (const cCase& c : cases)
    {
        cListeningDriver* driver = DriverAt(VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(driver, nullptr);
        cMsgDriverPathChanged* msg = CreateMsgDriverPathChanged();
        ASSERT_NE(msg, nullptr);
        From(*msg, c.sender, 0);
        msg->mUnitPosition = VisVector_cl(c.senderX, 0.0f, 0.0f);
        cMsgRoutePoint first;
        first.mPosition = VisVector_cl(100.0f, 0.0f, 0.0f);
        // Comes back as the terrain mode of the first route point, checked below.
        first.mFirstWord = 1;
        cMsgRoutePoint second;
        second.mPosition = VisVector_cl(200.0f, 50.0f, 0.0f);
        // The facing is sent together with its flag; the other bits of the word are filled too, to
        // show that they do not disturb it.
        second.mFlags = cMsgRoutePoint::HAS_FACING | 2;
        second.mFacing = VisVector_cl(0.0f, 1.0f, 0.0f);
        ASSERT_TRUE(msg->AddPathPoint(first));
        ASSERT_TRUE(msg->AddPathPoint(second));
        cMsgDriverPathChanged::sHandler(*msg, mUnit);
        msg->Release();
        // No update has run yet, so the position, the route and the goal are the handler's own
        // work.
        EXPECT_FLOAT_EQ(mUnit->GetPhysicsPosition().x, c.expectedX) << c.name;
        ASSERT_EQ(driver->GetRoute().GetCount(), c.points) << c.name;
        if (c.points == 0)
            continue;
        EXPECT_EQ(driver->GetRoute().GetPoint(0)->GetTerrainMode(), 1) << c.name;
        EXPECT_FLOAT_EQ(driver->GetRoute().GetPoint(1)->mFacing.y, 1.0f) << c.name;
        EXPECT_FLOAT_EQ(driver->GetGoalPosition().x, 100.0f) << c.name;
    }
}

TEST_F(DriverMessages, ParamsFromTheOwnerAreStoredAndNotSentOnBadOnesDropped)
{
    struct cCase
    {
        const char* name;
        // Says which of the two values count: 1 the follow flag, 2 the speed, 3 both. The message
        // carries both in each case, so an unflagged value must be ignored.
        uint16_t flags;
        float speed;
        uint32_t sender;
        bool expectedFollow;
        float expectedSpeed;
        // Whether the drop counter goes up. It does for a flagged speed that is negative or no
        // number; a message from a foreign peer is ignored without being counted.
        bool dropped;
    };
    const cCase cases[] = {
        {"follow flag", 1, 77.0f, 0, true, 15.0f, false},
        {"speed", 2, 77.0f, 0, false, 77.0f, false},
        {"nothing flagged", 0, 77.0f, 0, false, 15.0f, false},
        {"foreign peer", 3, 77.0f, 1, false, 15.0f, false},
        {"negative speed", 2, -1.0f, 0, false, 15.0f, true},
        {"speed no number", 2, std::nanf(""), 0, false, 15.0f, true},
    };
    for (const cCase& c : cases)
    {
        cListeningDriver* driver = DriverAt(VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(driver, nullptr);
        driver->SetMaxSpeed(15.0f);
        driver->ClearChangeBits();
        // The counter keeps running across cases, so the difference is compared and not the total.
        const uint32_t droppedBefore = AiUnits_DroppedDriverMessages();
        cMsgDriverParamsChanged* msg = CreateMsgDriverParamsChanged();
        ASSERT_NE(msg, nullptr);
        From(*msg, c.sender, 0);
        msg->mParamFlags = c.flags;
        msg->mFollowTerrain = true;
        msg->mActMaxSpeed = c.speed;
        cMsgDriverParamsChanged::sHandler(*msg, mUnit);
        msg->Release();
        EXPECT_EQ(driver->GetFollowTerrain(), c.expectedFollow) << c.name;
        EXPECT_FLOAT_EQ(driver->GetActMaxSpeed(), c.expectedSpeed) << c.name;
        EXPECT_EQ(AiUnits_DroppedDriverMessages() - droppedBefore, c.dropped ? 1u : 0u) << c.name;
        // Changes go out at the end of a step, so one step has to run before the silence means
        // anything. If stored values raised change bits, the peers would send them back and forth.
        driver->Update(0.05f);
        EXPECT_TRUE(driver->mSent.empty()) << c.name << ": a peer's values are not sent on";
    }
}

TEST_F(DriverMessages, TerrainObjectOperationsFillAndEmptyTheListsTheHeightSearchUses)
{
    cListeningDriver* driver = DriverAt(VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(driver, nullptr);
    cAiUnit* bridge = MakeUnit("Neutral", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(bridge, nullptr);
    // Adding the same entity twice makes two entries, so the list does not look for duplicates.
    driver->AddTerrainObject(bridge, 1);
    driver->AddTerrainObject(bridge, 1);
    ASSERT_NE(driver->GetTerrainObjects(), nullptr);
    EXPECT_EQ(driver->GetTerrainObjects()->mCount, 2u);
    EXPECT_EQ(driver->GetTerrainFlags(), 1) << "kept terrain: the height map still counts";
    // One call takes out both entries, however often the entity was added.
    driver->RemoveTerrainObject(bridge);
    EXPECT_EQ(driver->GetTerrainObjects()->mCount, 0u) << "every entry of the entity";
    // A null entity must be accepted, here with the list already empty.
    driver->RemoveTerrainObject(nullptr);
    driver->SetMaxSpeed(33.0f);
    EXPECT_FLOAT_EQ(driver->GetActMaxSpeed(), 33.0f);
}
