/*
 * Sends unit names with one switch, so the same message both sets and clears the flag.
 */
#include "msggen/msGenEnableUnitControlFire.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgEnableUnitControlFire,
    MSG_FIELD(cMsgEnableUnitControlFire, mUnitEntityKey, String),
    MSG_FIELD(cMsgEnableUnitControlFire, mEnable, Bool))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgEnableUnitControlFire, PhysXEntity)
