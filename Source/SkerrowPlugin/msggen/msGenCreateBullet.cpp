/*
 * Describes the launch of a bullet for the wire and hands it to the AiUnit handler. Identity,
 * weapon, motion and behaviour switches are plain fields, while steering rates and the homing
 * target go through MsgOptionalCodec, whose predicates below decide from the message's own values
 * whether a field applies.
 */
#include "msggen/msGenCreateBullet.h"

#include "msggen/MsgOptionalField.h"
#include "net/cMsgField.h"

namespace
{
// Steering rates travel only when set; w does not count.
bool IsSteering(const VisVector_cl& rates) { return rates.x != 0.0f || rates.y != 0.0f || rates.z != 0.0f; }
// Speed and acceleration are tested separately, so one can travel without the other: rates (0,
// 0.5, 0) count as set, (0, 0, 0) with w = 1 do not.
bool HasTurnSpeed(const cMsgCreateBullet& msg) { return IsSteering(msg.mTurnSpeed); }
bool HasTurnAccel(const cMsgCreateBullet& msg) { return IsSteering(msg.mTurnAccel); }
// Both target tests compare the same mTargetType, so at most one of mTargetID and mTargetDir
// applies, and neither does for TARGET_NONE.
bool TargetsEntity(const cMsgCreateBullet& msg) { return msg.mTargetType == cMsgCreateBullet::TARGET_ENTITY; }
bool TargetsDirection(const cMsgCreateBullet& msg) { return msg.mTargetType == cMsgCreateBullet::TARGET_DIRECTION; }
} // namespace

// mTargetType is a plain field because the choice between the two target fields depends on it.
VALDRAKE_MSG_FIELDS(cMsgCreateBullet,
    MSG_FIELD(cMsgCreateBullet, mBulletID, UInt, 32),
    MSG_FIELD(cMsgCreateBullet, mPrimaryWeapon, Bool),
    MSG_FIELD(cMsgCreateBullet, mGroupIndex, U8),
    MSG_FIELD(cMsgCreateBullet, mWeaponIndex, U8),
    MSG_FIELD(cMsgCreateBullet, mPos, Block16),
    MSG_FIELD(cMsgCreateBullet, mVel, Block16),
    MSG_FIELD(cMsgCreateBullet, mImpactPos, Block16),
    MSG_FIELD(cMsgCreateBullet, mBulletType, U8),
    MSG_FIELD(cMsgCreateBullet, mEffectBaseType, U8),
    MSG_FIELD(cMsgCreateBullet, mUseTrailEffect, Bool),
    MSG_FIELD(cMsgCreateBullet, mUseTileSet, Bool),
    MSG_FIELD(cMsgCreateBullet, mUseTime, Bool),
    MSG_FIELD(cMsgCreateBullet, mChaffBait, Bool),
    MSG_FIELD(cMsgCreateBullet, mDontTurnTime, F32),
    MSG_FIELD(cMsgCreateBullet, mCreatePhysics, Bool),
    MSG_FIELD(cMsgCreateBullet, mPlayerControl, Bool),
    MSG_FIELD(cMsgCreateBullet, mTorpedo, Bool),
    MSG_FIELD(cMsgCreateBullet, mDisableWaterHit, Bool),
    MSG_CUSTOM("mTurnSpeed", (MsgOptionalCodec<cMsgCreateBullet, &cMsgCreateBullet::mTurnSpeed, &HasTurnSpeed>)),
    MSG_CUSTOM("mTurnAccel", (MsgOptionalCodec<cMsgCreateBullet, &cMsgCreateBullet::mTurnAccel, &HasTurnAccel>)),
    MSG_FIELD(cMsgCreateBullet, mTargetType, U8),
    MSG_CUSTOM("mTargetID", (MsgOptionalCodec<cMsgCreateBullet, &cMsgCreateBullet::mTargetID, &TargetsEntity>)),
    MSG_CUSTOM("mTargetDir", (MsgOptionalCodec<cMsgCreateBullet, &cMsgCreateBullet::mTargetDir, &TargetsDirection>)),
    MSG_FIELD(cMsgCreateBullet, mBoostSpeed, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgCreateBullet, AiUnit)
