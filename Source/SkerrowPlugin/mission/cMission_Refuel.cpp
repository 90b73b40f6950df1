// The mission's side of in-air refuelling: the controller is the run's, the mission steps it.
#include "mission/cMission.h"

#include "mission/cRefuel.h"

cRefuel& cMission::GetRefuel() { return cRefuel::Get(); }

void cMission::StepRefuel()
{
    if (cRefuel* refuel = cRefuel::Find())
        refuel->Update();
}

void cMission::RegisterRefuelMessageHandlers() { cRefuel::RegisterMessageHandlers(); }
