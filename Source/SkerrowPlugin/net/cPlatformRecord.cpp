/*
 * Turns platform records into bytes and back, and decides whether a received record may be acted
 * on from its sender. PlatformRecordSize drives both directions, so a new kind needs an entry
 * there, a case in both switches unless it carries nothing but its kind, and a place in the
 * permission rules. The functions share no state; a receiver reads first and then asks for
 * permission.
 */
#include "net/cPlatformRecord.h"

#include <cstring>

namespace
{
// Built byte by byte, so the result does not depend on the machine's byte order and the source may
// sit at an odd offset, as the user of a leaving record does at byte 5.
uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint64_t GetU64(const uint8_t* p) { return uint64_t(GetU32(p)) | uint64_t(GetU32(p + 4)) << 32; }

void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v)
{
    // Low byte first: 0x0A0B0C0D goes out as 0D 0C 0B 0A.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU64(uint8_t* p, uint64_t v)
{
    PutU32(p, static_cast<uint32_t>(v));
    PutU32(p + 4, static_cast<uint32_t>(v >> 32));
}

// User 8, address 4 and port 2 bytes; sizeof(cMember) may include padding and cannot stand in.
// Four entries from byte 24 end at 24 + 4 * 14 = 80, the size of the record.
constexpr size_t MEMBER_BYTES = 14;
constexpr size_t MEMBERS_AT = 24;
constexpr size_t TICKET_AT = 18;
// Behind the full ticket area, 18 + 1024 = 1042, however short the ticket is; the length's 4 bytes
// end the record at 1046.
constexpr size_t TICKET_LENGTH_AT = 1042;
}

size_t PlatformRecordSize(int32_t kind)
{
    // The kinds of the plain size mostly use less of it; the gone list fills it exactly: 8 + 15 *
    // 8 = 128.
    switch (kind)
    {
    case cPlatformRecord::KIND_JOIN_REQUEST:
    case cPlatformRecord::KIND_SERVER_ID:
    case cPlatformRecord::KIND_REFUSED:
    case cPlatformRecord::KIND_LEAVING:
    case cPlatformRecord::KIND_PEERS_GONE:
    case cPlatformRecord::KIND_LEAVE_SESSION:
        return cPlatformRecord::PLAIN_BYTES;
    case cPlatformRecord::KIND_TICKET:
        return cPlatformRecord::TICKET_RECORD_BYTES;
    case cPlatformRecord::KIND_MEMBER_LIST:
        return cPlatformRecord::MEMBER_LIST_BYTES;
    default:
        return 0;
    }
}

bool ReadPlatformRecord(const uint8_t* data, size_t size, cPlatformRecord& out)
{
    if (!data || size < 4)
        return false;
    const int32_t kind = static_cast<int32_t>(GetU32(data));
    // Compared before any further field is read, so the fixed offsets below stay inside the data.
    // Extra bytes behind the record are accepted and not looked at.
    const size_t needed = PlatformRecordSize(kind);
    if (needed == 0 || size < needed)
        return false;
    cPlatformRecord record;
    record.mKind = kind;
    switch (kind)
    {
    case cPlatformRecord::KIND_JOIN_REQUEST:
        record.mUser = GetU64(data + 4);
        break;
    case cPlatformRecord::KIND_SERVER_ID:
        record.mUser = GetU64(data + 4);
        record.mServerId = GetU64(data + 12);
        break;
    case cPlatformRecord::KIND_TICKET:
        record.mUser = GetU64(data + 4);
        record.mAddress = GetU32(data + 12);
        record.mPort = GetU16(data + 16);
        record.mTicketLength = GetU32(data + TICKET_LENGTH_AT);
        // Checked before the copy, since the length comes from the data: 1024 still fits, 1025
        // turns the record down.
        if (record.mTicketLength > cPlatformRecord::TICKET_CAPACITY)
            return false;
        std::memcpy(record.mTicket, data + TICKET_AT, record.mTicketLength);
        break;
    case cPlatformRecord::KIND_MEMBER_LIST:
    {
        record.mLobby = GetU64(data + 4);
        record.mUser = GetU64(data + 12);
        const uint32_t count = GetU32(data + 20);
        // Compared unsigned, so that 0xFFFFFFFF is turned down instead of becoming -1.
        if (count > static_cast<uint32_t>(cPlatformRecord::MAX_MEMBERS))
            return false;
        record.mMemberCount = static_cast<int>(count);
        for (int i = 0; i < record.mMemberCount; ++i)
        {
            const uint8_t* entry = data + MEMBERS_AT + MEMBER_BYTES * static_cast<size_t>(i);
            record.mMembers[i] = {GetU64(entry), GetU32(entry + 8), GetU16(entry + 12)};
        }
        break;
    }
    case cPlatformRecord::KIND_LEAVING:
        record.mOwnsLobby = data[4] != 0;
        record.mUser = GetU64(data + 5);
        break;
    case cPlatformRecord::KIND_PEERS_GONE:
    {
        const uint32_t count = GetU32(data + 4);
        if (count > static_cast<uint32_t>(cPlatformRecord::MAX_GONE))
            return false;
        record.mGoneCount = static_cast<int>(count);
        for (int i = 0; i < record.mGoneCount; ++i)
            record.mGone[i] = GetU64(data + 8 + 8 * static_cast<size_t>(i));
        break;
    }
    default:
        break;
    }
    // Reached only with the checks passed, so the caller's record keeps its old content after a
    // false.
    out = record;
    return true;
}

size_t WritePlatformRecord(const cPlatformRecord& record, uint8_t* out, size_t capacity)
{
    const size_t size = PlatformRecordSize(record.mKind);
    if (size == 0 || !out || capacity < size)
        return 0;
    if (record.mTicketLength > cPlatformRecord::TICKET_CAPACITY ||
        record.mMemberCount < 0 || record.mMemberCount > cPlatformRecord::MAX_MEMBERS ||
        record.mGoneCount < 0 || record.mGoneCount > cPlatformRecord::MAX_GONE)
        return 0;
    // Clears what the kind does not fill, so that no old buffer content is sent, such as the 1014
    // bytes behind a 10 byte ticket.
    std::memset(out, 0, size);
    PutU32(out, static_cast<uint32_t>(record.mKind));
    switch (record.mKind)
    {
    case cPlatformRecord::KIND_JOIN_REQUEST:
        PutU64(out + 4, record.mUser);
        break;
    case cPlatformRecord::KIND_SERVER_ID:
        PutU64(out + 4, record.mUser);
        PutU64(out + 12, record.mServerId);
        break;
    case cPlatformRecord::KIND_TICKET:
        PutU64(out + 4, record.mUser);
        PutU32(out + 12, record.mAddress);
        PutU16(out + 16, record.mPort);
        std::memcpy(out + TICKET_AT, record.mTicket, record.mTicketLength);
        PutU32(out + TICKET_LENGTH_AT, record.mTicketLength);
        break;
    case cPlatformRecord::KIND_MEMBER_LIST:
        PutU64(out + 4, record.mLobby);
        PutU64(out + 12, record.mUser);
        PutU32(out + 20, static_cast<uint32_t>(record.mMemberCount));
        for (int i = 0; i < record.mMemberCount; ++i)
        {
            uint8_t* entry = out + MEMBERS_AT + MEMBER_BYTES * static_cast<size_t>(i);
            PutU64(entry, record.mMembers[i].mUser);
            PutU32(entry + 8, record.mMembers[i].mAddress);
            PutU16(entry + 12, record.mMembers[i].mPort);
        }
        break;
    case cPlatformRecord::KIND_LEAVING:
        out[4] = record.mOwnsLobby ? 1 : 0;
        PutU64(out + 5, record.mUser);
        break;
    case cPlatformRecord::KIND_PEERS_GONE:
        PutU32(out + 4, static_cast<uint32_t>(record.mGoneCount));
        for (int i = 0; i < record.mGoneCount; ++i)
            PutU64(out + 8 + 8 * static_cast<size_t>(i), record.mGone[i]);
        break;
    default:
        break;
    }
    return size;
}

bool IsPlatformRecordAllowed(const cPlatformRecord& record, const cPlatformRecordSender& sender)
{
    switch (record.mKind)
    {
    case cPlatformRecord::KIND_SERVER_ID:
    case cPlatformRecord::KIND_MEMBER_LIST:
    case cPlatformRecord::KIND_REFUSED:
    case cPlatformRecord::KIND_PEERS_GONE:
    case cPlatformRecord::KIND_LEAVE_SESSION:
        return sender.mFromHost && !sender.mAtHost;
    case cPlatformRecord::KIND_JOIN_REQUEST:
        // The first request binds its user to the connection.
        if (!sender.mAtHost || sender.mFromHost || record.mUser == 0)
            return false;
        // A repeated request for the same user passes; a connection bound to user 5 cannot ask
        // again as user 7.
        return sender.mBoundUser == 0 || sender.mBoundUser == record.mUser;
    case cPlatformRecord::KIND_TICKET:
    case cPlatformRecord::KIND_LEAVING:
        // Needs an existing binding, so a ticket or a leave ahead of the join request is turned
        // down.
        return sender.mAtHost && !sender.mFromHost && record.mUser != 0 && sender.mBoundUser == record.mUser;
    default:
        return false;
    }
}
