#pragma once
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

#include <cstdint>

class cAiUnit;

// A radar the script set up: it fills the mission's radar meter while the main player's
// unit flies at least its minimum height above the water.
struct cRadarDetectComponent : tComponentRecord<cAiUnit>
{
    float mMinimumHeight = 0.0f;
    float mFillRatePerSecond = 0.0f;

    void OnCreate()
    {
        mMinimumHeight = 0.0f;
        mFillRatePerSecond = 0.0f;
    }
    void Update(float dtSeconds);
};

// The one radar meter: armed by the script with its maximum, it drains after a short hold
// once no radar sees the player; full, it tells the script once and freezes.
struct cRadarMeter
{
    static constexpr int32_t HOLD_STEPS = 10;

    float mMaximum = 0.0f;      // 0: radar detection off
    float mLevel = 0.0f;
    bool mDetected = false;
    float mDrainRatePerSecond = 1.0f;
    int32_t mHoldCounter = HOLD_STEPS;
};

class cRadarDetectComponentManager final : public tComponentManager<cRadarDetectComponent, cAiUnit, 128>
{
public:
    cRadarDetectComponentManager() : tComponentManager("RadarDetectComponent") {}
    // The radars, then the meter once (with no radars too).
    void Update(float dtSeconds) override;

    // Armed afresh: empty, not detected; the bar shows 0.
    void Init(float maximum, float drainRatePerSecond);
    // Off, and every radar dropped.
    void DeInit();
    cRadarMeter& GetMeter() { return mMeter; }
    const cRadarMeter& GetMeter() const { return mMeter; }

    static cRadarDetectComponentManager& Instance();

private:
    void UpdateMeter();

    cRadarMeter mMeter;
};

cComponentManagerBase* RadarDetect_GetManager();

// Released records nothing adds yet; units drop theirs when they die or go.
struct cAlertComponent : tComponentRecord<cAiUnit>
{
};

class cAlertComponentManager final : public tComponentManager<cAlertComponent, cAiUnit, 128>
{
public:
    cAlertComponentManager() : tComponentManager("AlertComponent") {}
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }

    static cAlertComponentManager& Instance();
};

cComponentManagerBase* Alert_GetManager();
