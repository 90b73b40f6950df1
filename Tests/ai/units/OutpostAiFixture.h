#pragma once
#include "core/cOutpostHostFixture.h"

#include "MyGameManager.h"
#include "ai/units/AiUnitsRegistration.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cBaseEntity.h"
#include "entities/cComponentManagerBase2.h"
#include "mission/cScriptEventQueue.h"
#include "msggen/msGenDamageOverTime.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenRespawnUnit.h"
#include "msggen/msGenSetHP.h"
#include "net/cNetworkManager.h"

#include <cstring>

// The outpost loading as the menu starts it, with the message effects the plug-in's start
// sets; EnterPlay (the walk fixture's) takes it into play. Its units are found by script id.
class OutpostAiFixture : public OutpostHostFixture
{
protected:
    // The outpost's units without its mission script.
    OutpostAiFixture() : OutpostHostFixture(eStart::LOADED, false, false) {}

    void SetUp() override
    {
        OutpostHostFixture::SetUp();
        if (HasFatalFailure())
            return;
        mRegistry = cUnitRegistry::Instance();
        ASSERT_NE(mRegistry, nullptr);
    }

    cAiUnit* Unit(const char* scriptId) const { return mRegistry->FindEntityByScriptId(scriptId); }

    static uint32_t StepCount() { return MyGameManager::GlobalManager().GetStepCount(); }

    static void SendKill(cAiUnit& unit, bool dying, float burnTime)
    {
        cMsgKill* msg = CreateMsgKill();
        ASSERT_NE(msg, nullptr);
        msg->mDying = dying ? 1 : 0;
        msg->mBurnTime = burnTime;
        cNetworkManager::Instance()->Send(&unit, msg, cNetworkManager::TARGET_ALL);
    }

    static int CountEvents(const char* name)
    {
        const cScriptEventQueue& queue = cScriptEventQueue::Instance();
        int count = 0;
        for (int i = 0; i < queue.GetCount(); ++i)
            count += std::strcmp(queue.Get(i)->mEventName, name) == 0 ? 1 : 0;
        return count;
    }

    cUnitRegistry* mRegistry = nullptr;
};
