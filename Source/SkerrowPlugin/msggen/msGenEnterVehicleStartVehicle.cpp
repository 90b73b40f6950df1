/*
 * Registers a message without payload for the AiUnit handler of the addressed vehicle.
 */
#include "msggen/msGenEnterVehicleStartVehicle.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_NO_FIELDS(cMsgEnterVehicleStartVehicle)

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgEnterVehicleStartVehicle, AiUnit)
