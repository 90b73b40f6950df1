/*
 * Describes the position as one Block16 field followed by nine F32 values, and routes execution to
 * the TankAI handler rather than the PhysXEntity one used by the mission commands.
 */
#include "msggen/msGenTankSync.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgTankSync,
    MSG_FIELD(cMsgTankSync, mPosition, Block16),
    MSG_FIELD(cMsgTankSync, mTargetSpeed, F32),
    MSG_FIELD(cMsgTankSync, mTargetDir, F32),
    MSG_FIELD(cMsgTankSync, mTargetDist, F32),
    MSG_FIELD(cMsgTankSync, mSpeed, F32),
    MSG_FIELD(cMsgTankSync, mAccel, F32),
    MSG_FIELD(cMsgTankSync, mDir, F32),
    MSG_FIELD(cMsgTankSync, mDirAccel, F32),
    MSG_FIELD(cMsgTankSync, mSpeedMul, F32),
    MSG_FIELD(cMsgTankSync, mClimbAngleCos, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgTankSync, TankAI)
