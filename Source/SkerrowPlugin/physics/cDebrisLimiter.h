#pragma once
#include "Vision/VSmartPtr.h"
#include "entities/cEntityHandle.h"

#include <cstdint>
#include <vector>

class VisBaseEntity_cl;
class cRefTargetEntity;
class VisParticleEffect_cl;
class VisVector_cl;

// Keeps what destruction leaves behind bounded: a pool of plain entities for debris meshes
// (the oldest lent one is taken back when the pool is empty), the endless smoke effects and
// the broken parts and wrecks that may be removed. One object for the whole game.
class cDebrisLimiter
{
public:
    static constexpr int POOL_SIZE = 256;
    static constexpr float MIN_DEBRIS_DISTANCE = 30.0f;
    static constexpr float MIN_EFFECT_DISTANCE = 200.0f;
    static constexpr unsigned int DEFAULT_MAX_EFFECTS = 40;
    static constexpr unsigned int DEFAULT_MAX_REMOVABLE_PARTS = 20;

    static cDebrisLimiter& Get();

    // Level loading: frees what the last level left and makes the 256 pool entities.
    void PreparePool();
    // Null before the pool is made (and after a reset until the next level makes it).
    VisBaseEntity_cl* AcquireDebrisEntity();
    [[nodiscard]] bool IsFarFromDebris(const VisVector_cl& position) const;
    [[nodiscard]] bool IsFarFromDebrisEffects(const VisVector_cl& position) const;
    void AddEffect(VisParticleEffect_cl* effect);
    void AddRemovablePart(cRefTargetEntity* part);
    // Once a step: removes the oldest listed part nobody saw in the last frame.
    void RemoveOneHiddenPart();
    // Frees the pool and finishes every listed effect; the part list stays.
    void Reset();

    void SetLimits(unsigned int maxEffects, unsigned int maxRemovableParts);
    unsigned int GetMaxEffects() const { return mMaxEffects; }
    unsigned int GetMaxRemovableParts() const { return mMaxRemovableParts; }
    int GetInUseCount() const { return mInUseCount; }
    int GetPoolCount() const { return mPoolCount; }
    int GetEffectCount() const { return static_cast<int>(mEffects.size()); }
    int GetRemovablePartCount() const { return static_cast<int>(mRemovableParts.size()); }
    VisBaseEntity_cl* GetInUse(int index) const;   // oldest first; null outside
    VisParticleEffect_cl* GetEffect(int index) const;

private:
    // A debris entity as the limiter refers to it: the pointer and the serial written into its
    // object key. It resolves to null once the world no longer lists that entity, even when
    // another entity has taken its address since.
    struct cDebrisHandle
    {
        VisBaseEntity_cl* mEntity = nullptr;
        uint32_t mSerial = 0;
        VisBaseEntity_cl* Get() const;
    };

    cDebrisLimiter() = default;
    void ReleaseEntities();
    static void FinishEffect(VisParticleEffect_cl& effect);

    // Made at level load, destroyed at the level's end unless the world's sweep came first.
    cDebrisHandle mInUse[POOL_SIZE] = {};
    int mInUseCount = 0;
    cDebrisHandle mPool[POOL_SIZE] = {};
    int mPoolCount = 0;
    uint32_t mNextSerial = 0;
    std::vector<VSmartPtr<VisParticleEffect_cl>> mEffects;
    std::vector<cEntityHandle> mRemovableParts;
    unsigned int mMaxEffects = DEFAULT_MAX_EFFECTS;
    unsigned int mMaxRemovableParts = DEFAULT_MAX_REMOVABLE_PARTS;
};
