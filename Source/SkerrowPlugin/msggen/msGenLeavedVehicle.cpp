/*
 * Serialises the keys and script ids of both the vehicle and the soldier who left it, for the
 * MachineGunAI handler.
 */
#include "msggen/msGenLeavedVehicle.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgLeavedVehicle,
    MSG_FIELD(cMsgLeavedVehicle, mVehicleObjectKey, String),
    MSG_FIELD(cMsgLeavedVehicle, mVehicleUnitScriptId, String),
    MSG_FIELD(cMsgLeavedVehicle, mObjectKey, String),
    MSG_FIELD(cMsgLeavedVehicle, mUnitScriptId, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgLeavedVehicle, MachineGunAI)
