#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// Named units get a HUD marker kind and height.
class cMsgSetUnitMarker : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetUnitMarker, 36)

    VString mString;             // unit names, ';'-separated
    int32_t mMarkerType = 0;     // UMT_NONE 0 .. UMT_HIDE 7
    float mMarkerHeight = 0.0f;  // added to the class's marker height
};

[[nodiscard]] cMsgSetUnitMarker* CreateMsgSetUnitMarker();
