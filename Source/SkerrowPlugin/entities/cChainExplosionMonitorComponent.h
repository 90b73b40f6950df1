#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include <cstdint>
#include <vector>

class cBaseEntity;

// A chain explosion armed on an entity by the mission script: once the entity's HP is
// gone, every listed entity still alive gets a delayed kill, later the farther it stands,
// so the explosion runs outward at the stored speed. Then the component removes itself.
class cChainExplosionMonitorComponent : public tComponentRecord2<cBaseEntity>
{
public:
    static constexpr int MAX_TARGETS = 128;   // as many as a script's name search gives

    // Takes at most MAX_TARGETS handles, in order; speed in units per second, above 1.
    void Set(float speed, const cEntityHandle* targets, int count);
    void OnCreate();
    void Update(float dtSeconds);

    float GetSpeed() const { return mSpeed; }
    int GetTargetCount() const { return static_cast<int>(mTargets.size()); }
    const cEntityHandle& GetTarget(int index) const { return mTargets[index]; }

private:
    // The entity's own handle: a record outliving its entity must not reach through mOwner.
    cEntityHandle mOwnerHandle;
    float mSpeed = 1.0f;
    // Held by the few armed records only: the manager makes all 1,024 records at load.
    std::vector<cEntityHandle> mTargets;
};

extern template class tComponentManager2<cChainExplosionMonitorComponent>;
