#pragma once
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

class cBaseEntity;

// Counts down from a destructible entity's death to its own blast.
struct cBlastTimer : tComponentRecord<cBaseEntity>
{
    static constexpr float STEP_SECONDS = 0.05f;
    static constexpr float DISARMED = -1.0f;

    float mRemainingSeconds = DISARMED;

    void OnCreate() { mRemainingSeconds = DISARMED; }
    // The step's time is fixed; the argument is not used.
    void Update(float dtSeconds);
};

class cBlastTimerManager final : public tComponentManager<cBlastTimer, cBaseEntity, 512>
{
public:
    cBlastTimerManager() : tComponentManager("BlastTimer") {}
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }

    static cBlastTimerManager& Instance();
};

// The catalogue's getter for the manager.
cComponentManagerBase* BlastTimer_GetManager();
// Arms the entity's blast timer (making its record when it has none); `slot` is the entity's
// reference. When the manager is full the blast goes off at once.
void BlastTimer_Start(cBaseEntity& owner, int32_t& slot, float delaySeconds);
// The owner's blast: its class damages its surroundings, the owner itself spared.
void BlastTimer_Fire(cBaseEntity& owner);
