/*
 * Brings the level into play, hands player 0 the level's player entity and loads a script whose
 * event handlers write to a text trace. Tests run Lua through Run, advance the mission with
 * StepMission and compare Trace with the expected order of events.
 */
#pragma once
// The outpost in play with a test's own mission script: the held raiders, their drop
// points and the crates are the level's. The mission is stepped directly, so only the
// mission's own work runs between two looks.
#include "ai/units/OutpostAiFixture.h"

#include "core/cMersenneTwister.h"
#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "mission/cSupply.h"
#include "mission/cWave.h"
#include "player/cPlayer.h"
#include "script/ScriptModuleGame.h"

#include "Vision/VScriptManager.h"

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lua.h>
}

class OutpostControllers : public OutpostAiFixture
{
protected:
    // Each handler appends its name and stage index with a closing semicolon, so stage 0 started
    // and then won reads "wave0;win0;".
    static constexpr const char* PRELUDE =
        "trace = ''\n"
        "function log(text) trace = trace .. tostring(text) .. ';' end\n"
        "function Event_Wave(m, i) log('wave' .. i) end\n"
        "function Event_WaveWin(m, i) log('win' .. i) end\n"
        "function Event_TimeLeft(m) log('timeleft') end\n";

    void SetUp() override
    {
        OutpostAiFixture::SetUp();
        // A failed ASSERT returns only from the function it stands in, so SetUp must ask before
        // going on.
        if (HasFatalFailure())
            return;
        EnterPlay();
        if (HasFatalFailure())
            return;
        (void)ScriptModule_OpenGame(VScriptManager::Global().GetLuaState());
        cMission::RegisterMissionHandlers();
        cBaseEntity* found[1] = {};
        ASSERT_EQ(mRegistry->FindByObjectKey("PlayerEntity", found, 1), 1);
        mPlayerUnit = found[0];
        MyGameManager::GlobalManager().GetPlayer(0)->SetControlledUnit(mPlayerUnit);
        // A fixed seed makes random draws repeat from run to run.
        cMersenneTwister::Global().Seed(20261213u);
        const std::string text = std::string(PRELUDE) + "function Init(m) end\n";
        ASSERT_TRUE(Mission().LoadScript("test_mission.lua", text.c_str(), text.size()));
    }

    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }

    bool Run(const char* code) { return Mission().GetScript()->Run(code, "test"); }
    static std::string LastError() { return VScriptManager::Global().GetLastError().AsChar(); }

    std::string Trace()
    {
        // lua_getglobal looks in the global table, so the script's trace is first copied there.
        if (!Run("_G.exported = trace"))
            return "<error>";
        lua_State* state = VScriptManager::Global().GetLuaState();
        lua_getglobal(state, "exported");
        // lua_tostring gives null for nil, which must not reach std::string. The text is copied
        // before the pop, after which Lua may free it.
        std::string text = lua_tostring(state, -1) ? lua_tostring(state, -1) : "<nil>";
        lua_pop(state, 1);
        return text;
    }

    static void StepMission(int count)
    {
        for (int i = 0; i < count; ++i)
            Mission().StepLevel();
    }

    cBaseEntity* mPlayerUnit = nullptr;
};
