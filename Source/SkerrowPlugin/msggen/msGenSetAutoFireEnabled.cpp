/*
 * Serialises the unit names and two switches for the PhysXEntity handler.
 */
#include "msggen/msGenSetAutoFireEnabled.h"

#include "net/cMsgField.h"

// Both switches are 32-bit integers, not Bool, matching their int32_t members.
VALDRAKE_MSG_FIELDS(cMsgSetAutoFireEnabled,
    MSG_FIELD(cMsgSetAutoFireEnabled, mUnitName, String),
    MSG_FIELD(cMsgSetAutoFireEnabled, mPrimary, UInt, 32),
    MSG_FIELD(cMsgSetAutoFireEnabled, mEnabled, UInt, 32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetAutoFireEnabled, PhysXEntity)
