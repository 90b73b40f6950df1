/*
 * Sends a route point over the message stream and reads it back field by field in the same order.
 */
#include "ai/nav/cRoutePointList.h"

#include "net/cMsgStream.h"

namespace
{
// Each 16-bit word travels as its low byte: the drivers' words never need more.
constexpr uint32_t WORD_BITS = 4;
}

bool cRoutePoint::Write(cMsgStream& stream) const
{
    if (!stream.WriteBlock16(mPosition) || !stream.WriteUInt16(mFlags[0], WORD_BITS)
        || !stream.WriteUInt16(mFlags[1], WORD_BITS) || !stream.WriteUInt16(mFlags[2], WORD_BITS))
        return false;
    return (mFlags[1] & FACING_SENT) == 0 || stream.WriteBlock16(mFacing);
}

bool cRoutePoint::Read(cMsgStream& stream)
{
    // Reading fills a copy, so a failure halfway changes nothing here and a facing that was not
    // sent keeps its old value.
    cRoutePoint read = *this;
    if (!stream.ReadBlock16(read.mPosition) || !stream.ReadUInt16(read.mFlags[0], WORD_BITS)
        || !stream.ReadUInt16(read.mFlags[1], WORD_BITS) || !stream.ReadUInt16(read.mFlags[2], WORD_BITS))
        return false;
    if ((read.mFlags[1] & FACING_SENT) != 0 && !stream.ReadBlock16(read.mFacing))
        return false;
    *this = read;
    return true;
}
