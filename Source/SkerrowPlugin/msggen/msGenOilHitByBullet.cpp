/*
 * Defines a message without fields, executed by the OilField handler.
 */
#include "msggen/msGenOilHitByBullet.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_NO_FIELDS(cMsgOilHitByBullet)

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgOilHitByBullet, OilField)
