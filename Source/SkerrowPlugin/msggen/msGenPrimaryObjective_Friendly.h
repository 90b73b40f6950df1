#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// An objective marker slot points at an area, a path or friendly units.
class cMsgPrimaryObjective_Friendly : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgPrimaryObjective_Friendly, 30)

    VString mString;         // area key, path name or unit names
    int32_t mId = 0;         // marker slot; only the low 8 bits count
    float mHeight = 0.0f;    // added to an area's height
    int32_t mScreen = 0;     // handed on to the HUD marker
    VString mClosestTarget;  // unit names; the first found is preferred
};

[[nodiscard]] cMsgPrimaryObjective_Friendly* CreateMsgPrimaryObjective_Friendly();
