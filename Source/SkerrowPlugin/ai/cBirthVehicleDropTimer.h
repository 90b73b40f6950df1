#pragma once
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

class cBaseEntity;

// Spaces out the units a birth vehicle drops: the vehicle drops the next one once its
// timer is gone.
struct cBirthVehicleDropTimer : tComponentRecord<cBaseEntity>
{
    float mTimeLeft = 0.0f;

    void Update(float dtSeconds);
};

class cBirthVehicleDropTimerManager final : public tComponentManager<cBirthVehicleDropTimer, cBaseEntity, 32>
{
public:
    cBirthVehicleDropTimerManager() : tComponentManager("BirthVehicleDropTimer") {}
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }
    static cBirthVehicleDropTimerManager& Instance();

    // Adds the entity's timer when it has none; false when the manager is full.
    bool SetDropTimer(cBaseEntity& entity, float seconds);
    // 0 without a timer.
    float GetDropTimerLeft(const cBaseEntity& entity);
    void RemoveDropTimer(const cBaseEntity& entity);
};

cComponentManagerBase* BirthVehicleDropTimer_GetManager();
