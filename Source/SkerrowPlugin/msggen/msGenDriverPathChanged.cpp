/*
 * Carries the unit's position and a route of up to five points to the AiUnit handler. AddPathPoint
 * fills the array, and the custom codec writes a one-byte count followed by that many points, then
 * reads them back under the same limit. Each point is converted to a cRoutePoint, whose Write and
 * Read do the encoding.
 */
#include "msggen/msGenDriverPathChanged.h"

#include "ai/nav/cRoutePointList.h"
#include "msggen/MsgOptionalField.h"
#include "net/cMsgField.h"

namespace
{
const cMsgDriverPathChanged& Of(const cMsgBase& msg) { return static_cast<const cMsgDriverPathChanged&>(msg); }
cMsgDriverPathChanged& Of(cMsgBase& msg) { return static_cast<cMsgDriverPathChanged&>(msg); }

constexpr cMsgCustomCodec PATH_POINTS = {
    [](const cMsgBase& msg, cMsgStream& stream) {
        const cMsgDriverPathChanged& path = Of(msg);
        // A count past the array would make the receiver drop the message.
        if (path.mPathPointCount > cMsgDriverPathChanged::MAX_PATH_POINTS)
            return false;
        // The check above keeps the count at five or less, so it fits the byte.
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
            // Marks the stream itself as failed, since the byte was read without error and only
            // its value is out of range.
            stream.FailRead();
            return false;
        }
        // The count grows only after a whole point is read: if three are announced and the second
        // fails, it stays at 1.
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
        // The second bound keeps the dump inside the array, as mPathPointCount is a public field
        // that could hold more.
        for (uint32_t i = 0; i < path.mPathPointCount && i < cMsgDriverPathChanged::MAX_PATH_POINTS; ++i)
        {
            MsgOptional_Dump(path.mPathPoints[i].mPosition, text);
            text += " ";
        }
    },
};
} // namespace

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

// The message's point is the drivers' route point under the message's field names; one wire
// form serves both.
namespace
{
// The three words map by position: mFirstWord to index 0, mFlags to 1, mThirdWord to 2. Read
// undoes the same mapping, so change both together.
cRoutePoint AsRoutePoint(const cMsgRoutePoint& point)
{
    cRoutePoint routePoint;
    routePoint.mPosition = point.mPosition;
    routePoint.mFacing = point.mFacing;
    routePoint.mFlags[0] = point.mFirstWord;
    routePoint.mFlags[1] = point.mFlags;
    routePoint.mFlags[2] = point.mThirdWord;
    return routePoint;
}
}

bool cMsgRoutePoint::Write(cMsgStream& stream) const { return AsRoutePoint(*this).Write(stream); }

bool cMsgRoutePoint::Read(cMsgStream& stream)
{
    // Starts from this point's own values, so whatever the route point's Read leaves untouched
    // keeps them; members are assigned only after success.
    cRoutePoint routePoint = AsRoutePoint(*this);
    if (!routePoint.Read(stream))
        return false;
    mPosition = routePoint.mPosition;
    mFacing = routePoint.mFacing;
    mFirstWord = routePoint.mFlags[0];
    mFlags = routePoint.mFlags[1];
    mThirdWord = routePoint.mFlags[2];
    return true;
}
