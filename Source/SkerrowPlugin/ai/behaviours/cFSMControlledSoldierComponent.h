#pragma once
#include "ai/behaviours/cFSMControlledInfantryComponent.h"
#include "entities/tComponentManager.h"

#include "Vision/VisVector_cl.h"

#include <cstdint>

class cMachineGunAI;

// The armed counterpart of the civilian record: strafing and retreating while facing a
// target, aim and fire loops, and the climbs, published to every peer.
struct cFSMControlledSoldierComponent : cFSMControlledInfantryComponent
{
    VisVector_cl mClimbPoint{0.0f, 0.0f, 0.0f, 1.0f};   // the driver's point as a climb starts

    void OnCreate();
    void Update(float dtSeconds);
};

class cFSMControlledSoldierComponentManager final
    : public tComponentManager<cFSMControlledSoldierComponent, cMachineGunAI, 512>
{
public:
    cFSMControlledSoldierComponentManager() : tComponentManager("cFSMControlledSoldierComponent") {}
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }
    static cFSMControlledSoldierComponentManager& Instance();
};

cComponentManagerBase* FSMControlledSoldier_GetManager();
