/*
 * Raises a building's alarm level step by step and reports it once when it is full. Each record's
 * Update moves its own level, then has the manager compare the records and set the one shared bar.
 * The mission hears of a full alarm by the building's object key and script id.
 */
#include "ai/units/cBuildingAlertComponent.h"

#include "MyGameManager.h"
#include "states/cGameState.h"
#include "entities/cStaticBaseEntity.h"
#include "entities/tComponentManagerTable.h"
#include "mission/cMission.h"
#include "ui/cGuiOverlay.h"

#include <algorithm>

void cBuildingAlertComponent::OnCreate()
{
    mFillRatePerSecond = 0.0f;
    mLevel = 0.0f;
    mMaximum = 0.0f;
    mAlerted = 0;
}

void cBuildingAlertComponent::OnClear()
{
    // While a change of game state is pending the bar is left alone.
    if (!cGameState::IsChangePending())
        cBuildingAlertComponentManager::Instance().RefreshBar();
}

// The level moves by the fixed step, not the frame time, so every peer fills alike.
void cBuildingAlertComponent::Update(float)
{
    // The inner max keeps the upper bound from falling below 0, which std::clamp needs. At rate 10
    // a step of 0.05 s adds 0.5, so a maximum of 5 is full after about 10 steps.
    mLevel = std::clamp(mLevel + mFillRatePerSecond * COMPONENT_STEP_SECONDS, 0.0f, std::max(mMaximum, 0.0f));
    cBuildingAlertComponentManager::Instance().RefreshBar();
    if (mAlerted || mMaximum == 0.0f || mLevel < mMaximum || !mOwner)
        return;
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->RaiseBuildingAlert(mOwner->GetObjectKey(), mOwner->GetScriptId().AsChar());
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        overlay->SetBar2Visible(false);
    mAlerted = 1;
}

void cBuildingAlertComponentManager::RefreshBar() const
{
    cGuiOverlay* overlay = cGuiOverlay::Instance();
    if (!overlay)
        return;
    const cBuildingAlertComponent* fullest = nullptr;
    for (uint32_t pos = 0; pos < mRecords.GetCount(); ++pos)
    {
        const cBuildingAlertComponent& record = mRecords.At(pos);
        // A record with a negative index does not count; the strict comparison keeps the earlier
        // record on a tie.
        if (record.mIndex >= 0 && (!fullest || record.mLevel > fullest->mLevel))
            fullest = &record;
    }
    if (!fullest)
    {
        overlay->SetBar2Value(0.0f);
        return;
    }
    overlay->SetBar2Visible(true);
    // An alarm without a maximum has nothing to fill: its bar reads 0.
    overlay->SetBar2Value(fullest->mMaximum > 0.0f ? fullest->mLevel / fullest->mMaximum * 100.0f : 0.0f);
}

cBuildingAlertComponentManager& cBuildingAlertComponentManager::Instance()
{
    static cBuildingAlertComponentManager manager;
    return manager;
}

cComponentManagerBase* BuildingAlert_GetManager() { return &cBuildingAlertComponentManager::Instance(); }
