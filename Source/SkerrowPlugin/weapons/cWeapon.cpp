#include "weapons/cWeapon.h"

#include "MyGameManager.h"
#include "ai/cAiUnit.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr const char* WEAPON_CATEGORIES[] = {"Laser",          "SentryGunTurret", "Ballistic", "FlakGunTurret",
                                             "RocketLauncher", "Airstrike",       "Geiger"};
// How many steps a peer's aim stays in force without a newer one.
constexpr int NETWORK_AIM_STEPS = 10;
}

cWeapon::cWeapon(cAiUnit* owner, const char* category) : mOwner(owner), mCategory(category ? category : "") {}

cWeapon::~cWeapon() = default;

void cWeapon::LoadSettings(const char* settingsName)
{
    mSettingsName = settingsName ? settingsName : "";
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings || mSettingsName.IsEmpty())
        return;
    const cSettingsGroup& group = settings->GetGroup(mSettingsName.AsChar());
    mBulletClassName = group.GetString("BulletClass");
    const char* trail = group.GetString("TrailEffect");
    mTrailEffectFile = *trail ? VString("data/effect/") + trail : VString();
    (void)group.GetBool("Secondary", &mSecondary);
    float continuous = 0.0f;
    if (group.GetFloat("ContinuousDamage", &continuous) && std::isfinite(continuous))
        mContinuousDamage = continuous;
    float continuousTime = 0.0f;
    if (group.GetFloat("ContinuousDamageTimerDefault", &continuousTime) && std::isfinite(continuousTime))
        mContinuousDamageTimerDefault = continuousTime;
    int packs = mPackCount;
    if (group.GetInt("PackCount", &packs))
    {
        mPackCount = packs;
        mCurrentPackCount = packs;
    }
}

void cWeapon::SetMembership(bool primary, int group, int index)
{
    mPrimary = primary;
    mGroupIndex = group;
    mIndexInGroup = index;
}

void cWeapon::SetEnabled(bool enabled)
{
    mEnabled = enabled;
    if (!enabled)
    {
        RemoveComponents();
        return;
    }
    if (mSelected)
        ActivateComponents();
}

void cWeapon::ActivateComponents()
{
    if (mLeadWeapon || !mEnabled)
        return;
    mComponentsActive = true;
}

void cWeapon::Deactivate()
{
    StopFiring();
    StopFireEffect();
    RemoveComponents();
}

void cWeapon::Trigger()
{
    if (mEnabled)
    {
        ++mTriggerCount;
        mFiring = true;
    }
}

void cWeapon::RefillPack(bool force)
{
    if (force || mCurrentPackCount < mPackCount)
        mCurrentPackCount = mPackCount;
}

void cWeapon::AddPacks(int packs)
{
    if (mCurrentPackCount < 0)
        return;
    mCurrentPackCount = std::min(mCurrentPackCount + packs, mPackCount);
}

void cWeapon::SetTargetEntity(const cRefTargetEntity* target)
{
    mTargetEntity.Set(target);
    mUnitTarget.Clear();
}

void cWeapon::SetTarget(const cRefTargetEntity* unit) { mUnitTarget.Set(unit); }

void cWeapon::AttackTarget(const cRefTargetEntity* target, bool forced)
{
    mFireMode = forced ? 3 : 4;
    if (!target)
        return;
    mTargetEntity.Set(target);
    if (target->IsOfType(cAiUnit::GetClassTypeId()))
        mUnitTarget.Set(target);
}

void cWeapon::AddToTargetList(const cRefTargetEntity* target)
{
    if (!target)
        return;
    const cEntityHandle handle(target);
    if (std::find(mTargetList.begin(), mTargetList.end(), handle) == mTargetList.end())
        mTargetList.push_back(handle);
}

void cWeapon::RemoveFromTargetList(const cRefTargetEntity* target)
{
    if (target)
        EntityHandleVector_Remove(mTargetList, target);
}

bool cWeapon::AcceptsTarget(const cAiUnit&) const { return true; }

float cWeapon::GetRecentReportPenalty(const cRefTargetEntity*, float, float) const { return 0.0f; }

bool cWeapon::WasReportedWithin(const cRefTargetEntity*, float) const { return false; }

void cWeapon::TakeNetworkAim(const cRefTargetEntity* target, const VisVector_cl& sourcePosition,
                             const VisVector_cl& targetPosition)
{
    mTargetEntity.Set(target);
    mAimSourcePositions[0] = mAimSourcePositions[1];
    mAimSourcePositions[1] = sourcePosition;
    mAimTargetPositions[0] = mAimTargetPositions[1];
    mAimTargetPositions[1] = targetPosition;
    mNetworkAimSteps = NETWORK_AIM_STEPS;
}

// The settings name is the weapon kinds' business once they read their own settings here.
cWeapon* CreateWeaponByType(const char* category, cAiUnit* owner, const char*)
{
    if (!category)
        return nullptr;
    for (const char* known : WEAPON_CATEGORIES)
        if (std::strcmp(category, known) == 0)
            return new cWeapon(owner, known);
    return nullptr;
}
