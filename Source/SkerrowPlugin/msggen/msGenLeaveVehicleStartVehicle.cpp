/*
 * Defines a message without fields; the AiUnit handler needs only its addressee.
 */
#include "msggen/msGenLeaveVehicleStartVehicle.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_NO_FIELDS(cMsgLeaveVehicleStartVehicle)

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgLeaveVehicleStartVehicle, AiUnit)
