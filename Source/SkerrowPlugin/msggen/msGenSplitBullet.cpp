/*
 * Describes a bullet split for the message stream and hands it to a Bullet handler. The child ids
 * are a counted array, so a custom codec writes, reads and prints them, while the other fields use
 * standard kinds. AddBulletId fills the array that the codec sends.
 */
#include "msggen/msGenSplitBullet.h"

#include "net/cMsgField.h"

namespace
{
const cMsgSplitBullet& Of(const cMsgBase& msg) { return static_cast<const cMsgSplitBullet&>(msg); }
cMsgSplitBullet& Of(cMsgBase& msg) { return static_cast<cMsgSplitBullet&>(msg); }

// The three functions write, read and print the ids. Writer and reader must agree on a count byte
// followed by that many 32-bit ids: three children give the byte 3 and then three ids.
constexpr cMsgCustomCodec BULLET_IDS = {
    [](const cMsgBase& msg, cMsgStream& stream) {
        const cMsgSplitBullet& split = Of(msg);
        // A count past the array would make the receiver drop the message.
        if (split.mBulletIDCount > cMsgSplitBullet::MAX_BULLET_IDS)
            return false;
        if (!stream.WriteU8(split.mBulletIDCount))
            return false;
        for (uint32_t i = 0; i < split.mBulletIDCount; ++i)
            if (!stream.WriteUInt(split.mBulletID[i], 32))
                return false;
        return true;
    },
    [](cMsgBase& msg, cMsgStream& stream) {
        cMsgSplitBullet& split = Of(msg);
        uint8_t count = 0;
        if (!stream.ReadU8(count))
            return false;
        // No sender puts more children into one split than the array holds.
        if (count > cMsgSplitBullet::MAX_BULLET_IDS)
        {
            stream.FailRead();
            return false;
        }
        // The count restarts at zero and grows after each successful read, so if the third id
        // fails it stays at 2 and covers only ids that were read.
        split.mBulletIDCount = 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t id = 0;
            if (!stream.ReadUInt(id, 32))
                return false;
            split.mBulletID[split.mBulletIDCount++] = id;
        }
        return true;
    },
    [](const cMsgBase& msg, VString& text) {
        const cMsgSplitBullet& split = Of(msg);
        for (uint32_t i = 0; i < split.mBulletIDCount && i < cMsgSplitBullet::MAX_BULLET_IDS; ++i)
            text.FormatAppend("%d ", static_cast<int32_t>(split.mBulletID[i]));
    },
};
} // namespace

VALDRAKE_MSG_FIELDS(cMsgSplitBullet,
    MSG_FIELD(cMsgSplitBullet, mPos, Block16),
    MSG_FIELD(cMsgSplitBullet, mVel, Block16),
    MSG_FIELD(cMsgSplitBullet, mAngleRandom, U8),
    MSG_CUSTOM("mBulletID", BULLET_IDS))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgSplitBullet, Bullet)

bool cMsgSplitBullet::AddBulletId(uint32_t id)
{
    // With 29 ids held, the next goes into slot 29 and makes the count 30; the call after that is
    // refused.
    if (mBulletIDCount >= MAX_BULLET_IDS)
        return false;
    mBulletID[mBulletIDCount++] = id;
    return true;
}
