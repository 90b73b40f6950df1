// A hostile level script through the mission's own loader: each way round the budget ends in
// one error naming the script and the function, the game functions that make objects stop at
// their pools' capacities, and the mission goes on stepping with the script still loaded.
#include "mission/cMissionScriptFixture.h"

#include "mission/cSupply.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr long long BUDGET = 2000000;
// Repeats the value of BUDGET as text, so the two have to be changed together.
constexpr const char* OVER_BUDGET = "instruction budget of 2000000 exceeded";

class MissionScriptBudget : public MissionScript
{
protected:
    void SetUp() override
    {
        MissionScript::SetUp();
        // Set before a test loads its script, so Init already runs under the budget.
        VScriptManager::Global().SetLimits(BUDGET, VScriptManager::DEFAULT_MEMORY_CAP);
    }
    void TearDown() override
    {
        // The script manager is global, so these limits would otherwise carry over into later
        // tests.
        VScriptManager::Global().SetLimits(0, 0);
        MissionScript::TearDown();
    }
};
}

TEST_F(MissionScriptBudget, AHostileInitIsStoppedAndTheMissionGoesOn)
{
    // The first case loops again inside the error handler. The second spends its time backtracking
    // within a single string.find, as twelve 'a*' can split 3000 letters in a great many ways and
    // the final 'b' is missing. The last two keep calling game functions.
    const struct
    {
        const char* mName;
        const char* mInit;
    } cases[] = {
        {"message handler", "function Init(m) xpcall(function() while true do end end, function() while true do end end) end\n"},
        {"pattern", "function Init(m) string.find(string.rep('a', 3000), string.rep('a*', 12) .. 'b') end\n"},
        {"cameras in a loop", "function Init(m) while true do m:AddCutsceneCamera() end end\n"},
        {"supply groups in a loop", "function Init(m) local s = m:GetSupply() while true do s:AddObjects('none', '', 1) end end\n"},
    };
    for (const auto& test : cases)
    {
        // The counter runs on across the cases, so each compares with its own starting value.
        const int errors = VScriptManager::Global().GetErrorCount();
        ASSERT_TRUE(Load(std::string(test.mInit) + "function Event_Tick() log('tick') end\n")) << test.mName;
        EXPECT_EQ(VScriptManager::Global().GetErrorCount(), errors + 1) << test.mName;
        // rfind with position 0 matches only at the start of the message.
        EXPECT_EQ(LastError().rfind("test_mission.lua, function Init: ", 0), 0u) << test.mName << ": " << LastError();
        EXPECT_NE(LastError().find(OVER_BUDGET), std::string::npos) << test.mName << ": " << LastError();
        // Only an upper bound, as the budget may end the loop before the pool is full.
        EXPECT_LE(Mission().GetCutsceneCameraCount(), cMission::MAX_CUTSCENE_CAMERAS) << test.mName;
        EXPECT_LE(cSupply::Instance().GetGroups().size(), static_cast<size_t>(cSupply::MAX_GROUPS)) << test.mName;
        StepMission(3);
        EXPECT_TRUE(Mission().HasScript()) << test.mName;
        EXPECT_TRUE(Mission().CallScriptFunction("Event_Tick", "")) << test.mName;
        EXPECT_EQ(Trace(), "tick;") << test.mName;
        // Gives the next case a mission without this one's cameras.
        Mission().Reset();
    }
}

TEST_F(MissionScriptBudget, ObjectMakingFunctionsStopAtTheirPools)
{
    ASSERT_TRUE(Load("function Init(m) end\n"));
    // More calls than the pool holds; the surplus ones raise no error, so the chunk still
    // succeeds.
    EXPECT_TRUE(Run("for i = 1, 100 do self:AddCutsceneCamera() end"));
    EXPECT_EQ(Mission().GetCutsceneCameraCount(), cMission::MAX_CUTSCENE_CAMERAS);
    // Kept in a global so the next chunk can assert it.
    EXPECT_TRUE(Run("_G.refused = self:AddCutsceneCamera() == nil"));
    EXPECT_TRUE(Run("assert(refused)")) << LastError();
    EXPECT_TRUE(Run("local s = self:GetSupply() for i = 1, 300 do s:AddObjects('none', '', 1) end"));
    EXPECT_EQ(cSupply::Instance().GetGroups().size(), static_cast<size_t>(cSupply::MAX_GROUPS));
    // Steps the mission with both pools full before the reset clears the cameras.
    StepMission(2);
    Mission().Reset();
    EXPECT_EQ(Mission().GetCutsceneCameraCount(), 0);
}
