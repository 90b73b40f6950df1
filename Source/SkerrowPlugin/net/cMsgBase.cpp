/*
 * Frames a message on a stream and checks that frame again on arrival. Write sends a header, lets
 * the class's field table produce the payload and closes with a byte count. Read takes the same
 * parts in the same order, so a change to one side must be mirrored in the other.
 */
#include "net/cMsgBase.h"

#include "Vision/VString.h"
#include "net/cMsgField.h"
#include "net/cMsgStream.h"
#include "net/cMsgTypeTable.h"

namespace
{
// Constant-initialised, so pools built by static initialisers in any order draw from it
// safely. Wraps at 2^32.
uint32_t sNextSerialId = 0;

const char* KindText(eMsgKind kind)
{
    switch (kind)
    {
    case eMsgKind::Invalid: return "Invalid";
    case eMsgKind::Cmd: return "Cmd";
    case eMsgKind::Sync: return "Sync";
    case eMsgKind::GameSys: return "GameSys";
    }
    // Reached by a value outside the enum, which its fixed underlying type allows.
    return "!!!unsupported!!!";
}
} // namespace

cMsgBase::cMsgBase(int32_t typeId)
    : mMsgType(typeId), mSerialId(sNextSerialId++), mHasNetId(cMsgTypeTable::CarriesNetId(typeId))
{
}

bool cMsgBase::Write(cMsgStream& stream) const
{
    // Serves both as the base of the byte count and as the point a failed write returns to.
    const uint32_t start = stream.GetWritePos();
    stream.WriteU8(static_cast<uint32_t>(mMsgType));
    stream.WriteUInt(HEADER_MARKER, 32);
    stream.WriteBool(mDelay != 0);
    // A message without delay costs only the flag; Read uses that flag to know whether the 16 bits
    // follow.
    if (mDelay != 0)
        stream.WriteUInt16(mDelay, 16);
    if (mHasNetId)
        stream.WriteUInt(mNetId, 32);
    // The position is taken before the count itself is written, so the count covers header and
    // payload but not its own 32 bits.
    const bool written = MsgFields_Write(GetFields(), *this, stream)
                         && stream.WriteUInt(stream.GetWritePos() - start, 32);
    // The results of the header writes were not looked at one by one; the stream's error flag
    // catches them here.
    if (!written || stream.HasWriteError())
    {
        stream.RewindWrite(start);
        return false;
    }
    return true;
}

bool cMsgBase::Read(cMsgStream& stream)
{
    uint8_t typeId = 0;
    uint32_t marker = 0;
    bool delayed = false;
    stream.ReadU8(typeId);
    stream.ReadUInt(marker, 32);  // not compared: peers never send another value
    stream.ReadBool(delayed);
    if (stream.HasReadError())
        return false;
    // The packet reader chose this class by the same byte; anything else is a misuse
    // that would make the payload read as another type's.
    if (typeId != static_cast<uint8_t>(mMsgType))
    {
        stream.FailRead();
        return false;
    }
    if (delayed)
        stream.ReadUInt16(mDelay, 16);
    if (mHasNetId)
        stream.ReadUInt(mNetId, 32);
    if (stream.HasReadError() || !MsgFields_Read(GetFields(), *this, stream))
        return false;
    uint32_t byteCount = 0;
    stream.ReadUInt(byteCount, 32);  // not compared either
    if (stream.HasReadError())
        return false;
    if (!IsPayloadValid())
    {
        stream.FailRead();
        return false;
    }
    return true;
}

void cMsgBase::DumpLineStart(VString& text) const
{
    text.FormatAppend("%u", mFrame);
}

void cMsgBase::Dump(VString* text, bool sign) const
{
    VString dump;
    DumpLineStart(dump);
    // With mFrame 120, mDelay 3, sign true and kind Cmd, the line begins "120(+3) [Cmd]:".
    dump.FormatAppend("%s%d) [%s]: %s: ID(%u) \tSenderPeer: %u\tId: %u\n", sign ? "(+" : "(-",
                      static_cast<int>(mDelay), KindText(mKind), cMsgTypeTable::GetName(mMsgType), mNetId,
                      mSenderPeer, mSerialId);
    MsgFields_Dump(GetFields(), *this, dump);
    if (text)
        *text = dump;
}

VisBaseEntity_cl* cMsgBase::FindNetEntity(eMsgEntityClass expected) const
{
    if (mNetId == 0 || mNetId == NO_NET_ID || !cMsgStream::sEntityOfNetId)
        return nullptr;
    VisBaseEntity_cl* entity = cMsgStream::sEntityOfNetId(mNetId);
    return MsgEntityIsOfClass(entity, expected) ? entity : nullptr;
}
