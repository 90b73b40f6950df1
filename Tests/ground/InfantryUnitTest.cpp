/*
 * Checks three rules for infantry units built from inline settings: how old settings keys are
 * rewritten, which behaviours may fire, and where the capsule size comes from. Each test gets its
 * units through the fixture, which hands over the settings text, then calls one update or compute
 * method directly and reads the result back through getters, with no simulation steps in between.
 * The key rewrite also depends on the global editor state, so that test sets it before the call
 * and the fixture clears it afterwards.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "ai/ground/cMachineGunAI.h"

#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The old keys are classes of their own in old levels' settings.
constexpr const char* SETTINGS = R"(
SoldierQuick.EntityClass = Unit_Infantry
SoldierRookie.EntityClass = Unit_Infantry
SoldierVeteran.EntityClass = Unit_Infantry
SoldierArmor.EntityClass = Unit_Infantry
SoldierRookieSmall.EntityClass = Unit_Infantry
BazookaRookie.EntityClass = Unit_Infantry
BazookaVeteran.EntityClass = Unit_Infantry
BazookaArmor.EntityClass = Unit_Infantry
soldierarmor.EntityClass = Unit_Infantry
OutpostSoldier.EntityClass = Unit_Infantry
SoldierBase.EntityClass = Unit_Infantry
SoldierSmall.EntityClass = Unit_Infantry
BazookaBase.EntityClass = Unit_Infantry
InfantryBBoxSize.Enemy = 20/30/90
InfantryBBoxSize.Player = 0/40/90
)";

class InfantryUnit : public AiUnitFixture
{
protected:
    InfantryUnit() : AiUnitFixture(SETTINGS) {}

    // The editor state belongs to the engine, not to a unit: a test that stopped at a failed
    // ASSERT with it switched on would carry it into the next one.
    void TearDown() override
    {
        Vision::SetEditorState(false, 0);
        AiUnitFixture::TearDown();
    }

    // Gives null when the unit made is of another class, so callers assert on the result before
    // using it.
    cMachineGunAI* Infantry(const char* settingsKey)
    {
        cUnitDesc desc;
        desc.className = "cMachineGunAI";
        desc.settingsKey = settingsKey;
        return dynamic_cast<cMachineGunAI*>(MakeUnit(desc));
    }
};
}

TEST_F(InfantryUnit, OldSettingsKeysBecomeTheirBaseKeyWithTheirSkillInTheEditor)
{
    struct cCase
    {
        const char* key;
        const char* newKey;
        const char* combat;
        const char* defense;
        const char* movement;
    };
    // SoldierRookieSmall, for example, splits into SoldierSmall and combat skill Rookie, while
    // Armor turns into defense skill Strong. The last two rows must come through unchanged: case
    // counts, so soldierarmor is not taken for SoldierArmor, and OutpostSoldier is no old key.
    const cCase cases[] = {
        {"SoldierQuick", "SoldierBase", "", "", "Quick"},      {"SoldierRookie", "SoldierBase", "Rookie", "", ""},
        {"SoldierVeteran", "SoldierBase", "Veteran", "", ""},  {"SoldierArmor", "SoldierBase", "", "Strong", ""},
        {"SoldierRookieSmall", "SoldierSmall", "Rookie", "", ""}, {"BazookaRookie", "BazookaBase", "Rookie", "", ""},
        {"BazookaVeteran", "BazookaBase", "Veteran", "", ""},  {"BazookaArmor", "BazookaBase", "", "Strong", ""},
        {"soldierarmor", "soldierarmor", "", "", ""},          {"OutpostSoldier", "OutpostSoldier", "", "", ""},
    };
    Vision::SetEditorState(true, 0);
    for (const cCase& c : cases)
    {
        cMachineGunAI* unit = Infantry(c.key);
        ASSERT_NE(unit, nullptr);
        unit->UpdateLegacySettingsKey();
        EXPECT_EQ(std::string(unit->GetSettingsKey().AsChar()), c.newKey) << c.key;
        // A skill the key does not name keeps the level's normal one.
        EXPECT_EQ(std::string(unit->GetCombatSkill().AsChar()), *c.combat ? c.combat : "NormalCombat") << c.key;
        EXPECT_EQ(std::string(unit->GetDefenseSkill().AsChar()), *c.defense ? c.defense : "NormalDefense") << c.key;
        EXPECT_EQ(std::string(unit->GetMovementSkill().AsChar()), *c.movement ? c.movement : "NormalMovement")
            << c.key;
    }
    // Outside the editor a level keeps its keys.
    Vision::SetEditorState(false, 0);
    cMachineGunAI* played = Infantry("SoldierArmor");
    ASSERT_NE(played, nullptr);
    played->UpdateLegacySettingsKey();
    EXPECT_STREQ(played->GetSettingsKey().AsChar(), "SoldierArmor");
}

TEST_F(InfantryUnit, TheFireGateFollowsTheBehaviour)
{
    cMachineGunAI* unit = Infantry("");
    ASSERT_NE(unit, nullptr);
    for (int behaviour = 0; behaviour < cAiUnit::BEHAVIOUR_COUNT; ++behaviour)
    {
        // Behaviours the unit refuses are skipped, so the list below is checked just for those it
        // accepts.
        if (!unit->SetStateMachine(behaviour))
            continue;
        unit->UpdateFirePermission();
        const bool permitted = behaviour == 0 || behaviour == 1 || behaviour == 3 || behaviour == 7 ||
                               behaviour == 8 || behaviour == 10 || behaviour == 16 || behaviour == 18 ||
                               behaviour == 24 || behaviour == 25;
        EXPECT_EQ(unit->IsFirePermitted(), permitted) << behaviour;
    }
}

TEST_F(InfantryUnit, TheCapsuleSizeComesFromItsSideOrFallsBackToTheModelBox)
{
    cUnitDesc enemyDesc;
    enemyDesc.className = "cMachineGunAI";
    enemyDesc.team = "Enemy";
    auto* enemy = dynamic_cast<cMachineGunAI*>(MakeUnit(enemyDesc));
    cUnitDesc friendDesc = enemyDesc;
    // The copy differs in team alone, so the sizes differ by the InfantryBBoxSize entry used:
    // Enemy gives 20/30/90 as x/y/z, Friendly goes to the Player entry.
    friendDesc.team = "Friendly";
    auto* friendly = dynamic_cast<cMachineGunAI*>(MakeUnit(friendDesc));
    ASSERT_TRUE(enemy && friendly);
    const VisVector_cl size = enemy->ComputeCollisionCapsuleSize();
    EXPECT_FLOAT_EQ(size.x, 20.0f);
    EXPECT_FLOAT_EQ(size.y, 30.0f);
    EXPECT_FLOAT_EQ(size.z, 90.0f);
    EXPECT_FLOAT_EQ(enemy->GetCollisionRadius(), 90.0f) << "the larger of x and z";
    // The player's side has x = 0: the model's box stands in; without a model there is none.
    const VisVector_cl box = friendly->ComputeCollisionCapsuleSize();
    // A zero x discards the whole entry, so z is 0 here as well, not 90.
    EXPECT_EQ(box.x, 0.0f);
    EXPECT_EQ(box.y, 0.0f) << "not the settings' 40";
    EXPECT_EQ(box.z, 0.0f);
}
