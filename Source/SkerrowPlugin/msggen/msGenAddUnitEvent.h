#pragma once
#include "Vision/VString.h"
#include "entities/cEntityHandle.h"
#include "net/cMsgBase.h"

// A unit event for the mission script; it runs on the host alone.
class cMsgAddUnitEvent : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgAddUnitEvent, 98)

    cEntityHandle mEntity;    // the entity the event is about
    VString mUnitScriptId;
    VString mUnitObjectKey;
    VString mEvent;           // event name
    VString mParam;
};

[[nodiscard]] cMsgAddUnitEvent* CreateMsgAddUnitEvent();
