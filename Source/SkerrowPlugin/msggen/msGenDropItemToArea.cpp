/*
 * Describes an area drop for the wire: unit names, the area's key, three float limits and the
 * force parameters as a whole vector, executed by the PhysXEntity handler.
 */
#include "msggen/msGenDropItemToArea.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgDropItemToArea,
    MSG_FIELD(cMsgDropItemToArea, mEntity, String),
    MSG_FIELD(cMsgDropItemToArea, mArea, String),
    MSG_FIELD(cMsgDropItemToArea, mMaxLocalVelocity, F32),
    MSG_FIELD(cMsgDropItemToArea, mMaxHeight, F32),
    MSG_FIELD(cMsgDropItemToArea, mHoldTime, F32),
    MSG_FIELD(cMsgDropItemToArea, mForceParameters, Block16))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgDropItemToArea, PhysXEntity)
