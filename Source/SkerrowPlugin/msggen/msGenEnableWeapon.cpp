/*
 * Sends unit names, a weapon name and one switch that covers both enabling and disabling.
 */
#include "msggen/msGenEnableWeapon.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgEnableWeapon,
    MSG_FIELD(cMsgEnableWeapon, mString, String),
    MSG_FIELD(cMsgEnableWeapon, mWeapon, String),
    MSG_FIELD(cMsgEnableWeapon, mEnable, Bool))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgEnableWeapon, PhysXEntity)
