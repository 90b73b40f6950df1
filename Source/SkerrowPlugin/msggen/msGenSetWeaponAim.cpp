/*
 * Describes one weapon's aim for an AiUnit handler: table flag, group and weapon index pick the
 * weapon, then come target id and positions.
 */
#include "msggen/msGenSetWeaponAim.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetWeaponAim,
    MSG_FIELD(cMsgSetWeaponAim, mPrimaryWeapon, Bool),
    MSG_FIELD(cMsgSetWeaponAim, mGroupIndex, U8),
    MSG_FIELD(cMsgSetWeaponAim, mWeaponIndex, U8),
    MSG_FIELD(cMsgSetWeaponAim, mTargetEntityID, UInt, 32),
    MSG_FIELD(cMsgSetWeaponAim, mTargetPos, Block16),
    MSG_FIELD(cMsgSetWeaponAim, mSourcePos, Block16))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetWeaponAim, AiUnit)
