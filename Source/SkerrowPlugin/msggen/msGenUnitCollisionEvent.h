#pragma once
#include "entities/cEntityHandle.h"
#include "net/cMsgBase.h"

// A unit has run into another entity: the host's mission collects the pair and raises
// "Event_UnitCollision" for it.
class cMsgUnitCollisionEvent : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgUnitCollisionEvent, 105)

    cEntityHandle mUnit;     // an AI unit, else none
    cEntityHandle mVictim;   // a base entity, else none
};

[[nodiscard]] cMsgUnitCollisionEvent* CreateMsgUnitCollisionEvent();
