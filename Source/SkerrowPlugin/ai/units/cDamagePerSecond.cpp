/*
 * Burns a unit down in fixed steps. Each step shortens the time left and takes hit points for the
 * time since the previous step; once no time is left the unit itself is asked to drop its burn.
 * When the record is cleared, its fire effect and light are detached and let go.
 */
#include "ai/units/cDamagePerSecond.h"

#include "ai/units/cAiUnit.h"
#include "entities/tComponentManagerTable.h"

#include "Vision/VisParticleEffect_cl.h"

#include <cmath>

namespace
{
constexpr float STEP_REST = 1e-4f;
}

const char* const BURN_EFFECT_FILES[BURN_EFFECT_COUNT] = {
    "data\\effect\\fire_b_s1.xml",
    "data\\effect\\fire_b_s2.xml",
    "data\\effect\\fire_b_s3.xml",
    "data\\effect\\fire_b_s4.xml",
};

void cDamagePerSecond::OnClear()
{
    if (VisParticleEffect_cl* effect = mFireEffect.GetPtr())
    {
        effect->SetHandleWhenVisible(false);
        effect->SetFinished();
        effect->DetachFromParent();
    }
    mFireEffect = nullptr;
    if (VisLightSource_cl* light = mFireLight.GetPtr())
        light->DetachFromParent();
    mFireLight = nullptr;
}

void cDamagePerSecond::Update(float)
{
    if (!mOwner)
        return;
    // Steps of 0.05 leave a rest of a few ulps: a burn of 3 s lasts 60 steps, not 61.
    if (mTimeLeft > STEP_REST)
    {
        mTimeLeft -= COMPONENT_STEP_SECONDS;
        // The loss is the change in time left times the rate, so 20 per second costs about 1 hit
        // point a step. An invulnerable unit loses nothing while its time still runs.
        if (mDamagePerSecond > 0.0f && !mOwner->IsInvulnerable())
            mOwner->SendSetHP(mOwner->GetHPToChange() - std::fabs(mTimeLeft - mPreviousTimeLeft) * mDamagePerSecond);
        mPreviousTimeLeft = mTimeLeft;
        return;
    }
    mOwner->RemoveDamagePerSecond();
}

cDamagePerSecondManager& cDamagePerSecondManager::Instance()
{
    static cDamagePerSecondManager manager;
    return manager;
}

cDamagePerSecond* cDamagePerSecondManager::FindByOwner(const cAiUnit* owner)
{
    if (!owner)
        return nullptr;
    for (uint32_t i = 0; i < mRecords.GetCount(); ++i)
        if (mRecords.At(i).mOwner == owner)
            return &mRecords.At(i);
    return nullptr;
}

cComponentManagerBase* DamagePerSecond_GetManager() { return &cDamagePerSecondManager::Instance(); }
