/*
 * Carries two pairs of object key and script id, the vehicle's first and then the unprefixed pair,
 * to the MachineGunAI handler of the soldier.
 */
#include "msggen/msGenEnteredVehicle.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgEnteredVehicle,
    MSG_FIELD(cMsgEnteredVehicle, mVehicleObjectKey, String),
    MSG_FIELD(cMsgEnteredVehicle, mVehicleUnitScriptId, String),
    MSG_FIELD(cMsgEnteredVehicle, mObjectKey, String),
    MSG_FIELD(cMsgEnteredVehicle, mUnitScriptId, String))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgEnteredVehicle, MachineGunAI)
