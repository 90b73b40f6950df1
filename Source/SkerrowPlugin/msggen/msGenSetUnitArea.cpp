/*
 * Carries unit names, the area name and the re-attach flag to the PhysXEntity handler.
 */
#include "msggen/msGenSetUnitArea.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetUnitArea,
    MSG_FIELD(cMsgSetUnitArea, mString, String),
    MSG_FIELD(cMsgSetUnitArea, mString2, String),
    MSG_FIELD(cMsgSetUnitArea, mReAttach, Bool))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetUnitArea, PhysXEntity)
