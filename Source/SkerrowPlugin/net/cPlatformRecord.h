#pragma once

#include <cstddef>
#include <cstdint>

// One record of the platform's own exchange between host and peers (admission, members,
// leaving), as it travels inside a platform message: fixed little-endian layouts, zero
// filled. Reading checks every length and count; the sender rules say who may send what.
struct cPlatformRecord
{
    static constexpr int32_t KIND_JOIN_REQUEST = 0;   // peer -> host
    static constexpr int32_t KIND_SERVER_ID = 1;      // host -> others
    static constexpr int32_t KIND_TICKET = 2;         // peer -> host
    static constexpr int32_t KIND_MEMBER_LIST = 4;    // host -> others
    static constexpr int32_t KIND_REFUSED = 5;        // host -> others
    static constexpr int32_t KIND_LEAVING = 6;        // peer -> host
    static constexpr int32_t KIND_PEERS_GONE = 7;     // host -> others
    static constexpr int32_t KIND_LEAVE_SESSION = 11; // host -> others

    static constexpr size_t PLAIN_BYTES = 128;
    static constexpr size_t TICKET_RECORD_BYTES = 1046;
    static constexpr size_t MEMBER_LIST_BYTES = 80;
    static constexpr uint32_t TICKET_CAPACITY = 1024;
    static constexpr int MAX_MEMBERS = 4;
    static constexpr int MAX_GONE = 15;
    static constexpr uint16_t AUTH_PORT = 30000;

    struct cMember
    {
        uint64_t mUser = 0;
        uint32_t mAddress = 0;
        uint16_t mPort = 0;
    };

    int32_t mKind = -1;
    uint64_t mUser = 0;        // the sender (0, 2, 6) or the addressee (1, 4)
    uint64_t mServerId = 0;    // 1
    uint64_t mLobby = 0;       // 4
    uint32_t mAddress = 0;     // 2
    uint16_t mPort = 0;        // 2
    bool mOwnsLobby = false;   // 6
    uint32_t mTicketLength = 0;
    uint8_t mTicket[TICKET_CAPACITY] = {};
    int mMemberCount = 0;
    cMember mMembers[MAX_MEMBERS];
    int mGoneCount = 0;
    uint64_t mGone[MAX_GONE] = {};
};

// The byte size a kind is sent with; 0 for a kind that means nothing.
size_t PlatformRecordSize(int32_t kind);
// False for a record that is short for its kind, of a kind that means nothing, or that
// holds more members, ids or ticket bytes than its layout has room for.
[[nodiscard]] bool ReadPlatformRecord(const uint8_t* data, size_t size, cPlatformRecord& out);
// The record's bytes; 0 when it does not fit `capacity` or its kind means nothing.
[[nodiscard]] size_t WritePlatformRecord(const cPlatformRecord& record, uint8_t* out, size_t capacity);

// Who a record came from, as the receiving peer knows it.
struct cPlatformRecordSender
{
    bool mAtHost = false;        // this peer hosts the session
    bool mFromHost = false;      // the sending connection is the host's
    uint64_t mBoundUser = 0;     // the user bound to the sending connection; 0 none yet
};

// Host kinds only from the host and never at it, peer kinds only at the host, and a peer
// never speaks for another user than the one bound to its connection.
[[nodiscard]] bool IsPlatformRecordAllowed(const cPlatformRecord& record, const cPlatformRecordSender& sender);
