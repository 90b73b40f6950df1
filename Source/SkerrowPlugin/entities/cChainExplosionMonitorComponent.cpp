/*
 * Waits until its owner has no HP left, then walks the stored handles once and requests a delayed
 * kill on each target still alive, timed by distance. Set fills the list; Update polls the owner.
 */
#include "entities/cChainExplosionMonitorComponent.h"

#include "entities/cBaseEntity.h"

#include <algorithm>

template class tComponentManager2<cChainExplosionMonitorComponent>;

void cChainExplosionMonitorComponent::Set(float speed, const cEntityHandle* targets, int count)
{
    mSpeed = speed;
    // A null array or a negative count gives an empty list; a count of 200 is cut to 128.
    const int listed = targets ? std::clamp(count, 0, MAX_TARGETS) : 0;
    mTargets.assign(targets, targets + listed);
}

void cChainExplosionMonitorComponent::OnCreate() { mOwnerHandle.Set(mOwner); }

void cChainExplosionMonitorComponent::Update(float)
{
    auto& manager = tComponentManager2<cChainExplosionMonitorComponent>::Instance();
    if (!mOwner || !mOwnerHandle.RefersTo(mOwner))
    {
        manager.Remove(mIndex, mSerial, true);
        return;
    }
    if (mOwner->GetHP() > 0.0f)
        return;
    const VisVector_cl& origin = mOwner->GetPosition();
    // Taken out first: a kill below that ends up removing this record must not free the list
    // under the walk.
    std::vector<cEntityHandle> targets;
    targets.swap(mTargets);
    for (const cEntityHandle& handle : targets)
    {
        auto* target = dynamic_cast<cBaseEntity*>(handle.Get());
        if (!target || target == mOwner || !target->IsAlive() || target->IsRemoved())
            continue;
        const float distance = (target->GetPosition() - origin).GetLength();
        // At speed 20, a target 50 away with radius 10 waits (50 - 10) / 20 = 2 seconds. A radius
        // larger than the distance gives a negative time, raised to 0.
        target->RequestDelayedKill(std::max(0.0f, (distance - target->GetRadius()) / mSpeed));
    }
    manager.Remove(mIndex, mSerial, true);
}
