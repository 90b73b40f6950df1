// The script's sensor and contact commands: searchlight watches, collision handling with
// other entities, entities hung on bones and a driver's reach threshold.
#include "commands/CommandsFixture.h"

#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/units/cUnitCollisionComponent.h"
#include "ai/units/cUnitWeapons.h"
#include "weapons/cWeapon.h"

namespace
{
using SensorCommands = CommandsFixture;

// Walks the set for true before the set for false, and each group in order, and returns the first
// weapon that has a searchlight, or null if the unit has none. Empty slots are skipped by the null
// test. The pointer is only borrowed: the unit's weapon group still owns the weapon, so it must
// not be deleted or kept past the unit.
cWeapon* FirstSearchlight(cAiUnit& unit)
{
    for (bool primary : {true, false})
        for (const cWeaponGroup& group : unit.GetWeapons().GetSet(primary).mGroups)
            for (const auto& weapon : group.mWeapons)
                if (weapon && weapon->HasSearchlight())
                    return weapon.get();
    return nullptr;
}
}

// The tank's searchlight watches the named targets.
TEST_F(SensorCommands, CheckReflectorPointsTheSearchlightsAtTheTargets)
{
    cAiUnit* tank = Unit("enemy_tank");
    ASSERT_NE(tank, nullptr);
    cWeapon* light = FirstSearchlight(*tank);
    ASSERT_NE(light, nullptr) << "the outpost tank's cannon carries a searchlight";
    Load("function Init(m) end\n");
    // Names are parted by a semicolon, so this one string gives two watches. The count is read
    // with no frame run in between, because the command takes effect at once.
    ASSERT_TRUE(Run("self:CheckReflector('enemy_tank', 'player_heli;guard_1', 2, 150)"));
    EXPECT_EQ(light->GetWatchCount(), 2u);
    // If watches added up, the count would now be 3; it drops from 2 to 1.
    ASSERT_TRUE(Run("self:CheckReflector('enemy_tank', 'player_heli', 2, 150)"));
    EXPECT_EQ(light->GetWatchCount(), 1u) << "a new watch replaces the old";
    ASSERT_TRUE(Run("self:UncheckReflector()"));
}

// Collision handling: made with the strength, dropped again.
TEST_F(SensorCommands, EntityCollisionsAreSwitchedOnWithTheirStrengthAndOff)
{
    cAiUnit* truck = Unit("supply_truck");
    ASSERT_NE(truck, nullptr);
    Load("function Init(m) end\n");
    ASSERT_TRUE(Run("self:EnableEntityCollisions('supply_truck', 2.5)"));
    ASSERT_NE(truck->GetCollisionComponent(), nullptr);
    EXPECT_FLOAT_EQ(truck->GetCollisionComponent()->GetDamageFactor(), 2.5f);
    // The strength is replaced, not added to, so the result is 4 and not 6.5. The names of the
    // other entities are optional, and one argument may itself hold a list parted by semicolons.
    ASSERT_TRUE(Run("self:EnableEntityCollisions('supply_truck', 4, 'guard_1', 'guard_2;guard_3')"));
    EXPECT_FLOAT_EQ(truck->GetCollisionComponent()->GetDamageFactor(), 4.0f);
    // A word where the strength belongs is a script error, so Run answers false.
    EXPECT_FALSE(Run("self:EnableEntityCollisions('supply_truck', 'strong')"));
    ASSERT_TRUE(Run("self:DisableEntityCollisions('supply_truck')"));
    EXPECT_EQ(truck->GetCollisionComponent(), nullptr);
}

// A found entity hangs on a bone of the owner once; anything but an entity is refused.
TEST_F(SensorCommands, AnEntityHangsOnABoneOfItsOwner)
{
    cAiUnit* tank = Unit("enemy_tank");
    ASSERT_NE(tank, nullptr);
    // The tank may already carry attached entities, so the checks below count from here and not
    // from zero.
    const size_t before = tank->GetBoneAttachedEntities().size();
    Load("function Init(m) end\n");
    // Both calls sit in one script because a Lua local lives only as long as its chunk. The second
    // call repeats the first, so the count may grow by one only.
    ASSERT_TRUE(Run("local e = self:FindEntity('guard_1');"
                    "self:AttachEntityToBone('enemy_tank', e, 'turret', Vision.VisVector_cl(0, 0, 40), Vision.VisVector_cl(90, 0, 0));"
                    "self:AttachEntityToBone('enemy_tank', e, 'turret', Vision.VisVector_cl(0, 0, 40), Vision.VisVector_cl(90, 0, 0))"));
    EXPECT_EQ(tank->GetBoneAttachedEntities().size(), before + 1) << "once per owner";
    // nil is accepted as an argument and attaches nothing, so the script still succeeds. The
    // number 5 further down is the wrong type and fails the script itself.
    ASSERT_TRUE(Run("self:AttachEntityToBone('enemy_tank', nil, 'turret', Vision.VisVector_cl(0, 0, 0), Vision.VisVector_cl(0, 0, 0))"));
    EXPECT_EQ(tank->GetBoneAttachedEntities().size(), before + 1);
    EXPECT_FALSE(Run("self:AttachEntityToBone('enemy_tank', 5, 'turret', Vision.VisVector_cl(0, 0, 0), Vision.VisVector_cl(0, 0, 0))"));
}

// -1 sets only the forced threshold; a distance sets both.
TEST_F(SensorCommands, TheReachThresholdIsForcedAndUsed)
{
    cAiUnit* tank = Unit("enemy_tank");
    ASSERT_TRUE(tank && tank->GetDriver());
    cDriver& driver = *tank->GetDriver();
    // Read before any command runs, since the -1 case must leave exactly this value in use.
    const float inUse = driver.GetReachDistance();
    Load("function Init(m) end\n");
    ASSERT_TRUE(Run("self:SetUnitTargetReachThreshold('enemy_tank', -1)"));
    EXPECT_EQ(driver.GetReachDistanceOverride(), -1.0f);
    EXPECT_EQ(driver.GetReachDistance(), inUse);
    ASSERT_TRUE(Run("self:SetUnitTargetReachThreshold('enemy_tank', 50)"));
    EXPECT_EQ(driver.GetReachDistanceOverride(), 50.0f);
    EXPECT_EQ(driver.GetReachDistance(), 50.0f);
}

// Two scene children of an owner move onto its bone where they stand and leave the scene
// graph.
TEST_F(SensorCommands, AllChildrenMoveOntoTheBoneWhereTheyStand)
{
    // The key is what lets the script commands find the entity by name. A failed creation comes
    // back as null, and the single assertion after the three calls catches it.
    auto make = [](const char* key, const VisVector_cl& at) {
        auto* entity = static_cast<cBaseEntity*>(Vision::Game().CreateEntity("cBaseEntity", at));
        if (entity)
            entity->SetObjectKey(key);
        return entity;
    };
    cBaseEntity* owner = make("CraneBody", VisVector_cl(100, 200, 10));
    cBaseEntity* hook = make("CraneHook", VisVector_cl(130, 200, 60));
    cBaseEntity* load = make("CraneLoad", VisVector_cl(100, 260, 5));
    ASSERT_TRUE(owner && hook && load);
    ASSERT_TRUE(hook->AttachToParent(owner));
    ASSERT_TRUE(load->AttachToParent(owner));
    ASSERT_EQ(owner->GetChildCount(), 2);
    // Copies, taken after both attachments and before the move, so they hold the places the
    // children must keep.
    const VisVector_cl hookAt = hook->GetPosition();
    const VisVector_cl loadAt = load->GetPosition();
    Load("function Init(m) end\n");
    ASSERT_TRUE(Run("self:AttachAllChildrenToBone('CraneBody', 'arm')"));
    EXPECT_EQ(owner->GetChildCount(), 0);
    EXPECT_EQ(owner->GetBoneAttachedEntities().size(), 2u);
    // The compared axes are ones where the child stands apart from its owner: the hook by 30 in x
    // and 50 in z, the load by 60 in y. A child pulled to the owner's origin would read x 100
    // instead of 130.
    EXPECT_NEAR(hook->GetPosition().x, hookAt.x, 0.01f);
    EXPECT_NEAR(hook->GetPosition().z, hookAt.z, 0.01f);
    EXPECT_NEAR(load->GetPosition().y, loadAt.y, 0.01f);
    // An empty key and an unknown owner are both accepted without a script error.
    ASSERT_TRUE(Run("self:AttachAllChildrenToBone('', 'arm'); self:AttachAllChildrenToBone('NoSuchOwner', 'arm')"));
}
