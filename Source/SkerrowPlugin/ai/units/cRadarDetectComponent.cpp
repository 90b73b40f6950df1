/*
 * Fills one shared meter while the main player's unit is high enough above the water, and tells
 * the mission when it is full. Init arms the meter; each manager step then runs the radar records,
 * which raise the level and restart the hold, and after them UpdateMeter, which shows, judges and
 * drains it. The cAiUnit methods tie a unit to its record through a slot index, with -1 for none.
 */
#include "ai/units/cRadarDetectComponent.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "entities/tComponentManagerTable.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"

#include <algorithm>
#include <cmath>

namespace
{
// The main player's unit; null without one.
const cBaseEntity* MainPlayerUnit()
{
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    return player ? dynamic_cast<const cBaseEntity*>(player->GetControlledUnit()) : nullptr;
}

// A level without water measures heights from 0.
float WaterLevel()
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    return mission && mission->mWaterHeightValid ? mission->GetWaterHeight() : 0.0f;
}
}

void cRadarDetectComponent::Update(float)
{
    const cBaseEntity* unit = MainPlayerUnit();
    if (!unit)
        return;
    // With water at 10 and a minimum height of 50, a unit at z 55 is only 45 up and goes unseen;
    // from z 60 on it is seen.
    if (mMinimumHeight > unit->GetPosition().z - WaterLevel())
        return;
    cRadarMeter& meter = cRadarDetectComponentManager::Instance().GetMeter();
    // Radars add up: two at 10 and 20 per second raise the level by 1.5 in a step of 0.05 s. The
    // inner max keeps the upper bound from falling below the lower one, which std::clamp does not
    // allow.
    meter.mLevel = std::clamp(meter.mLevel + mFillRatePerSecond * COMPONENT_STEP_SECONDS, 0.0f,
                              std::max(meter.mMaximum, 0.0f));
    meter.mHoldCounter = cRadarMeter::HOLD_STEPS;
}

void cRadarDetectComponentManager::Update(float dtSeconds)
{
    UpdateAll(dtSeconds);
    UpdateMeter();
}

void cRadarDetectComponentManager::UpdateMeter()
{
    cRadarMeter& meter = mMeter;
    // Written as a negated comparison so that NaN counts as off too; past this line the division
    // by mMaximum is sound.
    if (meter.mDetected || !(meter.mMaximum > 0.0f))
        return;
    cGuiOverlay* overlay = cGuiOverlay::Instance();
    if (overlay)
        overlay->SetBar2Value(meter.mLevel / meter.mMaximum * 100.0f);
    if (meter.mLevel > 0.0f && meter.mLevel >= meter.mMaximum)
    {
        // Set before the mission is told, so an Init made in answer to the event would not be
        // overwritten here.
        meter.mDetected = true;
        if (overlay)
            overlay->SetBar2Visible(false);
        if (cMission* mission = MyGameManager::GlobalManager().GetMission())
            mission->RaiseRadarDetected();
    }
    // A sighting sets the counter to 10 and this same step takes it to 9, so draining starts on
    // the ninth step after the last sighting. From then on the counter stays at 0 and each step
    // drains.
    if (meter.mHoldCounter > 0)
    {
        --meter.mHoldCounter;
        if (meter.mHoldCounter > 0)
            return;
    }
    meter.mLevel = std::clamp(meter.mLevel - meter.mDrainRatePerSecond * COMPONENT_STEP_SECONDS, 0.0f, meter.mMaximum);
}

void cRadarDetectComponentManager::Init(float maximum, float drainRatePerSecond)
{
    // An infinite or NaN maximum becomes 0, which leaves the meter off.
    mMeter.mMaximum = std::isfinite(maximum) ? maximum : 0.0f;
    mMeter.mDrainRatePerSecond = std::isfinite(drainRatePerSecond) ? drainRatePerSecond : 0.0f;
    mMeter.mLevel = 0.0f;
    mMeter.mDetected = false;
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
    {
        overlay->SetBar2Visible(true);
        overlay->SetBar2Value(0.0f);
    }
}

void cRadarDetectComponentManager::DeInit()
{
    // A maximum of 0 is what stops UpdateMeter; the level and the detected flag keep their values
    // until the next Init.
    mMeter.mMaximum = 0.0f;
    Reset();
}

cRadarDetectComponentManager& cRadarDetectComponentManager::Instance()
{
    static cRadarDetectComponentManager manager;
    return manager;
}

cComponentManagerBase* RadarDetect_GetManager() { return &cRadarDetectComponentManager::Instance(); }

cAlertComponentManager& cAlertComponentManager::Instance()
{
    static cAlertComponentManager manager;
    return manager;
}

cComponentManagerBase* Alert_GetManager() { return &cAlertComponentManager::Instance(); }

bool cAiUnit::AddToRadarDetect(float minimumHeight, float fillRatePerSecond)
{
    cRadarDetectComponentManager& manager = cRadarDetectComponentManager::Instance();
    // A unit has one record: a repeated call finds it and only changes its values.
    cRadarDetectComponent* record = manager.Find(mRadarSlot, this);
    if (!record)
    {
        mRadarSlot = manager.Add(this);
        record = manager.Find(mRadarSlot, this);
    }
    // Add may yield no record, which shows as a second failed Find; the caller then gets false.
    if (!record)
        return false;
    record->mMinimumHeight = minimumHeight;
    record->mFillRatePerSecond = fillRatePerSecond;
    return true;
}

void cAiUnit::RemoveFromRadarDetect()
{
    if (mRadarSlot >= 0)
        cRadarDetectComponentManager::Instance().Remove(this, &mRadarSlot, false);
    // Cleared so that a second call does not remove by an old index.
    mRadarSlot = -1;
}

bool cAiUnit::IsRadar() const { return cRadarDetectComponentManager::Instance().Find(mRadarSlot, this) != nullptr; }

void cAiUnit::RemoveAlertRecord()
{
    if (mAlertSlot >= 0)
        cAlertComponentManager::Instance().Remove(this, &mAlertSlot, false);
    mAlertSlot = -1;
}
