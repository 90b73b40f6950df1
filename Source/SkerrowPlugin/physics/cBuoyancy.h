#pragma once
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

#include "Vision/VisVector_cl.h"

class cPhysXEntity;

// A body that fell into water: its fall is slowed and it tumbles, both fading out, and then
// the water lets go of it.
struct cBuoyancy : tComponentRecord<cPhysXEntity>
{
    static constexpr float MAX_MASS = 20.0f;
    static constexpr float SPIN_STRENGTH = 5.0f;

    float mTimeInWater = 0.0f;
    float mMass = 1.0f;                         // the stored mass until the first contact
    VisVector_cl mSpin{0.0f, 0.0f, 0.0f, 1.0f};

    void Update(float dtSeconds);
    // Scaled model volume in millions of cubic units, at most MAX_MASS.
    [[nodiscard]] static float MassForBox(const VisVector_cl& size, const VisVector_cl& scaling);
};

class cBuoyancyManager final : public tComponentManager<cBuoyancy, cPhysXEntity, 128>
{
public:
    cBuoyancyManager() : tComponentManager("Buoyancy") {}
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }

    static cBuoyancyManager& Instance();
};

cComponentManagerBase* Buoyancy_GetManager();
