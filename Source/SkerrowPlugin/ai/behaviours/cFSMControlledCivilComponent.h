#pragma once
#include "ai/behaviours/cFSMControlledInfantryComponent.h"
#include "entities/tComponentManager.h"

#include <cstdint>

class cMachineGunAI;

// Drives an unarmed infantry unit's body step by step: stand, walk or run, climb, and the
// scripted reactions; every change is shown alike on every peer. The main state lives in
// the unit, so a new record continues whatever the unit was doing.
struct cFSMControlledCivilComponent : cFSMControlledInfantryComponent
{
    int32_t mClimbDirection = 0;    // this step's climb test: +1 up, -1 down, 0 none
    uint8_t mAlarmRaised = 0;
    uint8_t mSpecialUnit = 0;       // runs like a friend whatever its team

    void OnCreate();
    void Update(float dtSeconds);
};

class cFSMControlledCivilComponentManager final
    : public tComponentManager<cFSMControlledCivilComponent, cMachineGunAI, 256>
{
public:
    cFSMControlledCivilComponentManager() : tComponentManager("cFSMControlledCivilComponent") {}
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }
    static cFSMControlledCivilComponentManager& Instance();
};

cComponentManagerBase* FSMControlledCivil_GetManager();
