#include "ai/cBuildingAlertComponent.h"

#include <algorithm>

namespace
{
constexpr float STEP_SECONDS = 0.05f;
}

void cBuildingAlertComponent::OnCreate()
{
    mFillRatePerSecond = 0.0f;
    mLevel = 0.0f;
    mMaximum = 0.0f;
    mAlerted = 0;
}

// The level moves by the fixed step, not the frame time, so every peer fills alike.
void cBuildingAlertComponent::Update(float)
{
    mLevel = std::clamp(mLevel + mFillRatePerSecond * STEP_SECONDS, 0.0f, std::max(mMaximum, 0.0f));
}

cBuildingAlertComponentManager& cBuildingAlertComponentManager::Instance()
{
    static cBuildingAlertComponentManager manager;
    return manager;
}

cComponentManagerBase* BuildingAlert_GetManager() { return &cBuildingAlertComponentManager::Instance(); }
