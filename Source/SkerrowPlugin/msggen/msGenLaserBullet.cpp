/*
 * Serialises a finished hit-scan result, from weapon choice to impact, so that the AiUnit handler
 * can show the shot without tracing it again.
 */
#include "msggen/msGenLaserBullet.h"

#include "net/cMsgField.h"

// mHitEntity is declared as PhysXEntity, the broad class, because a shot can hit more than AI
// units.
VALDRAKE_MSG_FIELDS(cMsgLaserBullet,
    MSG_FIELD(cMsgLaserBullet, mPrimaryWeapon, Bool),
    MSG_FIELD(cMsgLaserBullet, mGroupIndex, U8),
    MSG_FIELD(cMsgLaserBullet, mWeaponIndex, U8),
    MSG_FIELD(cMsgLaserBullet, mStartPosition, Block16),
    MSG_FIELD(cMsgLaserBullet, mDirection, Block16),
    MSG_FIELD(cMsgLaserBullet, mEnableDamage, Bool),
    MSG_FIELD(cMsgLaserBullet, mHitType, U8),
    MSG_FIELD(cMsgLaserBullet, mHitTimeAfterShot, F32),
    MSG_FIELD(cMsgLaserBullet, mHitPosition, Block16),
    MSG_FIELD(cMsgLaserBullet, mHitNormal, Block16),
    MSG_FIELD(cMsgLaserBullet, mHitEntity, Entity, eMsgEntityClass::PhysXEntity))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgLaserBullet, AiUnit)
