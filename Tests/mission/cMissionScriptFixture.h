#pragma once
// The mission with a level script loaded from text, a driving player with a unit to fly,
// and the network's step around each mission step.
#include "Support/cGameInPlayFixture.h"

#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "player/cPlayer.h"
#include "script/ScriptModuleGame.h"

#include "Vision/VScriptManager.h"

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lua.h>
}

// Every script here keeps a log: log(text) appends "text;" to the global `trace`.
constexpr const char* PRELUDE =
    "trace = ''\n"
    "function log(text) trace = trace .. tostring(text) .. ';' end\n";

class MissionScript : public cGameInPlayFixture
{
protected:
    void SetUp() override
    {
        cGameInPlayFixture::SetUp();
        (void)ScriptModule_OpenGame(VScriptManager::Global().GetLuaState());
        (void)ScriptModule_OpenText(VScriptManager::Global().GetLuaState());
        cMission::RegisterMissionHandlers();
        // The mission runs only while the driving player has a unit to fly.
        mPlayerUnit = static_cast<cBaseEntity*>(Vision::Game().CreateEntity("cBaseEntity", VisVector_cl(0, 0, 0)));
        mPlayerUnit->SetObjectKey("PlayerEntity");
        MyGameManager::GlobalManager().GetPlayer(0)->SetControlledUnit(mPlayerUnit);
        mErrorsBefore = VScriptManager::Global().GetErrorCount();
    }
    void TearDown() override
    {
        Mission().Reset();
        MyGameManager::GlobalManager().GetPlayer(0)->SetControlledUnit(nullptr);
        cMissionScript::sLocalOnly = 0;
        cGameInPlayFixture::TearDown();
    }

    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }

    bool Load(const std::string& body)
    {
        const std::string text = std::string(PRELUDE) + body;
        return Mission().LoadScript("test_mission.lua", text.c_str(), text.size());
    }
    // The script's trace, read through a code string.
    std::string Trace()
    {
        if (!Mission().GetScript()->Run("_G.exported = trace", "test"))
            return "<error>";
        lua_State* state = VScriptManager::Global().GetLuaState();
        lua_getglobal(state, "exported");
        std::string text = lua_tostring(state, -1) ? lua_tostring(state, -1) : "<nil>";
        lua_pop(state, 1);
        return text;
    }
    // Runs code in the script; false when it raised an error (its text in LastError()).
    bool Run(const char* code) { return Mission().GetScript()->Run(code, "test"); }
    static std::string LastError() { return VScriptManager::Global().GetLastError().AsChar(); }
    int NewErrors() const { return VScriptManager::Global().GetErrorCount() - mErrorsBefore; }

    // Mission steps with the network's step around each, so queued messages execute.
    void StepMission(int count)
    {
        for (int i = 0; i < count; ++i)
            Step([] { Mission().StepLevel(); });
    }

    int mErrorsBefore = 0;
    cBaseEntity* mPlayerUnit = nullptr;
};
