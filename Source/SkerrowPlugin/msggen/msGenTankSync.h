#pragma once
#include "Vision/VisVector_cl.h"
#include "net/cMsgBase.h"

// A tank driver's motion values from the peer that simulates it. Nothing sends it; a
// received one reaches the driver, which takes nothing from it.
class cMsgTankSync : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgTankSync, 89)

    VisVector_cl mPosition;
    float mTargetSpeed = 0.0f;
    float mTargetDir = 0.0f;
    float mTargetDist = 0.0f;
    float mSpeed = 0.0f;
    float mAccel = 0.0f;
    float mDir = 0.0f;
    float mDirAccel = 0.0f;
    float mSpeedMul = 0.0f;
    float mClimbAngleCos = 0.0f;
};

[[nodiscard]] cMsgTankSync* CreateMsgTankSync();
