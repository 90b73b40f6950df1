/*
 * Carries two objective names, the child's first and then the parent's, to a PhysXEntity handler.
 */
#include "msggen/msGenSetObjectiveParent.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetObjectiveParent,
    MSG_FIELD(cMsgSetObjectiveParent, mIdentifier, String),
    MSG_FIELD(cMsgSetObjectiveParent, mParentIdentifier, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetObjectiveParent, PhysXEntity)
