/*
 * Serialises unit names with a parameter's name and value for the PhysXEntity handler.
 */
#include "msggen/msGenSetBehaviourParameter.h"

#include "net/cMsgField.h"

// The value travels as text, whatever it represents.
VALDRAKE_MSG_FIELDS(cMsgSetBehaviourParameter,
    MSG_FIELD(cMsgSetBehaviourParameter, mUnitId, String),
    MSG_FIELD(cMsgSetBehaviourParameter, mParamName, String),
    MSG_FIELD(cMsgSetBehaviourParameter, mParamValue, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetBehaviourParameter, PhysXEntity)
