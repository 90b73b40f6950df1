/*
 * Lists what travels when a bullet ends: two whole vectors, the blast and crater switches, the hit
 * object's id as a plain 32-bit number and a one-byte effect type; the Bullet handler executes it.
 */
#include "msggen/msGenBulletRemove.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgBulletRemove,
    MSG_FIELD(cMsgBulletRemove, mHitPosition, Block16),
    MSG_FIELD(cMsgBulletRemove, mHitDirection, Block16),
    MSG_FIELD(cMsgBulletRemove, mDoBlast, Bool),
    MSG_FIELD(cMsgBulletRemove, mCreateCrater, Bool),
    MSG_FIELD(cMsgBulletRemove, mHitEntityID, UInt, 32),
    MSG_FIELD(cMsgBulletRemove, mHitEffectType, U8))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgBulletRemove, Bullet)
