#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// The drivers of named units start to steer around the engine objects of a key.
class cMsgAddUnitTerrainObject : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgAddUnitTerrainObject, 117)

    VString mEntityName;           // unit names, ';'-separated
    VString mObjectName;           // engine key of the terrain objects
    bool mAboveLandscape = false;  // stored with each object
};

[[nodiscard]] cMsgAddUnitTerrainObject* CreateMsgAddUnitTerrainObject();
