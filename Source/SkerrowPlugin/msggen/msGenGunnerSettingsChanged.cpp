/*
 * Serialises one string; Execute is empty, so receiving it changes nothing.
 */
#include "msggen/msGenGunnerSettingsChanged.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgGunnerSettingsChanged,
    MSG_FIELD(cMsgGunnerSettingsChanged, mToDo, String))

void cMsgGunnerSettingsChanged::Execute() {}
