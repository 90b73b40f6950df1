/*
 * Puts the process into the state of a host in play and drives it by hand, one fixed step at a
 * time. Setup saves the message handlers and the clock, which are static and shared by all tests,
 * before registration replaces them, and teardown puts them back. Tests create units registered in
 * the network entity table, send messages to them and then step, since a message takes effect in a
 * later step and not at the call. Code that checks a result right after sending has to deliver
 * first.
 */
#pragma once
#include "ai/units/AiUnitTestSupport.h"

#include "ai/units/AiUnitsRegistration.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/units/cRespawn.h"
#include "ai/units/cUnitActivateTimer.h"
#include "states/cGameState.h"
#include "entities/PendingDestruction.h"
#include "entities/cComponentManagerBase.h"
#include "entities/cComponentManagerBase2.h"
#include "msggen/msGenDamageOverTime.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenRespawnUnit.h"
#include "msggen/msGenSetHP.h"
#include "net/cMsgStream.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "player/cPlayer.h"

#include <gtest/gtest.h>

#include <vector>

// Units of a single-player host in play: messages sent in one step execute in the next,
// the component managers step as the mission steps them.
class UnitLifeFixture : public AiUnitFixture
{
protected:
    explicit UnitLifeFixture(const char* settingsText) : AiUnitFixture(settingsText) {}

    void SetUp() override
    {
        AiUnitFixture::SetUp();
        // A fatal failure in the base setup returns from that function only, so it has to be
        // checked here before the shared state is changed.
        if (HasFatalFailure())
            return;
        MyGameManager::GlobalManager().ClearPlayers();
        mPreviousClock = cMsgStream::sCurrentTimeMs;
        // Saved before the two register calls below, which install the handlers under test.
        mPrevious = {cMsgSetHP::sHandler, cMsgKill::sHandler, cMsgDamageOverTime::sHandler,
                     cMsgRespawnUnit::sHandler};
        // A frozen clock keeps the stream's time the same in every run; time in the tests passes
        // by counted steps.
        cMsgStream::sCurrentTimeMs = [] { return 1000u; };
        BaseEntity_RegisterMessageHandlers();
        AiUnits_Register();
        Net().GetPlayerManager()->SetHostPlayer(true);
        Net().SetState(cNetworkManager::STATE_IN_GAME);
        // Respawns do not execute in this state; a test that waits for one requests PLAY itself.
        cGameState::RequestGameState(cGameState::NONE);
        PendingDestruction_Clear();
        ComponentManagers2_ResetAll();
    }

    void TearDown() override
    {
        // Messages still queued are dropped so that none is carried over into the next test.
        Net().ClearQueues();
        cGameState::RequestGameState(cGameState::TITLE);
        PendingDestruction_Clear();
        cMsgSetHP::sHandler = mPrevious.setHP;
        cMsgKill::sHandler = mPrevious.kill;
        cMsgDamageOverTime::sHandler = mPrevious.damageOverTime;
        cMsgRespawnUnit::sHandler = mPrevious.respawn;
        cMsgStream::sCurrentTimeMs = mPreviousClock;
        AiUnitFixture::TearDown();
    }

    static cNetworkManager& Net() { return *MyGameManager::GlobalManager().GetNetworkManager(); }

    // Returns null when the unit could not be made, which callers check. A failed registration is
    // reported but does not end the test.
    cAiUnit* Live(cUnitDesc desc)
    {
        cAiUnit* unit = MakeUnit(desc);
        if (unit)
        {
            EXPECT_NE(Net().GetEntityTable()->Register(unit), 0u);
        }
        return unit;
    }

    // The settings text given to the fixture has to hold the values of the key "Soldier".
    cAiUnit* Soldier(const char* respawnCount = "", const char* activateTime = "")
    {
        cUnitDesc desc;
        desc.className = "cMachineGunAI";
        desc.settingsKey = "Soldier";
        desc.position = VisVector_cl(10.0f, 20.0f, 0.0f);
        desc.respawnCount = respawnCount;
        desc.activateTime = activateTime;
        return Live(desc);
    }

    // Messages from earlier steps run first, then the managers work on their outcome, and what was
    // sent meanwhile is flushed last.
    static void Step()
    {
        Net().Update();
        ComponentManagers_UpdateFrameList();
        ComponentManagers2_UpdateGroupA();
        Net().Flush();
    }

    static void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Step();
    }

    // Steps until the predicate holds; the number of steps taken, or -1 past the limit.
    template <class tDone>
    static int StepsUntil(tDone done, int limit = 1000)
    {
        // The predicate is tested before each step, so 0 means it held already. It is not tested
        // after the last one: a limit of 3 accepts 0, 1 or 2 steps.
        for (int i = 0; i < limit; ++i)
        {
            if (done())
                return i;
            Step();
        }
        return -1;
    }

    // A message sent now has executed after this (it waits for the next network frame).
    static void Deliver() { Steps(2); }

    static void SendKill(cAiUnit& unit, bool dying, float burnTime)
    {
        cMsgKill* msg = CreateMsgKill();
        // Leaves this helper only; the calling test goes on without the kill having been sent.
        ASSERT_NE(msg, nullptr);
        msg->mDying = dying ? 1 : 0;
        msg->mBurnTime = burnTime;
        Net().Send(&unit, msg, cNetworkManager::TARGET_ALL);
    }

    struct cHandlers
    {
        // decltype keeps each saved pointer in step with the type of the handler it restores.
        decltype(cMsgSetHP::sHandler) setHP;
        decltype(cMsgKill::sHandler) kill;
        decltype(cMsgDamageOverTime::sHandler) damageOverTime;
        decltype(cMsgRespawnUnit::sHandler) respawn;
    } mPrevious{};
    decltype(cMsgStream::sCurrentTimeMs) mPreviousClock = nullptr;
};
