#pragma once
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

class cPhysXEntity;

// An entity that waits without a physics actor until the view comes near; then its body is
// built and the record goes.
struct cNoPhysics : tComponentRecord<cPhysXEntity>
{
    static constexpr int START_COUNTER = 99;
    static constexpr int RANGE_CHECK_PERIOD = 8;

    int mCounter = START_COUNTER;

    void OnClear() { mCounter = START_COUNTER; }
    void Update(float dtSeconds);
};

class cNoPhysicsManager final : public tComponentManager<cNoPhysics, cPhysXEntity, 2048>
{
public:
    cNoPhysicsManager() : tComponentManager("NoPhysics") {}
    void Update(float) override {}
    // Every active record once; only the ragdoll test state's step runs it.
    void Pass() { mRecords.UpdateAll(0.0f); }

    static cNoPhysicsManager& Instance();
};

cComponentManagerBase* NoPhysics_GetManager();
