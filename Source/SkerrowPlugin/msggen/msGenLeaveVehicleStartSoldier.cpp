/*
 * Serialises the vehicle a soldier is leaving, declared as an AiUnit, for the MachineGunAI
 * handler.
 */
#include "msggen/msGenLeaveVehicleStartSoldier.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgLeaveVehicleStartSoldier,
    MSG_FIELD(cMsgLeaveVehicleStartSoldier, mVehicle, Entity, eMsgEntityClass::AiUnit))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgLeaveVehicleStartSoldier, MachineGunAI)
