#pragma once
#include "MyGameManager.h"
#include "states/cGameState.h"
#include "entities/EntityClassRegistry.h"
#include "entities/PendingDestruction.h"
#include "entities/cBaseEntity.h"
#include "entities/cBaseEntityClass.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenSetHP.h"
#include "net/cMsgStream.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

// The game manager started as the plug-in starts it, as a single-player host in play:
// HP changes and kills run when the network manager's next step executes them. The message
// clock and the set-HP and kill handlers are put back as they were when the test ends.
class cGameInPlayFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        Vision::SetApplication(&mApp);
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OneTimeInit();
        game.ClearPlayers();
        mPreviousClock = cMsgStream::sCurrentTimeMs;
        mPreviousSetHP = cMsgSetHP::sHandler;
        mPreviousKill = cMsgKill::sHandler;
        cMsgStream::sCurrentTimeMs = [] { return 1000u; };
        BaseEntity_RegisterMessageHandlers();
        Net().GetPlayerManager()->SetHostPlayer(true);
        Net().SetState(cNetworkManager::STATE_IN_GAME);
        // In play no game-state switch is pending, so kills take effect.
        cGameState::RequestGameState(cGameState::NONE);
        PendingDestruction_Clear();
    }

    void TearDown() override
    {
        Net().ClearQueues();
        cGameState::RequestGameState(cGameState::TITLE);
        PendingDestruction_Clear();
        Vision::Game().FreeRemovedEntities();
        EntityClassRegistry_Clear();
        cMsgSetHP::sHandler = mPreviousSetHP;
        cMsgKill::sHandler = mPreviousKill;
        cMsgStream::sCurrentTimeMs = mPreviousClock;
        MyGameManager& game = MyGameManager::GlobalManager();
        game.OnQuit();
        game.OneTimeDeInit();
        Vision::SetApplication(nullptr);
    }

    static cNetworkManager& Net() { return *MyGameManager::GlobalManager().GetNetworkManager(); }

    // A class of the given key with the same hit points at every difficulty, filed in the registry.
    cBaseEntityClass& AddClass(const char* key, float hp)
    {
        auto configuration = std::make_unique<cBaseEntityClass>(key);
        for (float& value : configuration->mHP.values)
            value = hp;
        cEntityClass* stored = EntityClassRegistry_Insert(std::move(configuration));
        EXPECT_NE(stored, nullptr);
        return *static_cast<cBaseEntityClass*>(stored);
    }

    // One network step, with the work done between its update and its flush.
    template <class tWork>
    static void Step(tWork during)
    {
        Net().Update();
        during();
        Net().Flush();
    }
    static void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Step([] {});
    }

    VisionApp_cl mApp;

private:
    uint32_t (*mPreviousClock)() = nullptr;
    cMsgSetHP::tHandler mPreviousSetHP = nullptr;
    cMsgKill::tHandler mPreviousKill = nullptr;
};
