/*
 * Keeps a countdown per vehicle in records that a single manager steps: its Update hands the
 * seconds it gets on to UpdateAll.
 */
#pragma once
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

class cBaseEntity;

// A birth vehicle's pause between two passengers it puts down.
struct cBirthVehicleDropTimer : tComponentRecord<cBaseEntity>
{
    float mTimeLeft = 0.0f;

    // Back to zero, so a record begins with no pause running.
    void OnCreate() { mTimeLeft = 0.0f; }
    void Update(float dtSeconds);
};

class cBirthVehicleDropTimerManager final : public tComponentManager<cBirthVehicleDropTimer, cBaseEntity, 32>
{
public:
    cBirthVehicleDropTimerManager() : tComponentManager("BirthVehicleDropTimer") {}
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }

    static cBirthVehicleDropTimerManager& Instance();
};

cComponentManagerBase* BirthVehicleDropTimer_GetManager();
