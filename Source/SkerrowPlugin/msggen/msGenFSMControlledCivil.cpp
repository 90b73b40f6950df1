/*
 * Describes a civilian's state for the wire, three 32-bit values for main state, animation state
 * and animation flag plus two float speeds, executed by the MachineGunAI handler.
 */
#include "msggen/msGenFSMControlledCivil.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgFSMControlledCivil,
    MSG_FIELD(cMsgFSMControlledCivil, mAiMainState, U32W, 32),
    MSG_FIELD(cMsgFSMControlledCivil, mAnimState, U32W, 32),
    MSG_FIELD(cMsgFSMControlledCivil, mAnimFlag, U32W, 32),
    MSG_FIELD(cMsgFSMControlledCivil, mAnimSpeed, F32),
    MSG_FIELD(cMsgFSMControlledCivil, mSpeedRatio, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgFSMControlledCivil, MachineGunAI)
