/*
 * Describes how the five state and animation values of an infantry unit are serialised, and leaves
 * acting on them to the MachineGunAI handler.
 */
#include "msggen/msGenFSMControlledSoldier.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgFSMControlledSoldier,
    MSG_FIELD(cMsgFSMControlledSoldier, mAiMainState, U32W, 32),
    MSG_FIELD(cMsgFSMControlledSoldier, mAnimState, U32W, 32),
    MSG_FIELD(cMsgFSMControlledSoldier, mAnimFlag, U32W, 32),
    MSG_FIELD(cMsgFSMControlledSoldier, mAnimSpeed, F32),
    MSG_FIELD(cMsgFSMControlledSoldier, mSpeedRatio, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgFSMControlledSoldier, MachineGunAI)
