/*
 * Sends the soldier as an entity reference of class MachineGunAI with its seat position, executed
 * by the vehicle's AiUnit handler.
 */
#include "msggen/msGenEnterVehicleEnteringVehicle.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgEnterVehicleEnteringVehicle,
    MSG_FIELD(cMsgEnterVehicleEnteringVehicle, mSoldier, Entity, eMsgEntityClass::MachineGunAI),
    MSG_FIELD(cMsgEnterVehicleEnteringVehicle, mRidePos, Block16))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgEnterVehicleEnteringVehicle, AiUnit)
