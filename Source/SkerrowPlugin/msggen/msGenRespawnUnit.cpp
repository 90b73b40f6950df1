/*
 * Serialises a respawn's position, rotation and remaining count for the AiUnit handler of the
 * returning unit.
 */
#include "msggen/msGenRespawnUnit.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgRespawnUnit,
    MSG_FIELD(cMsgRespawnUnit, mRespawnPosition, Block16),
    MSG_FIELD(cMsgRespawnUnit, mRespawnRotation, Block16),
    MSG_FIELD(cMsgRespawnUnit, mRespawnCount, U32W, 32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgRespawnUnit, AiUnit)
