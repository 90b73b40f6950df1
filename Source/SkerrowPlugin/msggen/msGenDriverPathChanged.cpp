#include "msggen/msGenDriverPathChanged.h"

#include "msggen/MsgOptionalField.h"
#include "net/cMsgField.h"

namespace
{
// Each 16-bit word of a route point travels as its low byte.
constexpr uint32_t ROUTE_WORD_BITS = 4;

const cMsgDriverPathChanged& Of(const cMsgBase& msg) { return static_cast<const cMsgDriverPathChanged&>(msg); }
cMsgDriverPathChanged& Of(cMsgBase& msg) { return static_cast<cMsgDriverPathChanged&>(msg); }

constexpr cMsgCustomCodec PATH_POINTS = {
    [](const cMsgBase& msg, cMsgStream& stream) {
        const cMsgDriverPathChanged& path = Of(msg);
        // A count past the array would make the receiver drop the message.
        if (path.mPathPointCount > cMsgDriverPathChanged::MAX_PATH_POINTS)
            return false;
        if (!stream.WriteU8(path.mPathPointCount))
            return false;
        for (uint32_t i = 0; i < path.mPathPointCount; ++i)
            if (!path.mPathPoints[i].Write(stream))
                return false;
        return true;
    },
    [](cMsgBase& msg, cMsgStream& stream) {
        cMsgDriverPathChanged& path = Of(msg);
        uint8_t count = 0;
        if (!stream.ReadU8(count))
            return false;
        // No driver sends more points than the array holds.
        if (count > cMsgDriverPathChanged::MAX_PATH_POINTS)
        {
            stream.FailRead();
            return false;
        }
        path.mPathPointCount = 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            cMsgRoutePoint point;
            if (!point.Read(stream))
                return false;
            path.mPathPoints[path.mPathPointCount++] = point;
        }
        return true;
    },
    [](const cMsgBase& msg, VString& text) {
        const cMsgDriverPathChanged& path = Of(msg);
        for (uint32_t i = 0; i < path.mPathPointCount && i < cMsgDriverPathChanged::MAX_PATH_POINTS; ++i)
        {
            MsgOptional_Dump(path.mPathPoints[i].mPosition, text);
            text += " ";
        }
    },
};
} // namespace

VALDRAKE_MSG_POOL(DriverPathChanged, 756)

VALDRAKE_MSG_FIELDS(cMsgDriverPathChanged,
    MSG_FIELD(cMsgDriverPathChanged, mUnitPosition, Block16),
    MSG_CUSTOM("mPathPoints", PATH_POINTS))

VALDRAKE_MSG_EXECUTE_BY_HANDLER(cMsgDriverPathChanged, AiUnit)

bool cMsgDriverPathChanged::AddPathPoint(const cMsgRoutePoint& point)
{
    if (mPathPointCount >= MAX_PATH_POINTS)
        return false;
    mPathPoints[mPathPointCount++] = point;
    return true;
}

bool cMsgRoutePoint::Write(cMsgStream& stream) const
{
    if (!stream.WriteBlock16(mPosition) || !stream.WriteU16(mFirstWord, ROUTE_WORD_BITS)
        || !stream.WriteU16(mFlags, ROUTE_WORD_BITS) || !stream.WriteU16(mThirdWord, ROUTE_WORD_BITS))
        return false;
    return (mFlags & HAS_FACING) == 0 || stream.WriteBlock16(mFacing);
}

bool cMsgRoutePoint::Read(cMsgStream& stream)
{
    if (!stream.ReadBlock16(mPosition) || !stream.ReadU16(mFirstWord, ROUTE_WORD_BITS)
        || !stream.ReadU16(mFlags, ROUTE_WORD_BITS) || !stream.ReadU16(mThirdWord, ROUTE_WORD_BITS))
        return false;
    return (mFlags & HAS_FACING) == 0 || stream.ReadBlock16(mFacing);
}
