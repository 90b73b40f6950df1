/*
 * Checks the byte layout of platform records and the rule for who may send which. A record goes
 * through WritePlatformRecord into bytes; the tests then look at fixed offsets, read the bytes
 * back with ReadPlatformRecord, or spoil them and expect the read to fail. The last test skips the
 * bytes and hands records with a described sender straight to IsPlatformRecordAllowed, so form and
 * permission are checked apart.
 */
#include "net/cPlatformRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The buffer starts at the ticket record's size and is cut to the count the writer returns, so the
// size of the result is the record's own length.
std::vector<uint8_t> Bytes(const cPlatformRecord& record)
{
    std::vector<uint8_t> bytes(cPlatformRecord::TICKET_RECORD_BYTES);
    bytes.resize(WritePlatformRecord(record, bytes.data(), bytes.size()));
    return bytes;
}

// Writes four bytes, lowest first, with no bounds check, so at + 3 must lie inside the vector.
// 2000 is 0x7D0 and becomes D0 07 00 00.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
}

TEST(cPlatformRecord, EveryKindReadsBackWhatWasWrittenAtItsFixedSize)
{
    cPlatformRecord ticket;
    ticket.mKind = cPlatformRecord::KIND_TICKET;
    ticket.mUser = 0x1122334455667788ull;
    ticket.mPort = 30000;
    ticket.mTicketLength = 32;
    for (int i = 0; i < 32; ++i)
        ticket.mTicket[i] = static_cast<uint8_t>(i + 1);
    std::vector<uint8_t> bytes = Bytes(ticket);
    ASSERT_EQ(bytes.size(), 1046u);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[4], 0x88);          // user id, little-endian, at 4
    EXPECT_EQ(bytes[16], 0x30);         // 30000 = 0x7530 at 16
    EXPECT_EQ(bytes[17], 0x75);
    EXPECT_EQ(bytes[18], 1);            // ticket at 18
    EXPECT_EQ(bytes[1042], 32);         // its length at 1042
    cPlatformRecord read;
    ASSERT_TRUE(ReadPlatformRecord(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read.mUser, ticket.mUser);
    EXPECT_EQ(read.mTicketLength, 32u);
    EXPECT_EQ(read.mTicket[31], 32);

    cPlatformRecord members;
    members.mKind = cPlatformRecord::KIND_MEMBER_LIST;
    members.mLobby = 77;
    members.mUser = 5;
    members.mMemberCount = 4;
    for (int i = 0; i < 4; ++i)
        members.mMembers[i] = {100u + static_cast<uint64_t>(i), 0x7F000001u, static_cast<uint16_t>(60000 + i)};
    bytes = Bytes(members);
    // The count at 20 ends at 24, and four entries of 8 + 4 + 2 bytes add 56, which gives 80.
    ASSERT_EQ(bytes.size(), 80u);
    ASSERT_TRUE(ReadPlatformRecord(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read.mMemberCount, 4);
    EXPECT_EQ(read.mMembers[3].mUser, 103u);
    EXPECT_EQ(read.mMembers[3].mPort, 60003);

    cPlatformRecord leaving;
    leaving.mKind = cPlatformRecord::KIND_LEAVING;
    leaving.mOwnsLobby = true;
    leaving.mUser = 0xABCDEF;
    bytes = Bytes(leaving);
    ASSERT_EQ(bytes.size(), 128u);
    // The owner flag takes a single byte, which is why the user id after it starts at 5.
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[5], 0xEF);          // unaligned at 5
    ASSERT_TRUE(ReadPlatformRecord(bytes.data(), bytes.size(), read));
    EXPECT_TRUE(read.mOwnsLobby);
    EXPECT_EQ(read.mUser, 0xABCDEFu);
}

TEST(cPlatformRecord, RecordsNoSenderWritesAreIgnored)
{
    cPlatformRecord gone;
    gone.mKind = cPlatformRecord::KIND_PEERS_GONE;
    // Written with 15 ids and then patched to say 16: the length stays as written and the count
    // alone is wrong.
    gone.mGoneCount = 15;
    std::vector<uint8_t> sixteenIds = Bytes(gone);
    PutU32(sixteenIds, 4, 16);
    cPlatformRecord members;
    members.mKind = cPlatformRecord::KIND_MEMBER_LIST;
    members.mMemberCount = 4;
    std::vector<uint8_t> fiveMembers = Bytes(members);
    // Five is one more than the four entries the written record holds.
    PutU32(fiveMembers, 20, 5);
    cPlatformRecord ticket;
    ticket.mKind = cPlatformRecord::KIND_TICKET;
    std::vector<uint8_t> longTicket = Bytes(ticket);
    PutU32(longTicket, 1042, 2000);
    std::vector<uint8_t> kind3(128, 0);
    kind3[0] = 3;
    // Four 0xFF bytes read as a signed 32-bit kind give -1.
    std::vector<uint8_t> negative(128, 0xFF);

    struct Case { const char* name; std::vector<uint8_t> bytes; };
    std::vector<Case> cases = {
        {"empty", {}},
        {"kind only, short of a join request", {0, 0, 0, 0}},
        {"16 gone ids", sixteenIds},
        {"5 members", fiveMembers},
        {"ticket of 2000 bytes", longTicket},
        {"kind 3 means nothing", kind3},
        {"kind -1", negative},
    };
    // Each record is well formed until its last byte is cut, so a failed read here can only come
    // from the length.
    for (int32_t kind : {0, 1, 2, 4, 5, 6, 7, 11})
    {
        cPlatformRecord record;
        record.mKind = kind;
        std::vector<uint8_t> bytes = Bytes(record);
        bytes.pop_back();
        cases.push_back({"one byte short", bytes});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cPlatformRecord read;
        EXPECT_FALSE(ReadPlatformRecord(c.bytes.data(), c.bytes.size(), read));
    }
}

TEST(cPlatformRecord, HostKindsOnlyFromTheHostPeerKindsOnlyForTheirOwnUser)
{
    const uint64_t joiner = 11;
    const uint64_t other = 22;
    // atHost says where the record arrives, fromHost who sent it, and bound is the user already
    // tied to the connection, with 0 for none yet.
    struct Case { const char* name; int32_t kind; uint64_t user; bool atHost; bool fromHost; uint64_t bound; bool allowed; };
    // Kinds 1, 4, 5, 7 and 11 are refused when they reach the host. Kinds 0, 2 and 6 pass at the
    // host for the bound user; of these three, the join request also passes with bound still 0,
    // provided it names a user other than 0.
    const Case cases[] = {
        {"server id from the host", 1, joiner, false, true, 0, true},
        {"server id from a peer", 1, joiner, false, false, 0, false},
        {"server id at the host", 1, joiner, true, false, joiner, false},
        {"member list from a joiner", 4, joiner, true, false, joiner, false},
        {"refusal from a joiner", 5, 0, true, false, joiner, false},
        {"peers gone from a joiner", 7, 0, true, false, joiner, false},
        {"leave order from a joiner", 11, 0, true, false, joiner, false},
        {"leave order from the host", 11, 0, false, true, 0, true},
        {"first join request binds", 0, joiner, true, false, 0, true},
        {"join request for its own user", 0, joiner, true, false, joiner, true},
        {"join request naming another", 0, other, true, false, joiner, false},
        {"join request for nobody", 0, 0, true, false, 0, false},
        {"join request at a peer", 0, joiner, false, true, 0, false},
        {"ticket before a join request", 2, joiner, true, false, 0, false},
        {"ticket for its own user", 2, joiner, true, false, joiner, true},
        {"ticket naming another", 2, other, true, false, joiner, false},
        {"leaving for its own user", 6, joiner, true, false, joiner, true},
        {"leaving naming another", 6, other, true, false, joiner, false},
        {"leaving at a peer", 6, joiner, false, true, 0, false},
        {"kind 9", 9, joiner, true, false, joiner, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cPlatformRecord record;
        record.mKind = c.kind;
        record.mUser = c.user;
        cPlatformRecordSender sender;
        sender.mAtHost = c.atHost;
        sender.mFromHost = c.fromHost;
        sender.mBoundUser = c.bound;
        EXPECT_EQ(IsPlatformRecordAllowed(record, sender), c.allowed);
    }
}
