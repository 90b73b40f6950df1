/*
 * Checks how units enter, are found in and leave the shared registry, by team, script id, object
 * key and the helicopter and player-lock lists. Units made through Named enter on their own; the
 * tests then destroy, rename or re-team them and ask the registry again. Further tests cover what
 * units report about themselves, such as the cached matrix, speed and direction, and the search
 * for height-map sectors near a point.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "ai/heli/cHeliAI.h"
#include "render/cHeightMap.h"
#include "net/cNetworkManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class UnitRegistry : public AiUnitFixture
{
protected:
    UnitRegistry() : AiUnitFixture("") {}

    // Sets only the names and the team and leaves the rest of the description at its defaults.
    // Names need not be unique, and several tests give the same one to more than one unit.
    cAiUnit* Named(const char* objectKey, const char* scriptId, const char* team = "Enemy")
    {
        cUnitDesc desc;
        desc.objectKey = objectKey;
        desc.scriptId = scriptId;
        desc.team = team;
        return MakeUnit(desc);
    }
};
}

TEST_F(UnitRegistry, ConsecutiveUnitsTakeConsecutiveBehaviourPhases)
{
    // The first phase is taken as found; only the step from one unit to the next is checked, so
    // units made earlier do not matter.
    uint32_t previous = Named("a", "")->GetBehaviourPhase();
    for (int i = 0; i < 10; ++i)
    {
        const uint32_t phase = Named("a", "")->GetBehaviourPhase();
        // The modulo covers the case where the ten units cross the end of the period and the phase
        // starts again at 0.
        EXPECT_EQ(phase, (previous + 1) % cAiUnit::BEHAVIOUR_PERIOD_STEPS);
        previous = phase;
    }
}

TEST_F(UnitRegistry, UnitsAreListedFromConstructionAndByTeamOnceLoaded)
{
    cAiUnit* enemy = Named("tank", "tank_1");
    cAiUnit* civil = Named("farmer", "farmer_1", "Civil");
    // Enemy is team 1 and Civil is team 14, the last of the fifteen lists.
    EXPECT_TRUE(Lists(1, enemy));
    EXPECT_TRUE(Lists(14, civil));
    EXPECT_FALSE(Lists(1, civil));
    const size_t units = Registry()->GetUnits().size();
    Destroy(enemy);
    EXPECT_EQ(Registry()->GetUnits().size(), units - 1);
    // The destroyed unit's pointer is not used again; the lists and the names are asked instead.
    EXPECT_TRUE(Registry()->GetTeamList(1).empty());
    EXPECT_EQ(Registry()->FindByScriptId("tank_1"), nullptr);
}

TEST_F(UnitRegistry, NamesIgnoreCaseAndSlashDirection)
{
    cAiUnit* unit = Named("Outpost/Guard", "Guard_One");
    EXPECT_EQ(Registry()->FindEntityByScriptId("guard_one"), unit);
    EXPECT_EQ(Registry()->FindEntityByScriptId("GUARD_ONE"), unit);
    EXPECT_EQ(Registry()->FindUnitByObjectKey("outpost\\guard"), unit);
    cBaseEntity* found[4] = {};
    // The stored key has a forward slash and the search a backslash, so both have to be brought to
    // one form before they are compared.
    EXPECT_EQ(Registry()->CollectEntitiesByName("OUTPOST\\GUARD", found, 4), 1);
    EXPECT_EQ(found[0], unit);
    EXPECT_EQ(Registry()->CollectEntitiesByName("nobody", found, 4), 0);
}

TEST_F(UnitRegistry, ObjectKeysCollectUpToTheCapacitySkippingStaleHolders)
{
    cAiUnit* holders[5] = {};
    for (cAiUnit*& holder : holders)
        holder = Named("Patrol", "");
    // Holders 0, 2, 3 and 4 stay alive. With room for 3, the search gives 0, 2 and 3 in the order
    // of creation.
    Destroy(holders[1]);
    cBaseEntity* found[3] = {};
    EXPECT_EQ(Registry()->CollectEntitiesByName("patrol", found, 3), 3);
    EXPECT_EQ(found[0], holders[0]);
    EXPECT_EQ(found[1], holders[2]);
    EXPECT_EQ(found[2], holders[3]);
}

TEST_F(UnitRegistry, AScriptIdCountsEvenWithoutRoomAndTheFirstHolderKeepsIt)
{
    cAiUnit* first = Named("x", "boss");
    cAiUnit* second = Named("y", "BOSS");
    // With no array and no room nothing can be written, yet the entity with the script id is still
    // counted, and the second holder adds nothing.
    EXPECT_EQ(Registry()->CollectEntitiesByName("boss", nullptr, 0), 1);
    EXPECT_EQ(Registry()->FindEntityByScriptId("boss"), first);
    // Removing a unit may drop the name only if that name leads to this very unit; otherwise the
    // first holder could no longer be found.
    Destroy(second);
    EXPECT_EQ(Registry()->FindEntityByScriptId("boss"), first) << "a second holder never unnames the first";
    Destroy(first);
    EXPECT_EQ(Registry()->FindEntityByScriptId("boss"), nullptr);
}

TEST_F(UnitRegistry, SetEntityKeyMovesTheEntityBetweenKeys)
{
    cAiUnit* unit = Named("Old", "");
    // The old key comes first and the new one second. An empty old key only adds and an empty new
    // key only removes, so after this call the unit answers to both names.
    Registry()->SetEntityKey(*unit, "", "Extra");
    EXPECT_EQ(Registry()->FindUnitByObjectKey("extra"), unit);
    EXPECT_EQ(Registry()->FindUnitByObjectKey("old"), unit);
    Registry()->SetEntityKey(*unit, "Old", "");
    EXPECT_EQ(Registry()->FindUnitByObjectKey("old"), nullptr);
}

TEST_F(UnitRegistry, ClearLeavesFifteenEmptyTeamLists)
{
    Named("a", "a", "Player");
    Named("b", "b", "Civil");
    Registry()->Clear();
    // Clear empties the lists but keeps all fifteen, so a team number stays a valid index
    // afterwards.
    ASSERT_EQ(Registry()->GetTeamListCount(), 15u);
    for (int team = 0; team < 15; ++team)
        EXPECT_TRUE(Registry()->GetTeamList(team).empty()) << team;
    EXPECT_TRUE(Registry()->GetUnits().empty());
    EXPECT_EQ(Registry()->FindByScriptId("a"), nullptr);
    // Team 15 is one past the last list and gives an empty list, not a read beyond the end.
    EXPECT_TRUE(Registry()->GetTeamList(15).empty());
}

TEST_F(UnitRegistry, AHelicopterIsListedOnce)
{
    cAiUnit* heli = Create<cAiUnit>("cHeliAI");
    ASSERT_NE(heli, nullptr);
    Registry()->AddHelicopter(*heli);
    Registry()->AddHelicopter(*heli);
    // The count is 1 however often the same unit is added.
    EXPECT_EQ(Registry()->GetHelicopterCount(), 1);
}

TEST_F(UnitRegistry, The193rdLockObjectIsRefused)
{
    cAiUnit* unit = Named("lock", "");
    // One unit fills every place: unlike the helicopter list, this one takes repeats, so only the
    // capacity can stop it.
    for (uint32_t i = 0; i < cUnitRegistry::MAX_PLAYER_LOCK_OBJECTS; ++i)
        ASSERT_TRUE(Registry()->AddPlayerLockObject(*unit)) << i;
    EXPECT_FALSE(Registry()->AddPlayerLockObject(*unit));
    EXPECT_EQ(Registry()->GetPlayerLockCount(), cUnitRegistry::MAX_PLAYER_LOCK_OBJECTS);
    // This index is one past the last valid one and gives null.
    EXPECT_EQ(Registry()->GetPlayerLockObject(cUnitRegistry::MAX_PLAYER_LOCK_OBJECTS), nullptr);
    Registry()->ClearPlayerLockObjects();
    EXPECT_TRUE(Registry()->AddPlayerLockObject(*unit));
}

TEST_F(UnitRegistry, SetTeamMovesListsAndForgetsTheTarget)
{
    cAiUnit* soldier = Named("soldier", "");
    cAiUnit* player = Named("heli", "", "Player");
    soldier->SetTarget(player);
    ASSERT_TRUE(soldier->SetTeam(6));
    EXPECT_FALSE(Lists(1, soldier));
    EXPECT_TRUE(Lists(6, soldier));
    // A target chosen for the old side must not be kept by the new one.
    EXPECT_EQ(soldier->GetTargetEntity(), nullptr);

    soldier->SetTarget(player);
    EXPECT_TRUE(soldier->SetTeam(6));
    EXPECT_EQ(soldier->GetTargetEntity(), player) << "the same team changes nothing";
    // A second listing under the same team would make this 2.
    EXPECT_EQ(Registry()->GetTeamList(6).size(), 1u);
}

TEST_F(UnitRegistry, TeamsOutsideTheListFromALevelOrAScriptAreRefused)
{
    cAiUnit* soldier = Named("soldier", "");
    // The lists run from 0 to 14, so -1 and 15 are the nearest numbers outside them.
    for (const int team : {-1, 15, 40})
    {
        SCOPED_TRACE(team);
        EXPECT_FALSE(soldier->SetTeam(team));
        EXPECT_EQ(soldier->GetTeam(), 1);
        EXPECT_TRUE(Lists(1, soldier));
    }
    for (const char* team : {"-1", "15", "40"})
    {
        SCOPED_TRACE(team);
        cAiUnit* loaded = Create<cAiUnit>("cAiUnit");
        (void)loaded->SetVariable("mTeam", team);
        // Written straight into the field, past SetVariable, so the check has to be made when the
        // scene variables are applied.
        loaded->mTeam = std::atoi(team);   // what a hand-made record may hold
        loaded->OnSceneVariablesApplied();
        EXPECT_EQ(loaded->GetTeam(), 1) << "the editor's default";
        EXPECT_TRUE(Lists(1, loaded));
    }
}

TEST_F(UnitRegistry, TheCachedMatrixIsReadOnceANetworkFrame)
{
    cAiUnit* unit = Named("m", "");
    unit->Teleport(VisVector_cl(10.0f, 0.0f, 0.0f));
    // Held by value; a reference into the cache would change along with it and the comparison
    // would prove nothing.
    const VisMatrix4x4_cl first = unit->GetCachedWorldMatrix();
    unit->Teleport(VisVector_cl(99.0f, 0.0f, 0.0f));
    EXPECT_EQ(unit->GetCachedWorldMatrix().GetTranslation().x, first.GetTranslation().x);
    cNetworkManager* network = cNetworkManager::Instance();
    ASSERT_NE(network, nullptr);
    network->SetState(cNetworkManager::STATE_IN_GAME);
    // Updating in the in-game state begins a new network frame, and only then does the next read
    // fetch the position at 99.
    network->Update();
    EXPECT_EQ(unit->GetCachedWorldMatrix().GetTranslation().x, 99.0f);
    // The manager is a shared instance, so the session state must not stay behind for other tests.
    network->SetState(cNetworkManager::STATE_NO_SESSION);
}

TEST_F(UnitRegistry, AUnitWithoutDriverReportsTheDefaultSpeed)
{
    EXPECT_EQ(Named("d", "")->GetDriverSpeed(), 80.0f);
}

TEST_F(UnitRegistry, HeightMapSectorsNearAPointAreThoseWithALiveObjectInReach)
{
    cHeightMap* map = Create<cHeightMap>("cHeightMap");
    ASSERT_NE(map, nullptr);
    cAiUnit* nearObject = MakeUnit("Enemy", VisVector_cl(100.0f, 0.0f, 0.0f));
    cAiUnit* gone = MakeUnit("Enemy", VisVector_cl(1100.0f, 0.0f, 0.0f));
    cAiUnit* farObject = MakeUnit("Enemy", VisVector_cl(2900.0f, 0.0f, 0.0f));
    auto sector = [](float minX, float maxX, std::initializer_list<std::pair<cAiUnit*, float>> objects)
    {
        cObstacleCluster made;
        made.mMinX = minX;
        made.mMaxX = maxX;
        // Each sector covers the same range in y, so only x tells them apart.
        made.mMinY = -500.0f;
        made.mMaxY = 500.0f;
        for (const auto& [unit, radius] : objects)
            made.mObjects.push_back({cEntityHandle(unit), radius});
        return made;
    };
    // The same object is entered twice, yet its sector must be reported once.
    map->AddSector(sector(0.0f, 1000.0f, {{nearObject, 10.0f}, {nearObject, 10.0f}}));
    map->AddSector(sector(1000.0f, 2000.0f, {{gone, 50.0f}}));
    map->AddSector(sector(2000.0f, 3000.0f, {{farObject, 100.0f}}));
    Destroy(gone);
    // The null entry shows that the search empties the vector before it fills it.
    std::vector<const cObstacleCluster*> near = {nullptr};
    // The far object is 2900 - 500 = 2400 away and its radius is 100, so a reach of 2350 + 100 =
    // 2450 takes it in. The middle object would be within reach too, but it has been destroyed.
    map->CollectSectorsNear(VisVector_cl(500.0f, 0.0f, 0.0f), 2350.0f, near);
    ASSERT_EQ(near.size(), 2u) << "listed once each; the stale object counts for nothing";
    EXPECT_EQ(near[0], &map->GetSectors()[0]);
    EXPECT_EQ(near[1], &map->GetSectors()[2]);
    // The far sector itself begins only 1500 away, so it is the distance to its object that rules
    // it out.
    map->CollectSectorsNear(VisVector_cl(500.0f, 0.0f, 0.0f), 2200.0f, near);
    EXPECT_EQ(near.size(), 1u) << "2400 away needs more than 2200 + 100";
}

TEST_F(UnitRegistry, ForwardAndVelocityFollowTheTrackedPose)
{
    cAiUnit* unit = Named("f", "");
    const VisVector_cl ahead = unit->GetForwardDirection();
    EXPECT_FLOAT_EQ(ahead.x, 1.0f) << "an unturned unit looks along x";
    EXPECT_FLOAT_EQ(ahead.y, 0.0f);
    unit->Teleport(VisVector_cl(0.0f, 0.0f, 0.0f));
    VisMatrix3x3_cl quarterTurn;
    quarterTurn.SetEuler(90.0f, 0.0f, 0.0f);
    unit->TeleportRotation(quarterTurn);
    const VisVector_cl turned = unit->GetForwardDirection();
    // The absolute value leaves open which way a positive angle turns.
    EXPECT_NEAR(std::fabs(turned.y), 1.0f, 1e-4f) << "a quarter turn looks along y";
    EXPECT_NEAR(turned.x, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(unit->GetVelocity().x, 0.0f) << "a teleport leaves no speed behind";
}
