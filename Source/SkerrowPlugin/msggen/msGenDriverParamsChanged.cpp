/*
 * Carries both driver values plainly whatever mParamFlags says, so the AiUnit handler needs the
 * flags to tell which changed.
 */
#include "msggen/msGenDriverParamsChanged.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgDriverParamsChanged,
    MSG_FIELD(cMsgDriverParamsChanged, mParamFlags, U16, 16),
    MSG_FIELD(cMsgDriverParamsChanged, mFollowTerrain, Bool),
    MSG_FIELD(cMsgDriverParamsChanged, mActMaxSpeed, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgDriverParamsChanged, AiUnit)
