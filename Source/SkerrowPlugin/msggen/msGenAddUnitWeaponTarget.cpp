/*
 * Declares the unit and target names as string fields and assigns the message's execution.
 */
#include "msggen/msGenAddUnitWeaponTarget.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgAddUnitWeaponTarget,
    MSG_FIELD(cMsgAddUnitWeaponTarget, mUnitName, String),
    MSG_FIELD(cMsgAddUnitWeaponTarget, mTargetName, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgAddUnitWeaponTarget, PhysXEntity)
