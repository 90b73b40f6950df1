/*
 * Carries a bullet's position and velocity as whole vectors to the Bullet handler.
 */
#include "msggen/msGenBulletSync.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgBulletSync,
    MSG_FIELD(cMsgBulletSync, mPos, Block16),
    MSG_FIELD(cMsgBulletSync, mVel, Block16))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgBulletSync, Bullet)
