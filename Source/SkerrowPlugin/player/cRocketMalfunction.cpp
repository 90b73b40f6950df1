/*
 * Turns heavy hit-point loss into a timed failure of a helicopter's secondary weapon. Update
 * gathers the unit's health, weapon and chance multiplier, hands them to Step as plain values,
 * then plays the sound and sets the fire block from the outcome. Step holds the timing and counts
 * in fixed STEP slices, so it has to run once per STEP seconds for the configured times to come
 * out right.
 */
#include "player/cRocketMalfunction.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/units/cUnitWeapons.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "weapons/BulletTypes.h"
#include "weapons/cWeapon.h"

#include <cmath>

namespace
{
// A missing key or a non-finite number leaves the value untouched, so whatever default the caller
// put there survives.
void ReadFloat(const cSettingsGroup& group, const char* key, float& value)
{
    float read = 0.0f;
    if (group.GetFloat(key, &read) && std::isfinite(read))
        value = read;
}

// The helicopter's secondary weapon of its first gunner, when it fires projectiles.
bool HasProjectileSecondary(const cAiUnit& unit)
{
    const cWeapon* weapon = unit.GetWeapons().GetSet(false).mSelectedWeapons[0];
    if (!weapon)
        weapon = unit.GetWeapon(false, 0, 0);
    return weapon && weapon->GetPoolIndex() != BULLET_POOL_HITSCAN && weapon->GetPoolIndex() < BULLET_POOL_COUNT;
}
}

void cRocketMalfunction::LoadRocketMalfunctionSettings(cSettingsDatabase& settings)
{
    const cSettingsGroup& group = settings.GetGroup("Player.RocketMalfunction");
    ReadFloat(group, "UpdateTimeStep", mUpdateTimeStep);
    ReadFloat(group, "RelativeDamage", mRelativeDamage);
    ReadFloat(group, "MinTime", mMinTime);
    ReadFloat(group, "Probability", mProbability);
    mSound.SetEventName(settings.GetGroup("Sound").GetString("RocketMalfunction"));
}

void cRocketMalfunction::Update(cAiUnit* controlled)
{
    auto* heli = dynamic_cast<cHeliAI*>(controlled);
    float chanceMul = 1.0f;
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (heli && settings && !heli->GetSettingsKey().IsEmpty())
        ReadFloat(settings->GetGroup(heli->GetSettingsKey().AsChar()), "mRocketMalfunctionChanceMul", chanceMul);
    const bool wasActive = IsActive();
    const float maxHp = heli ? heli->GetMaxHP() : 0.0f;
    // With no maximum to divide by, the share is 0.
    const float fraction = maxHp > 0.0f ? heli->GetHP() / maxHp : 0.0f;
    const bool started = Step(heli != nullptr, fraction, heli && HasProjectileSecondary(*heli), chanceMul);
    if (!heli)
        return;
    if (started)
    {
        mSound.SetPosition(heli->GetPosition());
        mSound.Play();
    }
    // The warning holds the pod's fire until the malfunction is over.
    if (IsActive() != wasActive || started)
        heli->GetWeapons().SetFireBlocked(false, IsActive());
}

bool cRocketMalfunction::Step(bool helicopter, float hpFraction, bool projectileSecondary, float chanceMul)
{
    if (!helicopter)
    {
        mTimeLeft = 0.0f;
        mWarningShown = false;
        return false;
    }
    if (mTimeLeft > 0.0f)
    {
        mTimeLeft -= STEP;
        if (mTimeLeft <= 0.0f)
        {
            mTimeLeft = 0.0f;
            mWarningShown = false;
        }
    }
    const float fraction = std::isfinite(hpFraction) ? hpFraction : 0.0f;
    // Losses add up between checks, while a repair just moves the reference. As the reference
    // begins at 0, a first reading of 1 is no damage.
    if (fraction < mLastHpFraction)
        mDamage += mLastHpFraction - fraction;
    mLastHpFraction = fraction;
    mCheckTimer -= STEP;
    if (mCheckTimer > 0.0f)
        return false;
    // Adding instead of assigning keeps the overshoot: -0.05 becomes 0.45 with the default 0.5, so
    // the checks do not drift.
    mCheckTimer += mUpdateTimeStep;
    if (!projectileSecondary)
        return false;
    bool started = false;
    const float chance = chanceMul * mProbability;
    // The draw comes last, so no random number is used up unless the damage suffices. With the
    // defaults, losses of 0.15 and 0.1 make 0.25, above 0.2, and one draw in four succeeds.
    if (chance > 0.0f && mDamage > mRelativeDamage && cMersenneTwister::Global().NextFloat() < chance)
    {
        started = !IsActive();
        if (started)
        {
            ++mSoundCount;
            mWarningShown = true;
        }
        // A hit during a running malfunction refills its time without counting as a new start.
        mTimeLeft = mMinTime;
    }
    mDamage = 0.0f;
    return started;
}
