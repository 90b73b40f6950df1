/*
 * Serialises the sound key, effect file, position and direction of a one-shot effect for the
 * PhysXEntity handler.
 */
#include "msggen/msGenPlayAV.h"

#include "net/cMsgField.h"

VALDRAKE_MSG_FIELDS(cMsgPlayAV,
    MSG_FIELD(cMsgPlayAV, mAudioSetting, String),
    MSG_FIELD(cMsgPlayAV, mEffectFile, String),
    MSG_FIELD(cMsgPlayAV, mPosition, Block16),
    MSG_FIELD(cMsgPlayAV, mOrientation, Block16))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgPlayAV, PhysXEntity)
