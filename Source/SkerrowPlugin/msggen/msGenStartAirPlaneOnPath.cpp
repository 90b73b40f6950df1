/*
 * Describes a scripted plane flight: who flies, which path, the duration, then the smoothing,
 * look-ahead and up values as floats, and the loop flag last. PhysXEntity's handler starts it.
 */
#include "msggen/msGenStartAirPlaneOnPath.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgStartAirPlaneOnPath,
    MSG_FIELD(cMsgStartAirPlaneOnPath, mString, String),
    MSG_FIELD(cMsgStartAirPlaneOnPath, mPathName, String),
    MSG_FIELD(cMsgStartAirPlaneOnPath, mDurationTime, F32),
    MSG_FIELD(cMsgStartAirPlaneOnPath, mPosSmooth, F32),
    MSG_FIELD(cMsgStartAirPlaneOnPath, mAheadTime, F32),
    MSG_FIELD(cMsgStartAirPlaneOnPath, mRotSmooth, F32),
    MSG_FIELD(cMsgStartAirPlaneOnPath, mUpAddon, F32),
    MSG_FIELD(cMsgStartAirPlaneOnPath, mLoopEnabled, Bool))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgStartAirPlaneOnPath, PhysXEntity)
