#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

#include <cstdint>

class cMachineGunAI;
struct cModelPointRow;

// Walks a soldier to a tank or a gun and puts it in, or takes it out again, on the script's
// word; the soldier's own behaviour waits meanwhile.
struct cEnterVehicleComponent : tComponentRecord<cMachineGunAI>
{
    static constexpr int32_t STATE_IN_VEHICLE = 5;
    static constexpr int32_t STATE_LEAVE = 7;

    const cModelPointRow* mModelPoints = nullptr;
    int32_t mState = STATE_IN_VEHICLE;
    cEntityHandle mVehicle;

    void OnClear();
    void Update(float dtSeconds);
    // A gun's seat is freed: the gun stops firing until a gunner sits again.
    void ReleaseGunner() const;

private:
    // The vehicle gone or dead ends the use; true then.
    bool EndsWithVehicle();
};

class cEnterVehicleComponentManager final : public tComponentManager<cEnterVehicleComponent, cMachineGunAI, 128>
{
public:
    cEnterVehicleComponentManager() : tComponentManager("cVehiclePickupComponent") {}
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }
    static cEnterVehicleComponentManager& Instance();
};

cComponentManagerBase* EnterVehicle_GetManager();
