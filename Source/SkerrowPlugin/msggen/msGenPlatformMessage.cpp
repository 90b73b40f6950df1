/*
 * Serialises an opaque byte record for the PhysXEntity handler.
 */
#include "msggen/msGenPlatformMessage.h"

#include "net/cMsgField.h"

// MAX_BUFFER_BYTES is the size limit given for the record, 2048 bytes.
VALDRAKE_MSG_FIELDS(cMsgPlatformMessage,
    MSG_FIELD(cMsgPlatformMessage, mBuffer, Bytes, cMsgPlatformMessage::MAX_BUFFER_BYTES))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgPlatformMessage, PhysXEntity)
