#include "msggen/msGenChangeUnitHP.h"

#include "msggen/MsgOptionalField.h"
#include "net/cMsgField.h"

namespace
{
// The hit's three values travel together, only for a change that carries a hit.
bool HasHitData(const cMsgChangeUnitHP& msg) { return msg.mBulletType != cMsgChangeUnitHP::NO_HIT_DATA; }
} // namespace

VALDRAKE_MSG_FIELDS(cMsgChangeUnitHP,
    MSG_FIELD(cMsgChangeUnitHP, mHP, F32),
    MSG_CUSTOM("mBulletPosition", (MsgOptionalCodec<cMsgChangeUnitHP, &cMsgChangeUnitHP::mBulletPosition, &HasHitData>)),
    MSG_CUSTOM("mBulletDirection", (MsgOptionalCodec<cMsgChangeUnitHP, &cMsgChangeUnitHP::mBulletDirection, &HasHitData>)),
    MSG_CUSTOM("mBulletType", (MsgOptionalCodec<cMsgChangeUnitHP, &cMsgChangeUnitHP::mBulletType, &HasHitData>)))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgChangeUnitHP, BaseEntity)
