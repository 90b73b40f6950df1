/*
 * Serialises the primary flag, weapon group and gunner index, and passes the message to the AiUnit
 * handler.
 */
#include "msggen/msGenSelectActWeapon.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSelectActWeapon,
    MSG_FIELD(cMsgSelectActWeapon, mPrimaryWeapon, Bool),
    MSG_FIELD(cMsgSelectActWeapon, mWeaponGroup, U8),
    MSG_FIELD(cMsgSelectActWeapon, mGunnerIndex, U8))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSelectActWeapon, AiUnit)
