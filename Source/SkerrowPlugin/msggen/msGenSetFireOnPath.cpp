/*
 * Carries the path key, timing, effect file and hit values of a path fire; a PhysXEntity handler
 * acts on them when the message executes.
 */
#include "msggen/msGenSetFireOnPath.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgSetFireOnPath,
    MSG_FIELD(cMsgSetFireOnPath, mPathObjectKey, String),
    MSG_FIELD(cMsgSetFireOnPath, mSpeed, F32),
    MSG_FIELD(cMsgSetFireOnPath, mSpawnTime, F32),
    MSG_FIELD(cMsgSetFireOnPath, mEffectFileName, String),
    MSG_FIELD(cMsgSetFireOnPath, mHitDamage, F32),
    MSG_FIELD(cMsgSetFireOnPath, mHitRadius, F32))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSetFireOnPath, PhysXEntity)
