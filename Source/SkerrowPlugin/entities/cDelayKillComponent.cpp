#include "entities/cDelayKillComponent.h"

#include "entities/cBaseEntity.h"

#include <cmath>

template class tComponentManager2<cDelayKillComponent>;

void cDelayKillComponent::SetDelay(float delaySeconds)
{
    if (mKillSent || !std::isfinite(delaySeconds))
        return;
    if (mDelaySeconds < 0.0f || mDelaySeconds > delaySeconds)
        mDelaySeconds = delaySeconds;
    CountDown(0.0f);
}

void cDelayKillComponent::OnCreate() { mOwnerHandle.Set(mOwner); }

void cDelayKillComponent::Update(float dtSeconds)
{
    if (!mOwnerHandle.RefersTo(mOwner) || !mOwner)
    {
        tComponentManager2<cDelayKillComponent>::Instance().Remove(mIndex, mSerial, true);
        return;
    }
    CountDown(dtSeconds);
}

void cDelayKillComponent::CountDown(float dtSeconds)
{
    if (mKillSent || mDelaySeconds < 0.0f)
        return;
    mDelaySeconds -= dtSeconds;
    if (mDelaySeconds > 0.0f)
        return;
    mDelaySeconds = 0.0f;
    mKillSent = true;
    if (mOwner && mOwnerHandle.RefersTo(mOwner) && mOwner->IsAlive() && !mOwner->IsInvulnerable())
        mOwner->SetHPPercent(0);
    tComponentManager2<cDelayKillComponent>::Instance().Remove(mIndex, mSerial, true);
}
