#include "msggen/msGenOilHitByBullet.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_POOL(OilHitByBullet, 128)

VALDRAKE_MSG_NO_FIELDS(cMsgOilHitByBullet)

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgOilHitByBullet, OilField)
