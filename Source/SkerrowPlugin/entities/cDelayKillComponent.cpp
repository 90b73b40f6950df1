#include "entities/cDelayKillComponent.h"

#include "entities/cBaseEntity.h"

#include <algorithm>
#include <cmath>

template class tComponentManager2<cDelayKillComponent>;

void cDelayKillComponent::SetDelay(float delaySeconds)
{
    if (mKillSent || !std::isfinite(delaySeconds))
        return;
    if (mDelaySeconds < 0.0f || mDelaySeconds > delaySeconds)
        mDelaySeconds = delaySeconds;
    // A delay of zero or less still kills, at once.
    if (!(mDelaySeconds > 0.0f))
    {
        mKillSent = true;
        if (mOwner && mOwnerHandle.RefersTo(mOwner))
            mOwner->SendSetHPMessage(0.0f);
        tComponentManager2<cDelayKillComponent>::Instance().Remove(mIndex, mSerial, true);
        return;
    }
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
    if (!(mDelaySeconds > 0.0f))
        return;
    mDelaySeconds -= dtSeconds;
    // The kill goes out ahead, carrying the time still left as its delay, so it lands on
    // every peer when the time runs out.
    if (mDelaySeconds <= SEND_AHEAD_SECONDS && !mKillSent)
    {
        mKillSent = true;
        if (mOwner && mOwnerHandle.RefersTo(mOwner))
            mOwner->SendSetHPMessageDelayed(0.0f, std::max(0.0f, mDelaySeconds));
    }
    if (mDelaySeconds <= 0.0f)
    {
        mDelaySeconds = 0.0f;
        tComponentManager2<cDelayKillComponent>::Instance().Remove(mIndex, mSerial, true);
    }
}
