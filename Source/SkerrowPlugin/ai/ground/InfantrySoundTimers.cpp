/*
 * Holds one process-wide pair of cool-downs: loading fills them from the settings, each step
 * counts them down, and a die sound is granted only once its timer has run out.
 */
#include "ai/ground/InfantrySoundTimers.h"

#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

#include <cmath>

namespace
{
constexpr float STEP_SECONDS = 0.05f;

float ReadSeconds(const cSettingsGroup& group, const char* key)
{
    float value = 0.0f;
    if (!group.GetFloat(key, &value) || !std::isfinite(value) || value < 0.0f)
        return 0.0f;
    return value;
}
} // namespace

cInfantrySoundTimers& InfantrySoundTimers()
{
    static cInfantrySoundTimers timers;
    return timers;
}

void LoadInfantrySoundTimers(cSettingsDatabase& settings)
{
    cInfantrySoundTimers& timers = InfantrySoundTimers();
    if (timers.mLoaded)
        return;
    const cSettingsGroup& sound = settings.GetGroup("Sound");
    // Both timers start full, so the first sound has to wait as well.
    timers.mAttackDefault = timers.mAttack = ReadSeconds(sound, "InfantryAttackTimerDefault");
    timers.mDieDefault = timers.mDie = ReadSeconds(sound, "InfantryDieTimerDefault");
    timers.mLoaded = true;
}

void TickInfantrySoundTimers()
{
    cInfantrySoundTimers& timers = InfantrySoundTimers();
    // May end up to one step below zero: 0.12 runs 0.07, 0.02, -0.03 and is free after three
    // steps.
    if (timers.mAttack > 0.0f)
        timers.mAttack -= STEP_SECONDS;
    if (timers.mDie > 0.0f)
        timers.mDie -= STEP_SECONDS;
}

bool TakeInfantryDieSound()
{
    cInfantrySoundTimers& timers = InfantrySoundTimers();
    if (timers.mDie > 0.0f)
        return false;
    timers.mDie = timers.mDieDefault;
    return true;
}
