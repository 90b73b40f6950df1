#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// The mission script sends planes along an engine path on every peer.
class cMsgStartAirPlaneOnPath : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgStartAirPlaneOnPath, 56)

    VString mString;             // plane script names or object keys, ';'-separated
    VString mPathName;           // engine path to fly
    float mDurationTime = 0.0f;  // seconds for the whole path
    float mPosSmooth = 0.0f;
    float mAheadTime = 0.0f;
    float mRotSmooth = 0.0f;
    float mUpAddon = 0.0f;
    bool mLoopEnabled = false;   // start over at the path's end
};

[[nodiscard]] cMsgStartAirPlaneOnPath* CreateMsgStartAirPlaneOnPath();
