#include "mission/cMission.h"

#include "audio/cMusicManager.h"
#include "core/DebugLog.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "cGameState.h"
#include "mission/cScriptEventQueue.h"
#include "Vision/VisBaseEntity_cl.h"
#include "entities/cComponentManagerBase.h"
#include "entities/cComponentManagerBase2.h"
#include "entities/cEntityNotifyQueue.h"
#include "entities/PendingDestruction.h"
#include "entities/cIndestructibleStatic.h"
#include "entities/cPhysXEntity.h"

#include "SkerrowModule.h"
#include "Vision/VVarTableRegistration.h"

#include <algorithm>
#include <cmath>

namespace
{
cMusicManager* gMusicManager = nullptr;
}

V_IMPLEMENT_SERIAL(cMission, VisTypedEngineObject_cl, 0, &gSkerrowModule)
// Scripts reach the mission by its engine type; it has no variables of its own.
V_START_VAR_TABLE(cMission, VisTypedEngineObject_cl, "cMission", 0, nullptr)
V_END_VAR_TABLE

cMission::~cMission() = default;

void cMission::Update()
{
    ComponentManagers_UpdateFrameList();
    ComponentManagers2_UpdateGroupA();
    EntityNotifyQueue_Flush();
    PendingDestruction_Process();
}

void cMission::FrameTick(float frameSeconds)
{
    ComponentManagers_UpdateRenderList(frameSeconds);
    ComponentManagers2_UpdateGroupB(frameSeconds);
}

void cMission::Reset()
{
    ComponentManagers_ResetAll();
    ComponentManagers2_ResetAll();
    cIndestructibleStatic::ResetTable();
    cPhysXEntity::ClearGlobalLists();
    mDelayedCalls.clear();
    mStartedLevel = nullptr;
}

void cMission::StartLevel(const cLevelRecord* level)
{
    mStartedLevel = level;
    ++mLevelStarts;
}

void cMission::DelayedCall(float delaySeconds, const char* statement, bool flag)
{
    if (!statement || !std::isfinite(delaySeconds) || mDelayedCalls.size() >= MAX_DELAYED_CALLS)
        return;
    mDelayedCalls.push_back({std::max(delaySeconds, 0.0f), statement});
}

void cMission::RaiseStartBuildingAlert(const char* objectKey, const char* scriptId)
{
    if (sScriptEventSink)
        sScriptEventSink("Event_StartBuildingAlert", objectKey ? objectKey : "", scriptId ? scriptId : "");
}

void cMission::PostScriptEvent(VisBaseEntity_cl* entity, const char* eventName, const char* parameter)
{
    if (cGameState::GetCurrentGameState() != cGameState::PLAY)
        return;
    const char* key = entity ? entity->GetObjectKey() : "";
    (void)cScriptEventQueue::Instance().Push(key, entity ? entity->GetEntityKey() : "", eventName, parameter);
}

void cMission::ReadBalanceFactors(cSettingsDatabase& settings)
{
    struct cFactor
    {
        const char* key;
        float* value;
    };
    const cFactor factors[] = {{"BalanceHack_EnemyWeaponDamageMul", &mBalanceEnemyWeaponDamageMul},
                               {"BalanceHack_EnemyHPBalanceMul", &mBalanceEnemyHPBalanceMul},
                               {"BalanceHack_PlayerWeaponDamageMul", &mBalancePlayerWeaponDamageMul}};
    cSettingsGroup& group = settings.GetGroup("PlayerHack");
    for (const cFactor& factor : factors)
    {
        float value = 1.0f;
        // The enemy HP factor divides damage: zero or worse would make every hit lethal.
        if (group.GetFloat(factor.key, &value) && !(std::isfinite(value) && value > 0.0f))
        {
            DebugLog("PlayerHack.%s = %g is not a positive number, 1 used", factor.key, value);
            value = 1.0f;
        }
        *factor.value = value;
    }
}

void cMission::AddKilledEntity(int32_t handleIndex, int32_t handleSerial)
{
    const int64_t packed = (static_cast<int64_t>(handleIndex) << 32) | static_cast<uint32_t>(handleSerial);
    if (std::find(mKilledEntities.begin(), mKilledEntities.end(), packed) == mKilledEntities.end())
        mKilledEntities.push_back(packed);
}

// One music manager for the game, whichever mission asks first.
cMusicManager* cMission::GetMusicManager()
{
    if (!gMusicManager)
        gMusicManager = new cMusicManager();
    return gMusicManager;
}

void cMusicManager::Destroy()
{
    delete gMusicManager;
    gMusicManager = nullptr;
}
