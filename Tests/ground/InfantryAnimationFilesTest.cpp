// The infantry's animations come from the sequence set and transition table files under
// data/level/asset/units: every soldier shares what they give, and without them a soldier
// has no transition state machine.
#include "ai/units/AiUnitTestSupport.h"
#include "ai/units/OutpostAiFixture.h"

#include "ai/ground/InfantryAnimationTables.h"
#include "ai/ground/cMachineGunAI.h"
#include "core/cTempDataDirectory.h"
#include "core/cWarningCounter.h"

#include "Vision/VTransitionManager.h"
#include "Vision/VTransitionStateMachine.h"
#include "Vision/VisAnimSequenceSet_cl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr const char* SET_PATH = "data\\level\\asset\\units\\infantry.anim";
constexpr const char* TABLE_PATH = "data\\level\\asset\\units\\infantry.vTransition";

// Adds nothing to the outpost fixture: the separate type gives the test its own suite name, and
// the soldiers come from the registry the base fills.
class OutpostInfantryAnimation : public OutpostAiFixture
{
};

constexpr const char* SETTINGS = R"(
Rifle.WeaponCategory = Ballistic
Rifleman.EntityClass = Unit_Infantry
Rifleman.mWeaponNamePrimary = Rifle
)";

class InfantryAnimationFiles : public AiUnitFixture
{
protected:
    InfantryAnimationFiles() : AiUnitFixture(SETTINGS) {}

    // The cache is emptied on both sides of a test. Tables left from an earlier test would hide
    // the missing files here, and tables read from this test's temporary files must not reach
    // later ones.
    void SetUp() override
    {
        AiUnitFixture::SetUp();
        ClearInfantryAnimCache();
    }
    void TearDown() override
    {
        ClearInfantryAnimCache();
        AiUnitFixture::TearDown();
    }

    // Returns null when the unit is not a cMachineGunAI, which the callers assert on. The model
    // file name is set before any SetupAnimation call, and its folder is the one that holds the
    // two animation files.
    cMachineGunAI* Rifleman()
    {
        cUnitDesc desc;
        desc.className = "cMachineGunAI";
        desc.settingsKey = "Rifleman";
        auto* unit = dynamic_cast<cMachineGunAI*>(MakeUnit(desc));
        if (unit)
            unit->SetModelFileName("data\\level\\asset\\units\\soldier.Model");
        return unit;
    }

    // Holds the files this test writes. It starts without either of them, so the test can add the
    // set first and the table later and watch what changes.
    cTempDataDirectory mData;
    cWarningCounter mWarnings;
};
}

TEST_F(OutpostInfantryAnimation, EverySoldierAnimatesWithTheOneTableOfTheInfantryFiles)
{
    // Loads the same two paths the soldiers use. The pointer comparison below works because the
    // manager hands out one shared table for the same files; a second copy with equal contents
    // would fail it.
    VisAnimSequenceSet_cl* set = VTransitionManager::LoadAnimSequenceSet(SET_PATH);
    ASSERT_NE(set, nullptr);
    const VTransitionTable* table = VTransitionManager::LoadTransitionTable(set, TABLE_PATH);
    ASSERT_NE(table, nullptr);
    std::vector<std::string> soldiers;
    // Walks the lists of all teams, since the soldiers are spread over several sides. Units of
    // other classes fail the cast and are skipped.
    for (uint32_t team = 0; team < mRegistry->GetTeamListCount(); ++team)
        for (const cEntityHandle& handle : mRegistry->GetTeamList(static_cast<int>(team)))
            if (auto* soldier = dynamic_cast<cMachineGunAI*>(handle.Get()))
            {
                const VTransitionStateMachine* machine = soldier->GetTransitionStateMachine();
                ASSERT_NE(machine, nullptr) << soldier->GetScriptId().AsChar();
                EXPECT_EQ(machine->GetTransitionTable(), table) << soldier->GetScriptId().AsChar();
                soldiers.emplace_back(soldier->GetScriptId().AsChar());
            }
    EXPECT_GE(soldiers.size(), 6u) << "the field's four soldiers and the two villagers";

    // Every sequence the animation tables may ask for is in the set: none falls back.
    for (int32_t animationSet = 0; animationSet < 4; ++animationSet)
        for (int32_t id = 1; id <= 76; ++id)
            if (const char* name = InfantryAnimationName(animationSet, id))
            {
                // Ids without a name give null and are passed over, so gaps in the numbering from
                // 1 to 76 are allowed.
                EXPECT_TRUE(table->HasSequence(name)) << name;
            }
    EXPECT_FLOAT_EQ(table->GetBlendTime("Gun_Idle1", "Gun_Attack"), 0.2f);
}

// One soldier goes through three stages: no files, the sequence set alone, then set and table.
// SetupAnimation is called again at each stage, so a failed attempt must not stop a later one from
// succeeding.
TEST_F(InfantryAnimationFiles, WithoutTheFilesASoldierHasNoMachineAndWithThemItPlaysTheirs)
{
    cMachineGunAI* soldier = Rifleman();
    ASSERT_NE(soldier, nullptr);
    // Cleared after the soldier is made, so that the count of 1 covers SetupAnimation alone.
    mWarnings.Clear();
    soldier->SetupAnimation();
    EXPECT_EQ(soldier->GetTransitionStateMachine(), nullptr);
    ASSERT_EQ(mWarnings.GetCount(), 1);
    EXPECT_NE(mWarnings.GetTexts()[0].find("infantry.anim' refused: the file is missing"), std::string::npos)
        << mWarnings.GetTexts()[0];
    soldier->SetAnimState(5, 0);
    soldier->UpdateAnimation();
    EXPECT_EQ(soldier->GetShownAnimState(), 0) << "requests without a machine are ignored";

    // A set without the table is no machine either.
    mData.Write(SET_PATH, R"({"sequences": [
        {"name": "Gun_Idle1", "seconds": 2, "looped": true},
        {"name": "Gun_Attack", "seconds": 0.5, "looped": false}]})");
    mWarnings.Clear();
    soldier->SetupAnimation();
    EXPECT_EQ(soldier->GetTransitionStateMachine(), nullptr);
    ASSERT_EQ(mWarnings.GetCount(), 1);
    EXPECT_NE(mWarnings.GetTexts()[0].find("infantry.vTransition' refused"), std::string::npos)
        << mWarnings.GetTexts()[0];

    mData.Write(TABLE_PATH, R"({"defaultBlendSeconds": 0.05,
        "blends": [{"from": "Gun_Idle1", "to": "Gun_Attack", "seconds": 0.3}]})");
    soldier->SetupAnimation();
    VTransitionStateMachine* machine = soldier->GetTransitionStateMachine();
    ASSERT_NE(machine, nullptr);
    EXPECT_STREQ(machine->GetStateName(), "Gun_Idle1") << "the starting animation \"Stand\"";
    // A second soldier set up from the same files must get a machine of its own that points to the
    // same table.
    cMachineGunAI* other = Rifleman();
    ASSERT_NE(other, nullptr);
    other->SetupAnimation();
    ASSERT_NE(other->GetTransitionStateMachine(), nullptr);
    EXPECT_EQ(other->GetTransitionStateMachine()->GetTransitionTable(), machine->GetTransitionTable());

    // The file's blend and the sequence's length and loop.
    soldier->SetAnimState(5, 0);
    soldier->UpdateAnimation();
    EXPECT_STREQ(machine->GetStateName(), "Gun_Attack");
    // Starts at 1 because the update that began the attack already counts as a step. The limit of
    // 100 keeps a blend that does not finish from hanging the test.
    int steps = 1;
    while (machine->IsBlending() && steps < 100)
    {
        soldier->UpdateAnimation();
        ++steps;
    }
    EXPECT_EQ(steps, 6) << "0.3 s of blend at 0.05 s a step";
    ASSERT_NE(machine->GetActiveControl(), nullptr);
    EXPECT_FLOAT_EQ(machine->GetActiveControl()->GetLength(), 0.5f);
    EXPECT_FALSE(machine->GetActiveControl()->IsEndReached());
    // The count runs on from the blend, because the attack's own time advances while it blends in:
    // 0.5 s at 0.05 s a step is 10 steps, of which 6 are already used. The tolerance of one step
    // absorbs rounding in the summed time.
    while (!machine->GetActiveControl()->IsEndReached() && steps < 100)
    {
        soldier->UpdateAnimation();
        ++steps;
    }
    EXPECT_NEAR(steps, 10, 1) << "the one-shot attack ends after 0.5 s";
    soldier->UpdateAnimation();
    EXPECT_FLOAT_EQ(machine->GetActiveControl()->GetTime(), 0.5f) << "and stays at its end: not looped";
    // An animation the set has no sequence for, nor the idle fall-backs, keeps the one playing.
    soldier->SetAnimState(4, 0);
    soldier->UpdateAnimation();
    EXPECT_STREQ(machine->GetStateName(), "Gun_Attack");
}
