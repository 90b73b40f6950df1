// The mission's controllers: waves and gates, supply drops, the random points they draw
// from, the names objective positions give, and the countdown as the waves hold it.
#include "mission/cMission.h"

#include "core/ConsoleActions.h"
#include "MyGameManager.h"
#include "msggen/msGenCancelDropItemToArea.h"
#include "msggen/msGenDropItemToArea.h"
#include "mission/cEventActivator.h"
#include "mission/cObjectivePosition.h"
#include "mission/cRandomPosition.h"
#include "mission/cSupply.h"
#include "mission/cWave.h"

#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cstdint>

namespace
{
// As the countdown's own limit: whole seconds stay exact in its float value.
constexpr int64_t MAX_COUNT_DOWN_SECONDS = 1000000;
}

void cMission::RegisterNamedEntity(const char* name, VisBaseEntity_cl* entity)
{
    if (!name || name[0] == '\0' || !entity)
        return;
    (void)mEntityNameCache.try_emplace(VString(name), entity);
}

void cMission::UnregisterNamedEntity(const VisBaseEntity_cl* entity)
{
    std::erase_if(mEntityNameCache, [entity](const auto& entry) { return entry.second == entity; });
}

VisBaseEntity_cl* cMission::FindNamedEntity(const char* name) const
{
    if (!name || name[0] == '\0')
        return nullptr;
    const auto found = mEntityNameCache.find(VString(name));
    return found == mEntityNameCache.end() ? nullptr : found->second;
}

void cMission::StepControllers()
{
    if (cWave* wave = cWave::Existing())
    {
        wave->Update();
        wave->UpdateGates();
    }
    if (cSupply* supply = cSupply::Existing())
        supply->Update();
}

void cMission::ResetControllers()
{
    if (cWave* wave = cWave::Existing())
        wave->Reset();
    if (cSupply* supply = cSupply::Existing())
        supply->Clear();
    cRandomPosition::ClearRegistry();
    mEntityNameCache.clear();
    mSupplyStartHeight = 2000.0f;
}

void cMission::WaveWin()
{
    if (cWave* wave = cWave::Existing())
        wave->WinCurrentWave();
}

void cMission::PauseCountDown()
{
    mCountDownTimer.mPaused = true;
    mCountDownTimer.mPauseTime = 0.0f;
}

void cMission::ResumeCountDown()
{
    mCountDownTimer.mPaused = false;
    mCountDownTimer.mPauseTime = 0.0f;
}

void cMission::AddCountDownTime(int seconds)
{
    const int64_t limit = std::clamp<int64_t>(int64_t{mCountDownTimer.mLimit} + seconds, 0, MAX_COUNT_DOWN_SECONDS);
    mCountDownTimer.mLimit = static_cast<int>(limit);
    if (mCountDownTimer.mDirection < 0)
        mCountDownTimer.mValue = std::clamp(mCountDownTimer.mValue + static_cast<float>(seconds), 0.0f,
                                       static_cast<float>(MAX_COUNT_DOWN_SECONDS));
}

void cMission::RegisterControllerHandlers()
{
    cMsgDropItemToArea::sHandler = [](cMsgDropItemToArea& msg, VisBaseEntity_cl*) {
        if (cMission* mission = MyGameManager::GlobalManager().GetMission())
            mission->OnMsgDropItemToArea(msg);
    };
    cMsgCancelDropItemToArea::sHandler = [](cMsgCancelDropItemToArea& msg, VisBaseEntity_cl*) {
        if (cMission* mission = MyGameManager::GlobalManager().GetMission())
            mission->OnMsgCancelDropItemToArea(msg);
    };
    cConsoleServices& services = ConsoleActions_Services();
    services.HasWave = [] { return cWave::Existing() != nullptr; };
    services.WinCurrentWave = [] {
        if (cWave* wave = cWave::Existing())
            wave->WinCurrentWave();
    };
}

void cMission::FreeHelperEntities()
{
    VisGame_cl& game = Vision::Game();
    bool freed = false;
    for (int i = 0; i < game.GetEntityCount(); ++i)
    {
        VisBaseEntity_cl* entity = game.GetEntity(i);
        if (entity && !entity->IsRemoved() &&
            (dynamic_cast<cRandomPosition*>(entity) || dynamic_cast<cObjectivePosition*>(entity) ||
             dynamic_cast<cEventActivator*>(entity)))
        {
            entity->Free();
            freed = true;
        }
    }
    if (freed)
        game.FreeRemovedEntities();
}
