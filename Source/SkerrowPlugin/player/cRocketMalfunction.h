#pragma once
#include "audio/cSoundTemplate.h"

class cAiUnit;
class cSettingsDatabase;

// A local player's rocket pod failing under fire: when the helicopter loses more than a share
// of its hit points within one check interval while its secondary weapon fires projectiles,
// a check may start a malfunction that blocks secondary fire and shows the warning for a while.
class cRocketMalfunction
{
public:
    static constexpr float STEP = 0.05f;

    // Group "Player.RocketMalfunction"; absent keys keep their defaults.
    void LoadRocketMalfunctionSettings(cSettingsDatabase& settings);
    // One step for the unit the player controls (null or not a helicopter ends a malfunction).
    void Update(cAiUnit* controlled);
    // The step on its values: whether the player flies a helicopter, its hit-point share,
    // whether its secondary weapon fires projectiles and the class's chance multiplier.
    // Answers whether a malfunction started (not restarted) in this step.
    bool Step(bool helicopter, float hpFraction, bool projectileSecondary, float chanceMul);

    bool IsActive() const { return mTimeLeft > 0.0f; }
    bool IsWarningShown() const { return mWarningShown; }
    float GetTimeLeft() const { return mTimeLeft; }
    int GetSoundCount() const { return mSoundCount; }

    float mUpdateTimeStep = 0.5f;
    float mRelativeDamage = 0.2f;
    float mMinTime = 5.0f;
    float mProbability = 0.25f;
    cSoundTemplate mSound;

private:

    float mCheckTimer = 0.0f;
    float mTimeLeft = 0.0f;
    float mLastHpFraction = 0.0f;
    float mDamage = 0.0f;
    bool mWarningShown = false;
    int mSoundCount = 0;
};
