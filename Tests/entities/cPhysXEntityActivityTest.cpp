/*
 * Puts entities through their states (active, dormant, pick-up, on the winch, attached to a
 * parent) and checks that the physics actor, the entity's flags and the static lists follow. A
 * test makes its entities with the fixture's Create, changes one state at a time and reads back
 * both the entity's own answer and the actor or list behind it. Lists, script queue, mission and
 * terrain are reached through statics, so tests look for their own entity by handle, and the
 * terrain test resets what it changed.
 */
#include "entities/cPhysXEntityTestScene.h"

#include "Physics/vPhysXActor.h"
#include "mission/cMission.h"

#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisScene_cl.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace
{
using cPhysXEntityActivity = cPhysXEntityTestScene;

// Counts instead of searching, so a doubled entry shows as 2 and fails a test that expects 1.
int CountIn(const std::vector<cEntityHandle>& list, const cPhysXEntity* entity)
{
    return static_cast<int>(
        std::count_if(list.begin(), list.end(), [entity](const cEntityHandle& h) { return h.RefersTo(entity); }));
}

std::string PostedEvents()
{
    // Joins the queue in index order into one string, each event as name(entity,parameter) with a
    // space after it, so a single comparison covers number, order and arguments.
    std::string events;
    const cScriptEventQueue& queue = cScriptEventQueue::Instance();
    for (int i = 0; i < queue.GetCount(); ++i)
    {
        const cScriptEventQueue::cEvent* event = queue.Get(i);
        events += std::string(event->mEventName) + "(" + event->mEntityName + "," + event->mParameter + ") ";
    }
    return events;
}
}

TEST_F(cPhysXEntityActivity, SwitchingOffTakesTheEntityOutOfPlayAndBackWithItsGroup)
{
    cPhysXEntity* crate = Create(VisVector_cl(10.0f, 0.0f, 0.0f));
    ASSERT_NE(crate, nullptr);
    crate->SetPickupType(3);
    crate->SetCollisionGroup(7);
    vPhysXActor* actor = crate->GetActor();

    crate->SetActive(true);   // the current value: nothing changes
    EXPECT_EQ(actor->GetCollisionGroup(), 7);
    EXPECT_EQ(CountIn(cPhysXEntity::GetPickupList(), crate), 1);

    // The actor now carries the inactive group, so the 7 has to be kept by the entity, which hands
    // it back when it is switched on.
    crate->SetActive(false);
    EXPECT_FALSE(crate->IsActive());
    EXPECT_EQ(actor->GetCollisionGroup(), cPhysXEntity::INACTIVE_COLLISION_GROUP);
    EXPECT_EQ(crate->GetVisibleBitmask(), 0u);
    EXPECT_FALSE(crate->GetThinkFunctionStatus());
    EXPECT_EQ(CountIn(cPhysXEntity::GetPickupList(), crate), 0);
    EXPECT_EQ(crate->GetEntityFlags() & cPhysXEntity::ENTITY_FLAG_PICKUP, 0u);
    EXPECT_EQ(crate->GetPickupType(), 3) << "the kind stays for the way back";

    crate->SetActive(false);  // again: the saved group must not become 13
    // Moved from x = 10 to 50 while off. The return has to start from the new place: the last
    // position reads 50, and the 40 units skipped do not show up as velocity.
    crate->Teleport(VisVector_cl(50.0f, 0.0f, 0.0f));
    crate->SetActive(true);
    EXPECT_EQ(actor->GetCollisionGroup(), 7);
    EXPECT_EQ(crate->GetVisibleBitmask(), 0xFFFFFFFFu);
    EXPECT_TRUE(crate->GetThinkFunctionStatus());
    EXPECT_EQ(CountIn(cPhysXEntity::GetPickupList(), crate), 1);
    EXPECT_NE(crate->GetEntityFlags() & cPhysXEntity::ENTITY_FLAG_PICKUP, 0u);
    ExpectVector(crate->GetLastPosition(), 50, 0, 0);
    EXPECT_FLOAT_EQ(crate->GetVelocity().x, 0.0f);
}

TEST_F(cPhysXEntityActivity, DormantEntitiesLeaveTheActiveListFrozenAndWithoutCollisions)
{
    cPhysXEntity* crate = Create();
    cPhysXEntity* guard = Create();
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(guard, nullptr);
    guard->SetStayAwake(true);
    vPhysXActor* actor = crate->GetActor();
    const uint32_t offFlags = V_PHYSX_AF_DISABLE_COLLISION | V_PHYSX_AF_DISABLE_RESPONSE;

    struct Step { const char* name; bool dormant; bool awake; int listed; bool frozen; uint32_t actorFlags; };
    // Each row starts from the state the row before it left, so their order matters. The repeated
    // rows show that a second call changes nothing: an Awaken that added another entry would give
    // a count of 2.
    const Step steps[] = {
        {"constructed", false, true, 1, false, 0u},
        {"made dormant", true, false, 0, true, offFlags},
        {"dormant again", true, false, 0, true, offFlags},
        {"woken", false, true, 1, false, 0u},
        {"woken again", false, true, 1, false, 0u},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        // The first row makes no call and checks the state that Create leaves.
        if (std::strcmp(step.name, "constructed") != 0)
            step.dormant ? crate->MakeDormant() : crate->Awaken();
        EXPECT_EQ(crate->IsAwake(), step.awake);
        EXPECT_EQ(CountIn(cPhysXEntity::GetActiveList(), crate), step.listed);
        EXPECT_EQ(crate->GetThinkFunctionStatus(), step.awake);
        EXPECT_EQ((actor->GetBodyFlags() & V_PHYSX_BF_FROZEN) == V_PHYSX_BF_FROZEN, step.frozen);
        EXPECT_EQ(actor->GetActorFlags() & offFlags, step.actorFlags);
        EXPECT_EQ(crate->AreCollisionsOn(), step.awake);
    }
    EXPECT_FALSE(actor->IsSleeping()) << "waking gives the body time to move";

    // SetStayAwake was set on this one, so the call has no effect and it keeps its place in the
    // active list.
    guard->MakeDormant();
    EXPECT_TRUE(guard->IsAwake());
    EXPECT_EQ(CountIn(cPhysXEntity::GetActiveList(), guard), 1);
}

TEST_F(cPhysXEntityActivity, PickupListHoldsOneEntryPerEntityUntilItGoes)
{
    cPhysXEntity* crate = Create();
    ASSERT_NE(crate, nullptr);
    crate->SetPickupable(true);
    crate->SetPickupable(true);
    crate->SetPickupType(2);
    EXPECT_EQ(CountIn(cPhysXEntity::GetPickupList(), crate), 1);
    EXPECT_NE(crate->GetEntityFlags() & cPhysXEntity::ENTITY_FLAG_PICKUP, 0u);

    // Kind 0 means no pick-up: it takes the list entry out and clears the flag with it.
    crate->SetPickupType(0);
    EXPECT_EQ(CountIn(cPhysXEntity::GetPickupList(), crate), 0);
    EXPECT_EQ(crate->GetEntityFlags() & cPhysXEntity::ENTITY_FLAG_PICKUP, 0u);

    // A pick-up that is destroyed leaves no entry that a later entity in its slot could inherit.
    crate->SetPickupType(2);
    // Once freed, the crate can no longer be looked up by handle, so the size of the list stands
    // in for CountIn: exactly one entry has to go.
    const size_t before = cPhysXEntity::GetPickupList().size();
    crate->Free();
    mEntities.clear();
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(cPhysXEntity::GetPickupList().size(), before - 1);
}

TEST_F(cPhysXEntityActivity, WinchCycleSuspendsPhysicsRemovalAndEndsThePickup)
{
    struct Case { const char* name; bool allowRemoval; int pickupType; int whileWinched; int afterDrop; int typeAfter; };
    // The removal setting reads 1 when allowed and -1 when forbidden. Picking up turns 1 into the
    // suspended value and the drop restores it, while -1 passes through both steps unchanged. The
    // kind ends at 0 in each case, so even the bomb is no pick-up after its drop.
    const Case cases[] = {
        {"removable ammo", true, 1, cPhysXEntity::CAN_REMOVE_PHYSICS_SUSPENDED, 1, 0},
        {"kept bomb", false, cPhysXEntity::PICKUP_BOMB, -1, -1, 0},
        {"plain crate", true, 0, cPhysXEntity::CAN_REMOVE_PHYSICS_SUSPENDED, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cPhysXEntity* crate = Create();
        ASSERT_NE(crate, nullptr);
        crate->SetPickupType(c.pickupType);
        crate->SetCanRemovePhysics(c.allowRemoval);
        crate->OnWinchPickUp();
        EXPECT_TRUE(crate->IsWinched());
        EXPECT_EQ(crate->GetCanRemovePhysics(), c.whileWinched);
        EXPECT_EQ(CountIn(cPhysXEntity::GetPickupList(), crate), c.pickupType != 0 ? 1 : 0)
            << "the item stays listed while it hangs on the winch";

        crate->OnWinchDrop();
        EXPECT_FALSE(crate->IsWinched());
        EXPECT_EQ(crate->GetCanRemovePhysics(), c.afterDrop);
        EXPECT_EQ(crate->GetPickupType(), c.typeAfter);
        EXPECT_EQ(CountIn(cPhysXEntity::GetPickupList(), crate), 0);
    }
}

TEST_F(cPhysXEntityActivity, WinchEventsReachTheScriptOnlyInPlay)
{
    cPhysXEntity* crate = Create();
    ASSERT_NE(crate, nullptr);
    crate->SetObjectKey("Barrel7");
    crate->OnWinchPickUp();
    crate->OnWinchDrop();
    EXPECT_EQ(PostedEvents(), "") << "no script runs outside the play state";

    EnterGameState(cGameState::PLAY);
    crate->OnWinchPickUp();
    crate->OnWinchDrop();
    // The part before the comma is the entity name, empty here; the pick-up passes the object key
    // as parameter and the drop passes none. A single pair also shows that the calls made before
    // PLAY were dropped, not kept for later.
    EXPECT_EQ(PostedEvents(), "WinchPickup(,Barrel7) WinchDropped(,) ");
}

TEST_F(cPhysXEntityActivity, ForbiddingRemovalRebuildsAMissingActor)
{
    cPhysXEntity* crate = Create(VisVector_cl(3.0f, 4.0f, 5.0f));
    ASSERT_NE(crate, nullptr);
    crate->SetCanRemovePhysics(true);
    crate->SetCanRemovePhysics(true);
    EXPECT_EQ(crate->GetCanRemovePhysics(), 1);

    crate->RemovePhysicsActor();
    ASSERT_EQ(crate->GetActor(), nullptr);
    // With the actor gone, forbidding removal has to create a new one on the spot, at the entity's
    // own position.
    crate->SetCanRemovePhysics(false);
    EXPECT_EQ(crate->GetCanRemovePhysics(), -1);
    ASSERT_NE(crate->GetActor(), nullptr);
    ExpectVector(crate->GetActor()->GetPosition(), 3, 4, 5);
}

TEST_F(cPhysXEntityActivity, LeavingALevelEmptiesBothLists)
{
    cPhysXEntity* crate = Create();
    ASSERT_NE(crate, nullptr);
    crate->SetPickupable(true);
    cPhysXEntity::ClearGlobalLists();
    EXPECT_TRUE(cPhysXEntity::GetActiveList().empty());
    EXPECT_TRUE(cPhysXEntity::GetPickupList().empty());
    // Clearing a vector keeps its storage; a capacity of 0 shows that the memory was given back
    // too.
    EXPECT_EQ(cPhysXEntity::GetActiveList().capacity(), 0u);
}

TEST_F(cPhysXEntityActivity, WinchDropCountsAsLandOnlyWhereTheTerrainRisesAboveTheWater)
{
    // The outpost's terrain: samples 1600 units apart from (-3200, -3200), 20 units high at the origin.
    auto terrain = std::make_unique<VTerrainSectorManager>();
    // Two sectors of 3200 units a side with two steps each give 5 x 5 samples. The thirteenth
    // value, 20, lies at the origin and the last, 80, at (3200, 3200).
    ASSERT_TRUE(terrain->SetGrid(-3200.0f, -3200.0f, 3200.0f, 2, 2, 2,
                                 {60, 45, 40, 50, 70, 40, 30, 25, 30, 55, 35, 25, 20, 30, 50, 40, 30, 30, 35, 60,
                                  65, 50, 45, 55, 80}));
    VisScene_cl::Get().SetTerrain(std::move(terrain));
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    struct Case { const char* name; VisVector_cl at; float water; bool land; };
    // The height of 300 is above the highest sample, 80, so ground and water decide: 20 against 25
    // is flooded, 80 against 25 is land. Beyond x = 3200 there is no ground, which counts as sea
    // even with no water height set.
    const Case cases[] = {
        {"dry land", VisVector_cl(0, 0, 300), cMission::NO_WATER_HEIGHT, true},
        {"off the terrain is sea", VisVector_cl(5000, 0, 300), cMission::NO_WATER_HEIGHT, false},
        {"a flooded valley", VisVector_cl(0, 0, 300), 25.0f, false},
        {"a hill above the flood", VisVector_cl(3200, 3200, 300), 25.0f, true},
        {"position not a number", VisVector_cl(std::nanf(""), 0, 300), cMission::NO_WATER_HEIGHT, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mission->mWaterHeight = c.water;
        EXPECT_EQ(cPhysXEntity::IsOverLand(c.at), c.land);
    }
    // Mission and scene are reached through globals, so a height or terrain left behind could
    // change later tests.
    mission->mWaterHeight = cMission::NO_WATER_HEIGHT;
    VisScene_cl::Get().SetTerrain(nullptr);
}

TEST_F(cPhysXEntityActivity, EntityPlacedUnderAMovingBodyRidesWithItAfterLoading)
{
    cPhysXEntity* carrier = Create(VisVector_cl(0.0f, 0.0f, 500.0f));
    ASSERT_NE(carrier, nullptr);
    ASSERT_TRUE(carrier->IsDynamic());
    cPhysXEntity* cargo = Create(VisVector_cl(0.0f, 0.0f, 600.0f), false);
    ASSERT_NE(cargo, nullptr);
    ASSERT_TRUE(cargo->AttachToParent(carrier));
    // Called by hand in place of a level load. Because the parent is dynamic, it swaps the
    // engine's parent link for the game's attach parent.
    cargo->OnDeserializationCallback();
    EXPECT_EQ(cargo->GetParent(), nullptr) << "the engine's scene graph lets go";
    EXPECT_EQ(cargo->GetAttachParent(), carrier) << "the game carries it instead";

    // Under something that never moves, the engine's parent stays.
    cPhysXEntity* shed = Create(VisVector_cl(1000.0f, 0.0f, 0.0f), false);
    cPhysXEntity* crate = Create(VisVector_cl(1000.0f, 0.0f, 100.0f), false);
    ASSERT_TRUE(crate->AttachToParent(shed));
    crate->OnDeserializationCallback();
    EXPECT_EQ(crate->GetParent(), shed);
    EXPECT_EQ(crate->GetAttachParent(), nullptr);
}
