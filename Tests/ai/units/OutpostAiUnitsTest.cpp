/*
 * Loads the outpost as a host and checks what the level and its settings make of the units: teams,
 * classes, ranges, weapons, target choice and team relations. The first three tests run no frames
 * of their own and read the loaded state or call the target search by hand. The fourth leaves the
 * search to the running game, and the last starts the level anew to see script changes dropped.
 * Expected names and numbers mirror the level's data, so a unit added to a compared team must be
 * added here too.
 */
#include "core/GameWalkFixture.h"

#include "ai/units/cAiActorClass.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cTankAI.h"
#include "ai/units/TeamRelations.h"
#include "ai/units/cUnitRegistry.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cMission.h"
#include "weapons/cWeapon.h"

#include <cmath>
#include <set>

namespace
{
// The outpost as a player meets it: loaded by the level-loading state, units in place.
class OutpostAiUnits : public GameWalkFixture
{
protected:
    // A fatal assertion leaves only the function it stands in, so the failure state is checked
    // after each stage. Without that, a failed level start would run on into the registry lookup.
    void SetUp() override
    {
        GameWalkFixture::SetUp();
        if (HasFatalFailure())
            return;
        StartFirstLevelAsHost();
        if (HasFatalFailure())
            return;
        mRegistry = cUnitRegistry::Instance();
        ASSERT_NE(mRegistry, nullptr);
    }

    cAiUnit* Unit(const char* scriptId) const { return mRegistry->FindEntityByScriptId(scriptId); }

    // Turns the registry's handles into a set, so that their order does not matter and a
    // comparison catches missing and surplus units alike. A handle that gives no cAiUnit enters as
    // a null entry and is not skipped.
    std::set<const cAiUnit*> TeamList(int team) const
    {
        std::set<const cAiUnit*> units;
        for (const cEntityHandle& handle : mRegistry->GetTeamList(team))
            units.insert(dynamic_cast<const cAiUnit*>(handle.Get()));
        return units;
    }

    // Gives a readable text for an empty weapon slot, so a failed comparison names the problem
    // where reading the settings name through null would crash.
    static const char* WeaponName(const cAiUnit* unit, bool primary, int group, int index)
    {
        const cWeapon* weapon = unit->GetWeapon(primary, group, index);
        return weapon ? weapon->GetSettingsName() : "(none)";
    }

    cUnitRegistry* mRegistry = nullptr;
};

const char* const GUARDS[] = {"guard_1", "guard_2", "guard_3", "guard_4"};
}

TEST_F(OutpostAiUnits, TheGarrisonVillagersAndGunshipStandInTheirTeams)
{
    cAiUnit* heli = Unit("PLAYER_HELI");
    ASSERT_NE(heli, nullptr) << "names are found in any case";
    EXPECT_TRUE(heli->IsOfType(cHeliAI::GetClassTypeId()));
    EXPECT_EQ(TeamList(0), (std::set<const cAiUnit*>{heli}));
    // Gathers by name each unit that team 1 should hold. The whole set is compared once at the
    // end, so one forgotten or extra unit fails the test.
    std::set<const cAiUnit*> enemies;
    for (const char* guard : GUARDS)
    {
        cAiUnit* soldier = Unit(guard);
        ASSERT_NE(soldier, nullptr) << guard;
        EXPECT_TRUE(soldier->IsOfType(cMachineGunAI::GetClassTypeId()));
        enemies.insert(soldier);
    }
    cAiUnit* tank = Unit("Enemy_Tank");
    ASSERT_NE(tank, nullptr);
    EXPECT_TRUE(tank->IsOfType(cTankAI::GetClassTypeId()));
    enemies.insert(tank);
    cAiUnit* gun = Unit("Gun1");
    ASSERT_NE(gun, nullptr);
    enemies.insert(gun);
    for (const char* squad : {"squad_1", "squad_2"})
    {
        cAiUnit* soldier = Unit(squad);
        ASSERT_NE(soldier, nullptr) << squad;
        enemies.insert(soldier);
    }
    // The supply truck and the soldier it brings in.
    enemies.insert(Unit("supply_truck"));
    enemies.insert(Unit("reinforcement_1"));
    // The helicopter patrolling the corridor.
    cAiUnit* patrol = Unit("heli_patrol");
    ASSERT_NE(patrol, nullptr);
    EXPECT_TRUE(patrol->IsOfType(cHeliAI::GetClassTypeId()));
    enemies.insert(patrol);
    // The helicopter circling its field.
    cAiUnit* circler = Unit("heli_circler");
    ASSERT_NE(circler, nullptr);
    EXPECT_TRUE(circler->IsOfType(cHeliAI::GetClassTypeId()));
    enemies.insert(circler);
    // The soldiers roaming their field.
    for (const char* roamer : {"soldier_1", "soldier_2", "soldier_3", "soldier_4"})
    {
        cAiUnit* soldier = Unit(roamer);
        ASSERT_NE(soldier, nullptr) << roamer;
        enemies.insert(soldier);
    }
    // The convoy tanks driving the road loop.
    for (const char* convoy : {"convoy_tank_1", "convoy_tank_2"})
    {
        cAiUnit* tank = Unit(convoy);
        ASSERT_NE(tank, nullptr) << convoy;
        EXPECT_TRUE(tank->IsOfType(cTankAI::GetClassTypeId()));
        enemies.insert(tank);
    }
    // The hidden soldiers kept for the barn fire, and the land mine west of the traffic loop.
    {
        // These soldiers answer to one shared script name, so the lookup fills an array and a
        // count where Unit would give a single result.
        cBaseEntity* burning[64] = {};
        int burningCount = 0;
        EXPECT_EQ(FindEntitiesByScriptNames64("BurningInfantry", burning, burningCount), 3);
        for (int i = 0; i < burningCount; ++i)
            enemies.insert(dynamic_cast<const cAiUnit*>(burning[i]));
    }
    cAiUnit* mine = Unit("land_mine_1");
    ASSERT_NE(mine, nullptr);
    enemies.insert(mine);
    // The raiders held out of play until their waves.
    for (const char* raider : {"raider_1", "raider_2"})
    {
        cAiUnit* held = Unit(raider);
        ASSERT_NE(held, nullptr) << raider;
        // An inactive unit stays in its team's list, so the raiders belong in the expected set
        // although they are out of play. The same goes for the flak nest below.
        EXPECT_FALSE(held->IsActive()) << raider;
        enemies.insert(held);
    }
    // The flak nest south of the yard sleeps until the gunship comes near.
    cAiUnit* nest = Unit("flak_nest");
    ASSERT_NE(nest, nullptr);
    EXPECT_FALSE(nest->IsActive());
    enemies.insert(nest);
    // The soldier of the sandbag yard by the airfield.
    cAiUnit* yardSoldier = Unit("yard_soldier");
    ASSERT_NE(yardSoldier, nullptr);
    enemies.insert(yardSoldier);
    EXPECT_EQ(TeamList(1), enemies);
    EXPECT_EQ(TeamList(14),
              (std::set<const cAiUnit*>{Unit("villager_1"), Unit("villager_2"), Unit("corridor_walker"),
                                        Unit("traffic_car_1"), Unit("node_walker")}));

    cBaseEntity* named[64] = {};
    int count = 0;
    // Two names in one string, parted by a semicolon and written without regard to case. Four
    // guards and two villagers make 6.
    EXPECT_EQ(FindEntitiesByScriptNames64("outpostguard;VILLAGER", named, count), 6);
    const cRefTargetEntity* post = mRegistry->FindAreaByObjectKey("GuardPost");
    ASSERT_NE(post, nullptr);
    for (const char* guard : GUARDS)
    {
        // Only the distance on the ground counts and height is ignored. Offsets of 300 and 200
        // give about 361, inside the limit of 400.
        const VisVector_cl offset = Unit(guard)->GetPosition() - post->GetPosition();
        EXPECT_LE(std::hypot(offset.x, offset.y), 400.0f) << guard << " stands in the guard post";
    }
}

TEST_F(OutpostAiUnits, RangesSkillsAndWeaponSetsFollowTheSettings)
{
    const cAiUnit* soldier = Unit("guard_2");
    EXPECT_EQ(soldier->GetUnitRange(), 600.0f);
    EXPECT_STREQ(WeaponName(soldier, true, 0, 0), "OutpostRifle");
    EXPECT_EQ(soldier->GetWeapon(true, 0, 0)->GetPackCount(), 6);
    EXPECT_STREQ(soldier->GetCombatSkill().AsChar(), "NormalCombat");
    EXPECT_FLOAT_EQ(soldier->GetWeapon(true, 0, 0)->GetAimErrorFactor(), 1.0f);
    // The same rifle slot is read for both soldiers, so 0.8 against the 1.0 of guard_2 comes from
    // their differing settings.
    const cAiUnit* veteran = Unit("guard_1");
    EXPECT_FLOAT_EQ(veteran->GetWeapon(true, 0, 0)->GetAimErrorFactor(), 0.8f);
    EXPECT_EQ(veteran->mDamageBonusPercent, 10.0f);

    const cAiUnit* tank = Unit("enemy_tank");
    EXPECT_EQ(tank->GetUnitRange(), 900.0f);
    // After the primary flag come the group and the index within it. The tank has its two weapons
    // in separate primary groups, 0 and 1.
    EXPECT_STREQ(WeaponName(tank, true, 0, 0), "OutpostCannon");
    EXPECT_STREQ(WeaponName(tank, true, 1, 0), "OutpostTankGun");
    // Entry 1 of the selected groups must name group 1, the group whose weapon sits on turret
    // index 1.
    EXPECT_EQ(tank->GetWeapons().GetSet(true).mSelectedGroups[1], 1) << "the gun is the second gunner's";
    EXPECT_EQ(tank->GetWeapon(true, 1, 0)->GetTurretIndex(), 1);

    const cAiUnit* heli = Unit("player_heli");
    EXPECT_EQ(heli->GetUnitRange(), 1400.0f);
    EXPECT_STREQ(WeaponName(heli, true, 0, 0), "GunshipChainGun");
    // An empty second group shows that there is no other primary weapon, while the secondary side
    // below fills groups 0 and 1.
    EXPECT_EQ(heli->GetWeapon(true, 1, 0), nullptr) << "the chain gun is the only primary weapon";
    EXPECT_STREQ(WeaponName(heli, false, 0, 0), "GunshipHellfire");
    EXPECT_STREQ(WeaponName(heli, false, 1, 0), "GunshipRockets") << "the player chose the first pod";
    ASSERT_NE(heli->GetActorClass(), nullptr);
    EXPECT_EQ(heli->GetActorClass()->mCameraModeCount, 2) << "the chase view and the gunner's seat";
    EXPECT_EQ(Unit("villager_1")->GetWeapon(true, 0, 0), nullptr) << "villagers carry nothing";
}

TEST_F(OutpostAiUnits, SoldiersPickTheGunshipInReachAndNeverAVillager)
{
    cAiUnit* heli = Unit("player_heli");
    // The search runs once with the gunship out of reach. That it finds nothing here proves that
    // the later target comes from the teleport.
    for (const char* guard : GUARDS)
    {
        cAiUnit* soldier = Unit(guard);
        EXPECT_EQ(soldier->GetTarget(), nullptr) << guard << ": the gunship is far away";
        soldier->GetTargetSelectComponent()->SelectIfDue(1);
        EXPECT_EQ(soldier->GetTargetEntity(), nullptr) << guard;
    }
    heli->Teleport(VisVector_cl(1500.0f, 1000.0f, 300.0f));
    for (const char* guard : GUARDS)
    {
        cAiUnit* soldier = Unit(guard);
        // The number passed grows through the test, from 1 to 100 to 200, so that a new search is
        // due each time.
        soldier->GetTargetSelectComponent()->SelectIfDue(100);
        EXPECT_EQ(soldier->GetTarget(), heli) << guard;
    }

    cAiUnit* turncoat = Unit("guard_3");
    // Changing team has to move the soldier between the team lists and drop his target at once.
    // Otherwise he would keep aiming at the gunship he chose as a member of team 1.
    ASSERT_TRUE(turncoat->SetTeam(6));
    EXPECT_EQ(TeamList(6), (std::set<const cAiUnit*>{turncoat}));
    EXPECT_EQ(TeamList(1).count(turncoat), 0u);
    EXPECT_EQ(turncoat->GetTargetEntity(), nullptr);
    turncoat->GetTargetSelectComponent()->SelectIfDue(200);
    EXPECT_EQ(turncoat->GetTargetEntity(), nullptr) << "Friendly attacks nobody by default";
}

TEST_F(OutpostAiUnits, TheLevelStepsSearchForTargetsOnTheirOwn)
{
    cAiUnit* heli = Unit("player_heli");
    heli->Teleport(VisVector_cl(1500.0f, 1000.0f, 300.0f));
    // The result is dropped on purpose. The guards are asked for a target once before play, and
    // after that the running game has to do the searching.
    for (const char* guard : GUARDS)
        (void)Unit(guard)->GetTarget();
    EnterPlay();
    // All four guards must have the gunship as their target in the same check, within 20 frames.
    ASSERT_TRUE(RunFramesUntil(
        [&]
        {
            for (const char* guard : GUARDS)
                if (Unit(guard)->GetTargetEntity() != heli)
                    return false;
            return true;
        },
        20));
}

TEST_F(OutpostAiUnits, RelationsAScriptAddedEndWithTheLevel)
{
    // Team 6 does not attack team 1 by default, so this gives the level start something to undo.
    ASSERT_TRUE(TeamRelation_SetAttack(6, 1));
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    mission->StartLevel(GetLevelInfo(cLevelTable::FindLevel("outpost")));
    EXPECT_FALSE(TeamRelation_Attacks(6, 1)) << "a level start brings the defaults back";
    // Shows that the defaults are filled in again: a table that was merely emptied would pass the
    // check above but fail here.
    EXPECT_TRUE(TeamRelation_Attacks(1, 0));
}
