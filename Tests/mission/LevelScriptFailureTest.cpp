// A level whose mission script does not load runs nothing past the published camera: its
// units do not think and no mission time passes. The same level with a script that loads runs.
#include "core/GameWalkFixture.h"

#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct ScriptCase
{
    const char* name;
    const char* script;
    bool runs;
};

class LevelScriptFailure : public GameWalkFixture, public ::testing::WithParamInterface<ScriptCase>
{
protected:
    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }
    static cAiUnit* Unit(const char* scriptId) { return cUnitRegistry::Instance()->FindEntityByScriptId(scriptId); }
};

const char* const GUARDS[] = {"guard_1", "guard_2", "guard_3", "guard_4"};
}  // namespace

TEST_P(LevelScriptFailure, OnlyALevelWhoseScriptLoadedStepsItsUnitsAndTime)
{
    const ScriptCase& c = GetParam();
    cMission::sLevelScriptsEnabled = true;
    mScratch.Write("data\\level\\outpost\\outpost_mission.lua", c.script);
    StartFirstLevelAsHost();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(Mission().HasScript(), c.runs);
    // The players take their seats before the script loads: the level has its gunship.
    const cPlayer* driving = Mission().GetDrivingPlayer();
    ASSERT_TRUE(driving && driving->GetControlledUnit());
    // Within the guards' reach, the gunship is what their target search finds.
    cAiUnit* heli = Unit("player_heli");
    ASSERT_NE(heli, nullptr);
    heli->Teleport(VisVector_cl(1500.0f, 1000.0f, 300.0f));
    EnterPlay();
    if (HasFatalFailure())
        return;
    const bool targeted = RunFramesUntil(
        [&]
        {
            for (const char* guard : GUARDS)
                if (Unit(guard)->GetTargetEntity() != heli)
                    return false;
            return true;
        },
        20);
    RunFrame();
    // The guards' target search is a unit step: with a failed script it never finds the
    // gunship in their reach (the suites with scripts off show it finding it).
    if (!c.runs)
    {
        EXPECT_FALSE(targeted);
    }
    EXPECT_EQ(Mission().GetMissionTime() > 0.0f, c.runs);
    EXPECT_EQ(Mission().IsLevelRunning(), c.runs);
}

INSTANTIATE_TEST_SUITE_P(Scripts, LevelScriptFailure,
                         ::testing::Values(ScriptCase{"loads", "function Init(mission)\nend\n", true},
                                           ScriptCase{"syntax_error", "function Init(mission)\n    x = \n", false},
                                           ScriptCase{"error_while_loading", "local broken = nil + 1\n", false}),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });
