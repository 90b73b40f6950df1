#pragma once
// The outpost in play with module "game" open, the mission's handlers in place, and a way
// to play as the host or as the joiner of a two-peer game.
#include "ai/units/OutpostAiFixture.h"

#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "player/cPlayer.h"
#include "script/ScriptModuleGame.h"

#include "Vision/VScriptManager.h"

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lua.h>
}

class MissionCommands : public OutpostAiFixture
{
protected:
    void SetUp() override
    {
        OutpostAiFixture::SetUp();
        if (HasFatalFailure())
            return;
        EnterPlay();
        if (HasFatalFailure())
            return;
        (void)ScriptModule_OpenGame(VScriptManager::Global().GetLuaState());
        cMission::RegisterMissionHandlers();
        // The level's script gives the player the gunship; the markers follow the player's unit.
        Player(0).SetControlledUnit(Unit("PLAYER_HELI"));
        const std::string script = "function Init(m) end\n";
        ASSERT_TRUE(Mission().LoadScript("commands_mission.lua", script.c_str(), script.size()));
    }
    void TearDown() override
    {
        cMissionScript::sLocalOnly = 0;
        Player(0).SetControlledUnit(nullptr);
        if (cNetworkManager* network = cNetworkManager::Instance())
        {
            network->ClearQueues();
            network->GetPlayerManager()->SetHostPlayer(true);
        }
        OutpostAiFixture::TearDown();
    }

    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }
    static cNetworkManager& Net() { return *cNetworkManager::Instance(); }
    static cPlayer& Player(int index) { return *MyGameManager::GlobalManager().GetPlayer(index); }

    // Two peers in play; this one is the host (peer 0) or the joiner (peer 1).
    static void PlayAsPeer(uint32_t localPeer)
    {
        cNetworkPlayerManager& players = *Net().GetPlayerManager();
        players.SetHostPlayer(true);
        ASSERT_NE(players.AddPlayer(1), nullptr);
        players.SetLocalPlayer(localPeer);
        Net().SetState(cNetworkManager::STATE_IN_GAME);
        ASSERT_EQ(Net().IsHost(), localPeer == 0);
        ASSERT_EQ(Net().GetPlayerCount(), 2u);
    }

    // Runs code as the mission's script; false when it raised an error.
    static bool Run(const std::string& code) { return Mission().GetScript()->Run(code.c_str(), "test"); }
    static std::string LastError() { return VScriptManager::Global().GetLastError().AsChar(); }
    // A global of the script as text ("nil" for nil).
    static std::string Global(const char* name)
    {
        const std::string code = std::string("_G.exported = tostring(") + name + ")";
        if (!Run(code))
            return "<error>";
        lua_State* state = VScriptManager::Global().GetLuaState();
        lua_getglobal(state, "exported");
        std::string text = lua_tostring(state, -1) ? lua_tostring(state, -1) : "<nil>";
        lua_pop(state, 1);
        return text;
    }
};
