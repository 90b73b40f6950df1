// The script's unit state commands that act on this peer alone, on the outpost's units and
// crates: water, destruction direction, score, collisions, physics bodies and pickups.
#include "ai/units/OutpostAiFixture.h"

#include "ai/units/cAiUnit.h"
#include "entities/cBaseEntity.h"
#include "entities/cEntityDestruction.h"
#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "script/ScriptModuleGame.h"

#include "Vision/VScriptManager.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Runs unit state commands through the script or directly on the mission, then reads the result
// back from the native entities. The mission comes from a global manager, so the one field a test
// overwrites by hand, the water height, is saved in SetUp and restored in TearDown.
class MissionUnitState : public OutpostAiFixture
{
protected:
    // The two early returns are needed because a fatal assertion inside a called function leaves
    // only that function. Without them the set-up would go on to use a mission that may not exist.
    void SetUp() override
    {
        OutpostAiFixture::SetUp();
        if (HasFatalFailure())
            return;
        EnterPlay();
        if (HasFatalFailure())
            return;
        // Gives the scripts the table "game", which the pickup test reads for game.PT_AMMO.
        ScriptModule_OpenGame(VScriptManager::Global().GetLuaState());
        const std::string script = "function Init(self) end\n";
        ASSERT_TRUE(Mission().LoadScript("units_mission.lua", script.c_str(), script.size()));
        mWater = Mission().mWaterHeight;
    }
    void TearDown() override
    {
        // The mission is checked first because TearDown also runs after a SetUp that stopped
        // early. The restore has to come before the base class tears the outpost down.
        if (MyGameManager::GlobalManager().GetMission())
            Mission().mWaterHeight = mWater;
        OutpostAiFixture::TearDown();
    }

    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }
    // Returns false when the chunk raises an error, a failed Lua assert included; LastError then
    // holds the text.
    static bool Run(const std::string& code) { return Mission().GetScript()->Run(code.c_str(), "test"); }
    static std::string LastError() { return VScriptManager::Global().GetLastError().AsChar(); }

    // Walks the scene and keeps entities whose key is exactly "Crate". The cast drops objects of
    // other classes, and the null check must precede strcmp. The pointers are borrowed from the
    // scene.
    static std::vector<cBaseEntity*> Crates()
    {
        std::vector<cBaseEntity*> crates;
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        {
            auto* entity = dynamic_cast<cBaseEntity*>(Vision::Game().GetEntity(i));
            if (entity && entity->GetObjectKey() && std::strcmp(entity->GetObjectKey(), "Crate") == 0)
                crates.push_back(entity);
        }
        return crates;
    }

    float mWater = cMission::NO_WATER_HEIGHT;
};
}

TEST_F(MissionUnitState, IsUnderWaterAsksForALivingOneBelowTheWater)
{
    cAiUnit* guard = Unit("guard_1");
    cAiUnit* gun = Unit("Gun1");
    ASSERT_TRUE(guard && gun);
    const float guardZ = guard->GetPosition().z;
    ASSERT_LT(guardZ, gun->GetPosition().z + 100.0f);
    struct cCase
    {
        float water;
        const char* names;
        bool under;
    };
    // Heights are taken relative to the guard, one unit above or below, so the cases hold wherever
    // the level places him. A name that matches no unit gives false even when the water is high
    // enough.
    const cCase cases[] = {
        {cMission::NO_WATER_HEIGHT, "guard_1;Gun1", false},
        {guardZ + 1.0f, "guard_1", true},
        {guardZ + 1.0f, "Gun1;guard_1", true},   // one of them is enough
        {guardZ - 1.0f, "guard_1", false},
        {guardZ + 1.0f, "nobody_here", false},
    };
    for (const cCase& test : cases)
    {
        Mission().mWaterHeight = test.water;
        EXPECT_EQ(Mission().IsUnderWater(test.names), test.under) << test.names << " at " << test.water;
    }
    // The water stays above the guard from here on, so the last check can turn false only through
    // his death. Death takes some frames after the health reaches 0, hence the bounded wait of 40.
    Mission().mWaterHeight = guardZ + 1.0f;
    ASSERT_TRUE(Run("under = self:IsUnderWater('guard_1'); assert(under == true)")) << LastError();
    Mission().SetHealth("guard_1", 0, false);
    RunFramesUntil([&] { return !guard->IsAlive(); }, 40);
    ASSERT_FALSE(guard->IsAlive());
    EXPECT_FALSE(Mission().IsUnderWater("guard_1")) << "the drowned dead do not count";
}

TEST_F(MissionUnitState, StateCommandsReachTheNamedEntitiesOnly)
{
    cAiUnit* guard = Unit("guard_1");
    cAiUnit* gun = Unit("Gun1");
    ASSERT_TRUE(guard && gun);
    const std::vector<cBaseEntity*> crates = Crates();
    ASSERT_EQ(crates.size(), 2u);

    ASSERT_TRUE(Run("self:SetDestroyDirection('guard_1', Vision.VisVector_cl(0, 0, 1))")) << LastError();
    EXPECT_EQ(cEntityDestruction::GetDestroyDirection(*guard), VisVector_cl(0.0f, 0.0f, 1.0f, 1.0f));
    ASSERT_TRUE(Run("self:SetScoreValue('guard_1;Gun1', 250)")) << LastError();
    EXPECT_FLOAT_EQ(guard->GetScoreValue(), 250.0f);
    EXPECT_FLOAT_EQ(gun->GetScoreValue(), 250.0f);
    ASSERT_TRUE(Run("self:SetUnitDeathHPPercentage('guard_1', 30)")) << LastError();
    // The script passes a percentage and the unit keeps a fraction: 30 becomes 0.3.
    EXPECT_FLOAT_EQ(guard->GetDeathHPFraction(), 0.3f);

    ASSERT_TRUE(Run("self:SetCollisionGroup('guard_1', 7)")) << LastError();
    EXPECT_EQ(guard->GetCollisionGroup(), 7);
    ASSERT_TRUE(Run("self:SetCollisionGroup('guard_1', 40)")) << LastError();
    // Valid groups run from 0 to 31, so 40 is dropped without a script error and the 7 set before
    // remains.
    EXPECT_EQ(guard->GetCollisionGroup(), 7) << "a group outside the 32 changes nothing";
    // Collisions switch on units only; a crate of that key keeps its own.
    ASSERT_TRUE(Run("self:TurnCollisionOn('Crate', 0)")) << LastError();
    for (const cBaseEntity* crate : crates)
        EXPECT_TRUE(crate->AreCollisionsOn()) << "units only";
    // May give up its body, then never again.
    ASSERT_TRUE(Run("self:SetUnitCanRemovePhysx('Gun1', true)")) << LastError();
    EXPECT_GE(gun->GetCanRemovePhysics(), 1);
    ASSERT_TRUE(Run("self:SetUnitCanRemovePhysx('Gun1;guard_1', false)")) << LastError();
    // Refusal is stored as -1, which differs from a mere absence of permission. The gun gets it
    // although it was allowed a moment ago, and the guard although he was not asked before.
    EXPECT_EQ(gun->GetCanRemovePhysics(), -1);
    EXPECT_EQ(guard->GetCanRemovePhysics(), -1);

    // Pickups: units by name; a text naming no unit reaches the plain bodies of that key.
    ASSERT_TRUE(Run("self:SetPickupType('Crate', game.PT_AMMO)")) << LastError();
    for (const cBaseEntity* crate : crates)
        EXPECT_EQ(crate->GetPickupType(), 1);
    ASSERT_TRUE(Run("self:SetPickupType('guard_1', 2)")) << LastError();
    EXPECT_EQ(guard->GetPickupType(), 2);
    // The crates still hold the 1 from the previous command, which shows that a text naming a unit
    // does not also fall through to plain bodies.
    for (const cBaseEntity* crate : crates)
        EXPECT_EQ(crate->GetPickupType(), 1) << "named units only";
    ASSERT_TRUE(Run("self:SetPickupType('Crate', 0)")) << LastError();
    for (const cBaseEntity* crate : crates)
        EXPECT_EQ(crate->GetPickupType(), 0);
    ASSERT_TRUE(Run("self:UnmountUnit('guard_1')")) << LastError();
    EXPECT_TRUE(guard->IsAlive());

    struct cCase
    {
        const char* code;
        const char* error;
    };
    // Argument numbers count self as the first, so the vector is argument 3 and a call without
    // names reports 1 argument of 2. A nil and an object of the wrong class are refused with
    // different texts: one names the method and a const reference, the other the prefixed function
    // and a pointer.
    const cCase errors[] = {
        {"self:SetDestroyDirection('guard_1', nil)",
         "Error in SetDestroyDirection (arg 3), expected 'VisVector_cl const &' got 'nil'"},
        {"self:SetDestroyDirection('guard_1', Vision.VColorRef(1, 2, 3))",
         "Error in cMission_SetDestroyDirection (arg 3), expected 'VisVector_cl *' got 'VColorRef *'"},
        {"self:SetPickupType('Crate', 'ammo')", "Error in SetPickupType (arg 3), expected 'ePickupType const' got 'string'"},
        {"self:IsUnderWater()", "Error in IsUnderWater expected 2..2 args, got 1"},
        {"self:TurnCollisionOn('guard_1', true)", "Error in TurnCollisionOn (arg 3), expected 'int' got 'boolean'"},
    };
    for (const cCase& test : errors)
    {
        EXPECT_FALSE(Run(test.code)) << test.code;
        // Searched as a part of the message, so text around it does not matter.
        EXPECT_NE(LastError().find(test.error), std::string::npos) << test.code << ": " << LastError();
    }
}
