/*
 * Exercises operations that units share on a single-player host: terrain lists, teleports, pose
 * tracking, timed invulnerability, traffic damage and the vehicle-entry messages. Units come from
 * Live, which also registers them with the network entity table so that a message can find them by
 * id. Damage tests send first and then call Deliver, which runs the step in which the message
 * takes effect; the entry tests fill in a message with Address and execute it directly. The entry
 * handlers are static and shared by the whole process, so the fixture saves them before the base
 * set-up and restores them after the base tear-down.
 */
#include "ai/units/UnitLifeFixture.h"

#include "ai/units/AiUnitsRegistration.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cDriverTerrainLists.h"
#include "ai/units/cRespawn.h"
#include "ai/nav/cTrafficComponent.h"
#include "states/cGameState.h"
#include "entities/BaseEntityLists.h"
#include "entities/PendingDestruction.h"
#include "entities/cBoneAttachEntityComponent.h"
#include "entities/cComponentManagerBase.h"
#include "entities/cComponentManagerBase2.h"
#include "entities/tComponentManagerTable.h"
#include "msggen/msGenEnterVehicleEnteringVehicle.h"
#include "msggen/msGenEnterVehicleStartVehicle.h"
#include "msggen/msGenLeaveVehicleStartVehicle.h"
#include "msggen/msGenSetHP.h"
#include "msggen/msGenKill.h"
#include "net/cMsgStream.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Units of a single-player host: messages sent in one step execute in the next; the
// vehicle-entry handlers are the game's own.
class UnitSharedOps : public UnitLifeFixture
{
protected:
    UnitSharedOps() : UnitLifeFixture("") {}

    void SetUp() override
    {
        // Copied before the base SetUp runs, so that a handler installed during set-up cannot end
        // up in the saved copy.
        mVehicleHandlers = {cMsgEnterVehicleStartVehicle::sHandler, cMsgEnterVehicleEnteringVehicle::sHandler,
                            cMsgLeaveVehicleStartVehicle::sHandler};
        UnitLifeFixture::SetUp();
    }

    void TearDown() override
    {
        // The base goes first; restoring the handlers before it would let a change made during
        // tear-down outlast the test.
        UnitLifeFixture::TearDown();
        cMsgEnterVehicleStartVehicle::sHandler = mVehicleHandlers.enterStart;
        cMsgEnterVehicleEnteringVehicle::sHandler = mVehicleHandlers.entering;
        cMsgLeaveVehicleStartVehicle::sHandler = mVehicleHandlers.leaveStart;
    }

    // Makes a unit and gives it a network id, which must not be 0 because Address copies it into
    // message headers. A failed MakeUnit comes back as null without stopping the test, so callers
    // assert the pointer before they use it.
    cAiUnit* Live(const char* team = "Enemy", const VisVector_cl& position = VisVector_cl(0.0f, 0.0f, 0.0f))
    {
        cAiUnit* unit = MakeUnit(team, position);
        if (unit)
        {
            EXPECT_NE(Net().GetEntityTable()->Register(unit), 0u);
        }
        return unit;
    }

    // The field types are taken from the handlers with decltype, so the copies follow a change of
    // signature. The order of the fields must match the brace list in SetUp.
    struct cVehicleHandlers
    {
        decltype(cMsgEnterVehicleStartVehicle::sHandler) enterStart;
        decltype(cMsgEnterVehicleEnteringVehicle::sHandler) entering;
        decltype(cMsgLeaveVehicleStartVehicle::sHandler) leaveStart;
    } mVehicleHandlers{};
};

// A message as it arrives: the unit's id in the header, from the given peer.
template <class tMsg>
void Address(tMsg& msg, const cAiUnit& unit, uint32_t senderPeer)
{
    msg.mNetId = unit.GetNetId();
    msg.mSenderPeer = senderPeer;
    // Not local, so Execute has to judge the message by its sender. A case that wants a local
    // message sets the flag again after this call.
    msg.mIsLocal = false;
}

constexpr uint32_t HOST_PEER = 0;   // owns every id this host hands out
// Stands for a peer that does not own the units made here; its entry messages count only when they
// are marked local.
constexpr uint32_t OTHER_PEER = 1;
}

TEST_F(UnitSharedOps, TerrainMeshesAddAndAndTheirFlagsAndRemoveEveryMatch)
{
    cAiUnit* unit = Live();
    ASSERT_NE(unit, nullptr);
    cDriver driver(*unit);
    EXPECT_EQ(driver.GetTerrainMeshes(), nullptr) << "made on first use";
    driver.AddTerrainMesh(0, 0);
    EXPECT_EQ(driver.GetTerrainMeshes(), nullptr) << "key 0 stores nothing";
    EXPECT_EQ(driver.GetTerrainFlags(), 0) << "but its flag still counts";

    // A second driver is needed for the flag checks: the first already holds 0, and an AND with 0
    // stays 0 whatever is added.
    cDriver meshes(*unit);
    // The list becomes 7, 9, 9, 4. With the two nines side by side, a removal that shifts the tail
    // down and then moves on would skip the second one.
    for (uint32_t key : {7u, 9u, 9u, 4u})
        meshes.AddTerrainMesh(key, 1);
    meshes.RemoveTerrainMesh(9);
    // A reference to the driver's own list, so the removals and additions below show through it.
    const cTerrainMeshList& list = *meshes.GetTerrainMeshes();
    ASSERT_EQ(list.mCount, 2u) << "both adjacent entries of the key go in one call";
    EXPECT_EQ(list.mEntries[0].mKey, 7u);
    EXPECT_EQ(list.mEntries[1].mKey, 4u);
    // The freed slot goes back to key 0 and flag 1, the value that leaves an AND unchanged.
    EXPECT_EQ(list.mEntries[2].mKey, 0u);
    EXPECT_EQ(list.mEntries[2].mFlag, 1);
    EXPECT_EQ(meshes.GetTerrainFlags(), 1);
    // Key 0 is what a freed slot holds, so asking to remove it must not match such a slot and
    // lower the count.
    meshes.RemoveTerrainMesh(0);
    EXPECT_EQ(list.mCount, 2u);

    // Offers 100 more keys to the 2 already held; the count has to stop at the capacity instead of
    // running past the entries.
    for (uint32_t key = 100; key < 200; ++key)
        meshes.AddTerrainMesh(key, 1);
    EXPECT_EQ(list.mCount, cTerrainMeshList::CAPACITY) << "a full list refuses the rest";
}

TEST_F(UnitSharedOps, TerrainObjectsAreHeldByHandleAndRemovedByTheLastEntryMoving)
{
    cAiUnit* unit = Live();
    cAiUnit* bridge = Live("Civil", VisVector_cl(100.0f, 0.0f, 0.0f));
    cAiUnit* ramp = Live("Civil", VisVector_cl(200.0f, 0.0f, 0.0f));
    ASSERT_TRUE(unit && bridge && ramp);
    cDriver driver(*unit);
    // A null object is turned away before the list is even made.
    driver.AddTerrainObject(nullptr, 1);
    EXPECT_EQ(driver.GetTerrainObjects(), nullptr);
    driver.AddTerrainObject(bridge, 1);
    driver.AddTerrainObject(ramp, 0);
    driver.AddTerrainObject(bridge, 1);
    // The flags added are 1, 0 and 1, and their AND is 0.
    EXPECT_EQ(driver.GetTerrainFlags(), 0);
    const cTerrainObjectList& list = *driver.GetTerrainObjects();
    ASSERT_EQ(list.mCount, 3u);

    // Removing the last used entry only resets it.
    cTerrainObjectList copy = list;
    // Works on a copy, so the driver keeps its three entries for the removal by entity further
    // down.
    HandleList64_RemoveAt(copy, 2);
    EXPECT_EQ(copy.mCount, 2u);
    EXPECT_TRUE(copy.mEntries[2].mEntity.IsEmpty());
    EXPECT_EQ(copy.mEntries[2].mFlag, 1);
    EXPECT_EQ(copy.mEntries[1].mEntity.Get(), ramp);
    // Index 5 lies beyond the two used entries and must change nothing.
    HandleList64_RemoveAt(copy, 5);
    EXPECT_EQ(copy.mCount, 2u);

    // The list is bridge, ramp, bridge. Moving the last entry into slot 0 puts another bridge
    // there, so a removal has to look at a refilled slot again or work from the end. Only the ramp
    // remains, with its own flag 0.
    driver.RemoveTerrainObject(bridge);
    ASSERT_EQ(list.mCount, 1u) << "every entry of the entity goes";
    EXPECT_EQ(list.mEntries[0].mEntity.Get(), ramp);
    EXPECT_EQ(list.mEntries[0].mFlag, 0);

    // Repeats of one object are accepted as separate entries: 70 more on top of the ramp fill the
    // list to its capacity.
    for (int i = 0; i < 70; ++i)
        driver.AddTerrainObject(bridge, 1);
    EXPECT_EQ(list.mCount, cTerrainObjectList::CAPACITY);
}

TEST_F(UnitSharedOps, TeleportPutsTheDriverAtRestThere)
{
    cAiUnit* unit = Live();
    ASSERT_NE(unit, nullptr);
    cDriver driver(*unit);
    const VisVector_cl place(30.0f, -40.0f, 5.0f, 1.0f);
    driver.Teleport(place);
    // Both points must move together; a last position left behind would make the jump look like
    // movement.
    for (const VisVector_cl* point : {&driver.GetCurrentPoint(), &driver.GetLastPosition()})
    {
        EXPECT_FLOAT_EQ(point->x, 30.0f);
        EXPECT_FLOAT_EQ(point->y, -40.0f);
        EXPECT_FLOAT_EQ(point->z, 5.0f);
    }
    EXPECT_FLOAT_EQ(driver.GetMotionVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(driver.GetMotionVelocity().y, 0.0f);
}

TEST_F(UnitSharedOps, InterpolatedPositionAndOrientationFollowTheTrackedPose)
{
    cAiUnit* unit = Live();
    ASSERT_NE(unit, nullptr);
    // The reset puts the history at the origin, so the tracked position below is the only movement
    // to blend.
    unit->ResetPositionHistory(VisVector_cl(0.0f, 0.0f, 0.0f));
    unit->TrackPosition(VisVector_cl(10.0f, 20.0f, -4.0f));
    MyGameManager& game = MyGameManager::GlobalManager();
    // A quarter of the way from the origin to (10, 20, -4) is (2.5, 5, -1), since 0.25 x 10 = 2.5,
    // 0.25 x 20 = 5 and 0.25 x -4 = -1.
    game.RenderFrameTick(0.25f);
    const VisVector_cl between = unit->GetInterpolatedPosition();
    // The fraction belongs to the global game manager, so it is set to 0 again before it can
    // affect anything else.
    game.RenderFrameTick(0.0f);
    EXPECT_FLOAT_EQ(between.x, 2.5f);
    EXPECT_FLOAT_EQ(between.y, 5.0f);
    EXPECT_FLOAT_EQ(between.z, -1.0f);
    EXPECT_FLOAT_EQ(between.w, 1.0f);

    VisMatrix3x3_cl quarterTurn;
    quarterTurn.SetEuler(90.0f, 0.0f, 0.0f);
    unit->ResetRotationHistory(quarterTurn);
    // Both sides turn the same x axis, so the comparison holds whichever way a positive angle
    // turns.
    const VisVector_cl forward = unit->GetOrientationMatrix() * VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f);
    const VisVector_cl expected = quarterTurn * VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(forward.x, expected.x, 1e-5f);
    EXPECT_NEAR(forward.y, expected.y, 1e-5f);
    EXPECT_EQ(unit->GetRespawnRecord(), nullptr);
}

TEST_F(UnitSharedOps, TimedInvulnerabilityRunsOutAfterItsSteps)
{
    cAiUnit* unit = Live();
    ASSERT_NE(unit, nullptr);
    unit->SetInvulnerableFor(5.0f);
    EXPECT_TRUE(unit->IsInvulnerable());
    EXPECT_TRUE(FlirColorEntities_Contains(unit->GetHandle()));
    // Setting the time again restarts it. Were the two calls added up, the count below would come
    // to 200 steps instead of 100.
    unit->SetInvulnerableFor(5.0f);
    int steps = 0;
    // The limit of 200 keeps a timer that does not end from hanging the test.
    while (unit->IsInvulnerable() && steps < 200)
    {
        TimedInvulnerability_Step(COMPONENT_STEP_SECONDS);
        ++steps;
    }
    EXPECT_EQ(steps, 100) << "5 s of 0.05 s steps";
    EXPECT_FALSE(FlirColorEntities_Contains(unit->GetHandle()));

    // The thermal view's colour keeps an entity listed after its time is over; a broken
    // time gives none.
    unit->SetFlirColorKind(2);
    unit->SetInvulnerableFor(std::numeric_limits<float>::quiet_NaN());
    TimedInvulnerability_Step(COMPONENT_STEP_SECONDS);
    EXPECT_TRUE(unit->IsInvulnerable()) << "no timer runs: the flag stays until set otherwise";
    // A valid time of one step replaces the endless state, and the flag ends with that step. The
    // entity stays listed all the same, because its colour kind is still 2.
    unit->SetInvulnerableFor(0.05f);
    TimedInvulnerability_Step(COMPONENT_STEP_SECONDS);
    EXPECT_FALSE(unit->IsInvulnerable());
    EXPECT_TRUE(FlirColorEntities_Contains(unit->GetHandle()));
}

TEST_F(UnitSharedOps, ATrafficVehicleDrivesOffOnItsFirstHitAndLosesAQuarterOnEachLaterOne)
{
    cAiUnit* car = Live("Civil", VisVector_cl(1000.0f, 500.0f, 0.0f));
    ASSERT_NE(car, nullptr);
    car->SetDriver(std::make_unique<cDriver>(*car));
    ASSERT_NE(car->AddTrafficComponent(), nullptr);
    EXPECT_EQ(car->AddTrafficComponent(), car->GetTrafficComponent()) << "one record";
    car->SetOriginalHP(400.0f);
    Deliver();
    // Read after Deliver, once the new hit points are in, because the later losses are measured
    // against the maximum and not against the 400 set here.
    const float full = car->GetMaxHP();
    ASSERT_FLOAT_EQ(car->GetHP(), 400.0f);

    car->ApplyDamage(4.0f, 1.0f, true, 0.0f);
    Deliver();
    EXPECT_TRUE(car->GetTrafficComponent()->IsFleeing());
    const cDriver& driver = *car->GetDriver();
    ASSERT_EQ(driver.GetRoute().GetCount(), static_cast<uint32_t>(cTrafficComponent::RUN_POINTS));
    EXPECT_TRUE(driver.IsRouteInProgress());
    for (int i = 0; i < cTrafficComponent::RUN_POINTS; ++i)
    {
        // Unturned, forward is +x: 150 ahead, then 100 further each point; the side swerve
        // stays within 150 x (i + 1).
        const VisVector_cl& point = driver.GetRoute().GetPoint(static_cast<uint32_t>(i))->mPosition;
        // Point 0 lies at x = 1150 and point 1 at x = 1250, while the allowed distance from y =
        // 500 grows from 150 to 300. The small margin takes up float rounding.
        EXPECT_NEAR(point.x, 1000.0f + 150.0f + 100.0f * static_cast<float>(i), 1e-2f) << i;
        EXPECT_LE(std::fabs(point.y - 500.0f), 150.0f * static_cast<float>(i + 1) + 1e-2f) << i;
    }
    EXPECT_TRUE(car->IsCollisionDamageOn());
    EXPECT_FLOAT_EQ(car->GetCollisionDamageFactor(), 1.0f);
    EXPECT_FLOAT_EQ(car->GetCollisionSizeMargin(), 2.0f);
    EXPECT_TRUE(car->GetCollisionSparesVehicles());
    const float afterFirst = car->GetHP();
    EXPECT_FLOAT_EQ(afterFirst, full - 4.0f) << "the first hit only hurts as hits do";

    // Each later hit hurts as hits do and takes the quarter besides, both in the one step.
    car->ApplyDamage(4.0f, 1.0f, true, 0.0f);
    Deliver();
    // For a maximum of 400, a later hit would cost 4 + 100 = 104.
    EXPECT_NEAR(car->GetHP(), afterFirst - 4.0f - 0.25f * full, 1e-3f);
    car->ApplyDamage(4.0f, 1.0f, true, 0.0f);
    Deliver();
    // Two later hits cost 2 x 4 and two full quarters, so the quarter is taken of the maximum and
    // not of what is left.
    EXPECT_NEAR(car->GetHP(), afterFirst - 8.0f - 0.5f * full, 1e-3f);
    EXPECT_EQ(driver.GetRoute().GetCount(), static_cast<uint32_t>(cTrafficComponent::RUN_POINTS)) << "planned once";

    // Invulnerable: the later hits take nothing.
    car->SetInvulnerable(true);
    const float before = car->GetHP();
    car->ApplyDamage(4.0f, 1.0f, true, 0.0f);
    Deliver();
    EXPECT_FLOAT_EQ(car->GetHP(), before);
}

TEST_F(UnitSharedOps, VehicleEntryStartsPauseTheVehicleForItsOwnerOnly)
{
    cAiUnit* vehicle = Live();
    ASSERT_NE(vehicle, nullptr);
    struct cCase
    {
        uint32_t sender;
        bool local;
        bool pauses;
    };
    // The owner is heard without the local flag, another peer is not, and a local message is heard
    // whatever sender it carries.
    const cCase cases[] = {{HOST_PEER, false, true}, {OTHER_PEER, false, false}, {OTHER_PEER, true, true}};
    for (const cCase& c : cases)
    {
        for (int type = 0; type < 2; ++type)
        {
            // Resumed before each message, so that a pause left by the case before cannot pass for
            // the result of this one.
            vehicle->ResumeStateMachine();
            if (type == 0)
            {
                cMsgEnterVehicleStartVehicle msg;
                Address(msg, *vehicle, c.sender);
                // Has to follow Address, which sets the flag to false.
                msg.mIsLocal = c.local;
                msg.Execute();
            }
            else
            {
                cMsgLeaveVehicleStartVehicle msg;
                Address(msg, *vehicle, c.sender);
                msg.mIsLocal = c.local;
                msg.Execute();
            }
            EXPECT_EQ(vehicle->IsStateMachinePaused(), c.pauses) << "sender " << c.sender << " type " << type;
        }
    }

    // An id under which nothing is registered names no unit.
    vehicle->ResumeStateMachine();
    cMsgEnterVehicleStartVehicle unknown;
    Address(unknown, *vehicle, HOST_PEER);
    // The sender is still the host, so it is the unknown id that makes the message fall flat.
    unknown.mNetId = vehicle->GetNetId() + 40;
    unknown.Execute();
    EXPECT_FALSE(vehicle->IsStateMachinePaused());
}

TEST_F(UnitSharedOps, AGunnerTakesItsSeatAndTheGunFightsAgainEvenWithoutOne)
{
    cAiUnit* gun = Live();
    cAiUnit* soldier = Live("Enemy", VisVector_cl(5.0f, 0.0f, 0.0f));
    ASSERT_TRUE(gun && soldier);
    // Paused and with both kinds of fire to be proved, the gun can only pass the checks below if
    // the message itself resumes and arms it.
    gun->PauseStateMachine();
    gun->SetFireMode(0);

    cMsgEnterVehicleEnteringVehicle msg;
    Address(msg, *gun, HOST_PEER);
    msg.mSoldier.Set(soldier);
    msg.mRidePos = VisVector_cl(1.0f, 2.0f, 3.0f, 1.0f);
    msg.Execute();
    EXPECT_FALSE(gun->IsStateMachinePaused());
    EXPECT_TRUE(gun->GetWeapons().IsPrimaryFireEnabled());
    EXPECT_TRUE(gun->GetWeapons().IsSecondaryFireEnabled());
    ASSERT_EQ(gun->GetBoneAttachedEntities().size(), 1u);
    msg.Execute();
    EXPECT_EQ(gun->GetBoneAttachedEntities().size(), 1u) << "a seated soldier keeps its one seat";

    // From a peer that does not run the gun, or with a seat that is no number: nothing.
    gun->PauseStateMachine();
    Address(msg, *gun, OTHER_PEER);
    msg.Execute();
    EXPECT_TRUE(gun->IsStateMachinePaused());
    // The owner sends again, so only the seat position can be the reason for a refusal.
    Address(msg, *gun, HOST_PEER);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        msg.mRidePos = VisVector_cl(bad, 0.0f, 0.0f, 1.0f);
        msg.Execute();
        EXPECT_TRUE(gun->IsStateMachinePaused());
    }

    // The soldier is gone: nothing is attached, the gun still resumes.
    cAiUnit* other = Live("Enemy", VisVector_cl(-5.0f, 0.0f, 0.0f));
    ASSERT_NE(other, nullptr);
    // The gun is still paused from the refused messages. Resetting the fire mode as well makes
    // both effects of the next message visible.
    gun->SetFireMode(0);
    msg.mSoldier.Set(other);
    msg.mRidePos = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    // The handle is filled in while the soldier lives and goes stale before the message runs, as
    // when a soldier dies with the message under way.
    Destroy(other);
    msg.Execute();
    EXPECT_FALSE(gun->IsStateMachinePaused());
    EXPECT_TRUE(gun->GetWeapons().IsPrimaryFireEnabled());
    EXPECT_EQ(gun->GetBoneAttachedEntities().size(), 1u);

    // A gun never seats itself.
    msg.mSoldier.Set(gun);
    // Owner and seat position are both valid here, so the count can stay at 1 only because the
    // soldier named is the gun itself.
    msg.Execute();
    EXPECT_EQ(gun->GetBoneAttachedEntities().size(), 1u);
}
