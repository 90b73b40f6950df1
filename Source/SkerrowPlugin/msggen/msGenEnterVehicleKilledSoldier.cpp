/*
 * Registers a message without payload, as the addressed soldier is its whole content.
 */
#include "msggen/msGenEnterVehicleKilledSoldier.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_NO_FIELDS(cMsgEnterVehicleKilledSoldier)

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgEnterVehicleKilledSoldier, MachineGunAI)
