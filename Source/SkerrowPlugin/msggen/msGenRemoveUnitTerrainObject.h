#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// The drivers of named units forget the engine objects of a key.
class cMsgRemoveUnitTerrainObject : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgRemoveUnitTerrainObject, 118)

    VString mEntityName;  // unit names, ';'-separated
    VString mObjectName;  // engine key of the terrain objects
};

[[nodiscard]] cMsgRemoveUnitTerrainObject* CreateMsgRemoveUnitTerrainObject();
