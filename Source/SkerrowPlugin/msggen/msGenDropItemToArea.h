#pragma once
#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"
#include "net/cMsgBase.h"

// A unit starts dropping what it carries into an area.
class cMsgDropItemToArea : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgDropItemToArea, 49)

    VString mEntity;                 // unit names, ';'-separated
    VString mArea;                   // object key of the target area
    float mMaxLocalVelocity = 0.0f;
    float mMaxHeight = 0.0f;
    float mHoldTime = 0.0f;
    VisVector_cl mForceParameters;   // x, y, z used; w travels unused
};

[[nodiscard]] cMsgDropItemToArea* CreateMsgDropItemToArea();
