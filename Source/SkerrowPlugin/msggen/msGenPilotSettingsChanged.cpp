/*
 * Serialises one string; Execute is empty, so receiving it changes nothing.
 */
#include "msggen/msGenPilotSettingsChanged.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgPilotSettingsChanged,
    MSG_FIELD(cMsgPilotSettingsChanged, mToDo, String))

void cMsgPilotSettingsChanged::Execute() {}
