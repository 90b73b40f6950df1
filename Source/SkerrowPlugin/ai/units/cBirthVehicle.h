#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

#include "Vision/VisVector_cl.h"

#include <cstdint>

class cAiUnit;
class cBaseEntity;

// A unit brought into the level by another: it rides hidden inside its vehicle and is put
// down once the vehicle has reached its drop point, at most one passenger a second.
struct cBirthVehicle : tComponentRecord<cAiUnit>
{
    static constexpr int STATE_BOARDING = 0;
    static constexpr int STATE_RIDING = 1;
    static constexpr int STATE_BORN = 2;
    static constexpr int STATE_WAITING = 3;   // the vehicle was lost, or the passenger respawned
    static constexpr float DROP_PAUSE_SECONDS = 1.0f;
    static constexpr float DROP_DISTANCE = 100.0f;

    cEntityHandle mVehicle;
    int32_t mState = STATE_BOARDING;
    uint8_t mAtDropPoint = 0;   // no drop until the vehicle has left the point it stood at
    float mPositionTolerance = 0.5f;

    void OnCreate();
    void Update(float dtSeconds);
    // The vehicle the passenger's birth-vehicle script id names (the first match); none
    // when nothing matches.
    void ResolveVehicle();
    [[nodiscard]] bool IsAtDropPoint(bool force) const;
    // The passenger came back while its vehicle lives: it waits inside again.
    void Rebirth();
    // The vehicle's physics position; the caller makes sure the vehicle resolves.
    VisVector_cl GetVehiclePosition() const;
    // The vehicle is a unit that comes back after its death.
    bool CanVehicleRespawn() const;
    bool IsVehicleAlive() const;

private:
    void PutDown(cAiUnit& passenger, cBaseEntity& vehicle);
};

class cBirthVehicleManager final : public tComponentManager<cBirthVehicle, cAiUnit, 256>
{
public:
    cBirthVehicleManager() : tComponentManager("BirthVehicle") {}
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }

    static cBirthVehicleManager& Instance();
};

cComponentManagerBase* BirthVehicle_GetManager();
