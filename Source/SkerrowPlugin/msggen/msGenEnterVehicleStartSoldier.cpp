/*
 * Sends the vehicle as an AiUnit entity reference, while the soldier's MachineGunAI handler
 * executes the message.
 */
#include "msggen/msGenEnterVehicleStartSoldier.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgEnterVehicleStartSoldier,
    MSG_FIELD(cMsgEnterVehicleStartSoldier, mVehicle, Entity, eMsgEntityClass::AiUnit))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgEnterVehicleStartSoldier, MachineGunAI)
