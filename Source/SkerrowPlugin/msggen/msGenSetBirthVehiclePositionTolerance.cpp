/*
 * Serialises the unit id string and a float tolerance for birth vehicle positions, and leaves
 * applying it to the PhysXEntity handler.
 */
#include "msggen/msGenSetBirthVehiclePositionTolerance.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetBirthVehiclePositionTolerance,
    MSG_FIELD(cMsgSetBirthVehiclePositionTolerance, mUnitId, String),
    MSG_FIELD(cMsgSetBirthVehiclePositionTolerance, mTolerance, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetBirthVehiclePositionTolerance, PhysXEntity)
