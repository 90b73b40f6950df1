#include "msggen/msGenLeaveVehicleStartVehicle.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_POOL(LeaveVehicleStartVehicle, 16)

VALDRAKE_MSG_NO_FIELDS(cMsgLeaveVehicleStartVehicle)

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgLeaveVehicleStartVehicle, AiUnit)
