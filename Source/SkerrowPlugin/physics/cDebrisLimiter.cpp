/*
 * Bounds what collapses leave behind. Debris entities are created ahead by PreparePool, lent by
 * AcquireDebrisEntity and reused oldest first once the pool is empty. Smoke effects and removable
 * parts are kept in lists ordered by age, whose oldest entries go when a limit is exceeded.
 * Spawning code asks the distance tests first, to keep new leftovers apart.
 */
#include "physics/cDebrisLimiter.h"

#include "entities/cRefTargetEntity.h"

#include "Vision/VisGame_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Compares squares to save the root. A point exactly at the distance counts as far.
bool IsCloserThan(const VisVector_cl& a, const VisVector_cl& b, float distance)
{
    return (a - b).GetLengthSquared() < distance * distance;
}
}

cDebrisLimiter& cDebrisLimiter::Get()
{
    static cDebrisLimiter limiter;
    return limiter;
}

void cDebrisLimiter::SetLimits(unsigned int maxEffects, unsigned int maxRemovableParts)
{
    mMaxEffects = maxEffects;
    mMaxRemovableParts = maxRemovableParts;
}

namespace
{
constexpr const char* DEBRIS_KEY_FORMAT = "debris:%u";

void DebrisKey(uint32_t serial, char (&key)[24]) { std::snprintf(key, sizeof(key), DEBRIS_KEY_FORMAT, serial); }
}

// The pointer may outlive its entity, so it is looked up in the game's list before it is used. The
// key then tells whether a new entity has taken the same address: serial 7 must still carry
// "debris:7".
VisBaseEntity_cl* cDebrisLimiter::cDebrisHandle::Get() const
{
    if (!mEntity || !Vision::Game().IsListed(mEntity))
        return nullptr;
    char key[24];
    DebrisKey(mSerial, key);
    return std::strcmp(mEntity->GetObjectKey(), key) == 0 ? mEntity : nullptr;
}

void cDebrisLimiter::ReleaseEntities()
{
    // Plain engine entities that only the limiter knows: destroyed here, not left for a
    // later sweep that the end of the program may never run. One the world has destroyed
    // already resolves to nothing.
    for (int i = 0; i < mInUseCount; ++i)
        delete mInUse[i].Get();
    for (int i = 0; i < mPoolCount; ++i)
        delete mPool[i].Get();
    std::fill(std::begin(mInUse), std::end(mInUse), cDebrisHandle());
    std::fill(std::begin(mPool), std::end(mPool), cDebrisHandle());
    mInUseCount = 0;
    mPoolCount = 0;
}

void cDebrisLimiter::PreparePool()
{
    // Starting from empty lists keeps the two counts together within POOL_SIZE, as lending only
    // moves a handle from one to the other.
    ReleaseEntities();
    const VisVector_cl origin(0.0f, 0.0f, 0.0f);
    while (mPoolCount < POOL_SIZE)
    {
        VisBaseEntity_cl* entity = Vision::Game().CreateEntity("VisBaseEntity_cl", origin);
        // A failed creation leaves a smaller pool, not an error.
        if (!entity)
            break;
        // Serials go on counting across pools, so handles from an earlier one do not match new
        // entities.
        const uint32_t serial = ++mNextSerial;
        char key[24];
        DebrisKey(serial, key);
        entity->SetObjectKey(key);
        mPool[mPoolCount++] = cDebrisHandle{entity, serial};
    }
}

VisBaseEntity_cl* cDebrisLimiter::AcquireDebrisEntity()
{
    // Entities the world destroyed behind the limiter's back are dropped, not lent.
    while (mPoolCount > 0)
    {
        const cDebrisHandle handle = mPool[--mPoolCount];
        mPool[mPoolCount] = cDebrisHandle();
        if (VisBaseEntity_cl* entity = handle.Get())
        {
            mInUse[mInUseCount++] = handle;
            return entity;
        }
    }
    // With the pool empty, the oldest lent entity moves to the back and is lent again: A, B, C
    // becomes B, C, A. Dead handles shrink the list, and null is returned when none is left.
    while (mInUseCount > 0)
    {
        const cDebrisHandle oldest = mInUse[0];
        std::move(mInUse + 1, mInUse + mInUseCount, mInUse);
        if (VisBaseEntity_cl* entity = oldest.Get())
        {
            mInUse[mInUseCount - 1] = oldest;
            return entity;
        }
        mInUse[--mInUseCount] = cDebrisHandle();
    }
    return nullptr;
}

VisBaseEntity_cl* cDebrisLimiter::GetInUse(int index) const
{
    return index >= 0 && index < mInUseCount ? mInUse[index].Get() : nullptr;
}

VisParticleEffect_cl* cDebrisLimiter::GetEffect(int index) const
{
    return index >= 0 && index < GetEffectCount() ? mEffects[static_cast<size_t>(index)].GetPtr() : nullptr;
}

bool cDebrisLimiter::IsFarFromDebris(const VisVector_cl& position) const
{
    for (int i = 0; i < mInUseCount; ++i)
        if (const VisBaseEntity_cl* debris = mInUse[i].Get();
            debris && IsCloserThan(debris->GetPosition(), position, MIN_DEBRIS_DISTANCE))
            return false;
    return true;
}

bool cDebrisLimiter::IsFarFromDebrisEffects(const VisVector_cl& position) const
{
    // Entries need no null check, because AddEffect refuses null.
    for (const VSmartPtr<VisParticleEffect_cl>& effect : mEffects)
        if (IsCloserThan(effect->GetPosition(), position, MIN_EFFECT_DISTANCE))
            return false;
    return true;
}

void cDebrisLimiter::FinishEffect(VisParticleEffect_cl& effect)
{
    effect.SetHandleWhenVisible(false);
    effect.SetFinished();
}

void cDebrisLimiter::AddEffect(VisParticleEffect_cl* effect)
{
    if (!effect)
        return;
    mEffects.emplace_back(effect);
    // With a limit of 0 even the new effect is finished at once.
    while (mEffects.size() > mMaxEffects)
    {
        FinishEffect(*mEffects.front());
        mEffects.erase(mEffects.begin());
    }
}

// Takes over a part that no longer needs to think. It is held by handle, so one destroyed
// elsewhere resolves to null and is merely dropped.
void cDebrisLimiter::AddRemovablePart(cRefTargetEntity* part)
{
    if (!part)
        return;
    mRemovableParts.push_back(part->GetHandle());
    part->SetThinkFunctionStatus(false);
    while (mRemovableParts.size() > mMaxRemovableParts)
    {
        const cEntityHandle oldest = mRemovableParts.front();
        mRemovableParts.erase(mRemovableParts.begin());
        if (cRefTargetEntity* entity = oldest.Get())
            entity->Free();
    }
}

// Frees at most one part per call, the oldest that was out of sight, so nothing disappears in
// view.
void cDebrisLimiter::RemoveOneHiddenPart()
{
    for (auto it = mRemovableParts.begin(); it != mRemovableParts.end(); ++it)
    {
        cRefTargetEntity* entity = it->Get();
        if (!entity || entity->IsRemoved() || entity->WasVisibleInAnyLastFrame())
            continue;
        entity->Free();
        mRemovableParts.erase(it);
        // The erase has invalidated the iterator, so the loop must not go on.
        return;
    }
}

void cDebrisLimiter::Reset()
{
    ReleaseEntities();
    // Effects are finished before the list lets go of them.
    for (VSmartPtr<VisParticleEffect_cl>& effect : mEffects)
        FinishEffect(*effect);
    mEffects.clear();
}
