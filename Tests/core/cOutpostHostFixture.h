#pragma once
// The first level, the outpost, started by this peer as host as the menu's start does, with the
// message effects the plug-in's start sets; the test program's own are put back after each test.
#include "core/GameWalkFixture.h"

#include "ai/units/AiUnitsRegistration.h"
#include "entities/cBaseEntity.h"
#include "entities/cComponentManagerBase2.h"
#include "mission/cMission.h"
#include "msggen/msGenDamageOverTime.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenRespawnUnit.h"
#include "msggen/msGenSetHP.h"
#include "player/cPlayer.h"

class OutpostHostFixture : public GameWalkFixture
{
protected:
    // How far the set-up takes the level.
    enum class eStart
    {
        LOADED,          // loaded, the play state not yet entered
        IN_PLAY,         // in play, the opening cutscene running
        AFTER_CUTSCENE,  // in play, the cutscene played out and the player flying
    };

    explicit OutpostHostFixture(eStart start = eStart::LOADED, bool missionHandlers = false,
                                bool levelScripts = true)
        : mStart(start), mMissionHandlers(missionHandlers), mLevelScripts(levelScripts)
    {
    }

    void SetUp() override
    {
        GameWalkFixture::SetUp();
        if (HasFatalFailure())
            return;
        cMission::sLevelScriptsEnabled = mLevelScripts;
        mPrevious = {cMsgSetHP::sHandler, cMsgKill::sHandler, cMsgDamageOverTime::sHandler,
                     cMsgRespawnUnit::sHandler};
        BaseEntity_RegisterMessageHandlers();
        AiUnits_Register();
        if (mMissionHandlers)
            cMission::RegisterMissionHandlers();
        // The heap-stored managers are empty and have their storage.
        ComponentManagers2_ResetAll();
        StartFirstLevelAsHost();
        if (HasFatalFailure() || mStart == eStart::LOADED)
            return;
        EnterPlay();
        if (HasFatalFailure() || mStart == eStart::IN_PLAY)
            return;
        ASSERT_TRUE(RunFramesUntil([] { return !Mission().IsCutsceneRunning(); }, 600));
    }

    void TearDown() override
    {
        GameWalkFixture::TearDown();
        cMsgSetHP::sHandler = mPrevious.setHP;
        cMsgKill::sHandler = mPrevious.kill;
        cMsgDamageOverTime::sHandler = mPrevious.damageOverTime;
        cMsgRespawnUnit::sHandler = mPrevious.respawn;
    }

    static cPlayer& Player() { return *MyGameManager::GlobalManager().GetPlayer(0); }
    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }

private:
    eStart mStart;
    bool mMissionHandlers;
    bool mLevelScripts;
    struct
    {
        decltype(cMsgSetHP::sHandler) setHP;
        decltype(cMsgKill::sHandler) kill;
        decltype(cMsgDamageOverTime::sHandler) damageOverTime;
        decltype(cMsgRespawnUnit::sHandler) respawn;
    } mPrevious{};
};
