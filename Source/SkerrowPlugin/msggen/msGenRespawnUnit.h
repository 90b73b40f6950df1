#pragma once
#include "Vision/VisQuaternion_cl.h"
#include "Vision/VisVector_cl.h"
#include "net/cMsgBase.h"

// A dead unit comes back on every peer at the place its respawn record names.
class cMsgRespawnUnit : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgRespawnUnit, 113)

    VisVector_cl mRespawnPosition;
    VisQuaternion_cl mRespawnRotation{0.0f, 0.0f, 0.0f, 0.0f};  // the sender always sets it
    int32_t mRespawnCount = 0;   // respawns left after this one
};

[[nodiscard]] cMsgRespawnUnit* CreateMsgRespawnUnit();
