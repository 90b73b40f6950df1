/*
 * Serialises one line of radio text for the PhysXEntity handler.
 */
#include "msggen/msGenRadioMessage.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgRadioMessage,
    MSG_FIELD(cMsgRadioMessage, mText, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgRadioMessage, PhysXEntity)
