#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// One UDP endpoint of the game's network play, over ENet. Every process draws a random
// 64-bit GUID; a connection is reported only after both sides exchanged a hello naming
// theirs. Channel 0 carries reliable ordered packets, channel 1 unreliable ones. A
// service thread keeps connections alive while the owner is busy; events wait in a queue
// until the owner's thread takes them with Receive. Sends go out at once. A packet whose
// first byte is 27 carries a sender's time in its next four bytes: it is handed over in
// this peer's clock.
class cNetPeer
{
public:
    static constexpr uint32_t MAX_PACKET_BYTES = 4096;          // never reassembled beyond this
    static constexpr uint32_t MAX_UNDELIVERED_BYTES = 1u << 20; // a peer past this is cut
    static constexpr uint32_t HELLO_TIMEOUT_MS = 5000;
    static constexpr uint8_t TIME_STAMP_MARKER = 27;

    enum class eEvent : uint8_t
    {
        ConnectionAccepted,  // our connection to a listener completed its hello
        ConnectionFailed,    // our connection attempt gave up (no answer, refused, bad hello)
        NewIncoming,         // someone connected to us and said hello
        Disconnected,        // the other side closed the connection
        Lost,                // the other side went silent, or was cut for its traffic
        Packet,
    };

    struct cEvent
    {
        eEvent mKind = eEvent::Packet;
        uint64_t mGuid = 0;
        uint16_t mSystemIndex = 0xFFFF;
        char mAddress[64] = {};      // "a.b.c.d:port" of the other side
        std::vector<uint8_t> mData;  // Packet only
    };

    struct cOptions
    {
        uint32_t mMaxConnections = 4;  // one more is refused at its hello, and counted
        int64_t mClockSkewMs = 0;     // added to this peer's clock; tests simulate a far-off machine
        uint32_t mMaxPacketBytes = MAX_PACKET_BYTES;  // above the default only for tests that misbehave
        uint32_t mTimeoutMs = 10000;  // silence after which a connection is lost
        uint32_t mConnectTimeoutMs = 5000;
        uint32_t mMaxDeliveredPerRound = 512;  // packets handed over before Receive answers false once
    };

    struct cTraffic
    {
        uint64_t mGuid = 0;
        uint64_t mPayloadBytesSent = 0;
        uint64_t mPayloadBytesReceived = 0;
        uint64_t mPacketsSent = 0;
        uint64_t mPacketsReceived = 0;
    };

    cNetPeer();
    explicit cNetPeer(const cOptions& options);
    ~cNetPeer();
    cNetPeer(const cNetPeer&) = delete;
    cNetPeer& operator=(const cNetPeer&) = delete;

    // Binds the UDP port (0: any free one) on bindAddress (null: every interface) and
    // starts the service thread. False when the port cannot be had or ENet fails.
    [[nodiscard]] bool Start(uint16_t port, const char* bindAddress = nullptr);
    // Starts a connection attempt; its result arrives as an event. False before Start, for
    // port 0, or when host (a name or an IPv4 address, no port) does not resolve to IPv4.
    [[nodiscard]] bool Connect(const char* host, uint16_t port);
    // What a host name or address resolves to, so that a refusal can say why: connections
    // are IPv4 only.
    enum class eHostLookup : uint8_t
    {
        Ipv4,       // at least one IPv4 address
        Ipv6Only,   // IPv6 addresses and no IPv4 one
        Nothing,    // no address at all
    };
    static eHostLookup LookUpHost(const char* host);
    // False without a connection of that GUID, or for a packet above the size limit.
    [[nodiscard]] bool Send(uint64_t guid, const uint8_t* data, uint32_t length, bool reliable);
    // The next waiting event; false when none waits.
    [[nodiscard]] bool Receive(cEvent& out);
    // Closes one connection with a notice; no event follows for it here.
    void CloseConnection(uint64_t guid);
    // The same for a connection the owner turns away; it counts as refused.
    void RefuseConnection(uint64_t guid);
    // Ends one connection once what was sent to it is delivered (or given up on); its
    // Disconnected event follows like a remote close, and nothing more is taken from it.
    void CloseConnectionAfterSends(uint64_t guid);
    // Closes every connection with a notice and stops the thread; Start may follow.
    void Shutdown();

    bool IsStarted() const;
    uint16_t GetBoundPort() const;
    uint64_t GetGuid() const { return mGuid; }
    // The peer's clock in milliseconds, skew included; only differences mean anything.
    uint32_t GetTimeMs() const;
    // How far the other side's clock runs ahead of ours, in milliseconds; 0 when unknown.
    int32_t GetClockOffsetMs(uint64_t guid) const;
    uint32_t GetConnectionCount() const;
    // Every connection since the start, closed ones included; beyond 63 closed ones the
    // rest add up in one entry of GUID 0.
    std::vector<cTraffic> GetTraffic() const;
    // Bytes ENet put on the wire and took from it, headers and acknowledgements included.
    uint64_t GetWireBytesSent() const;
    uint64_t GetWireBytesReceived() const;
    // Packets dropped by this layer: before a hello, oversized, of an unknown kind.
    uint32_t GetDroppedPacketCount() const;
    // Connections closed for a missing or bad hello, or cut for their traffic.
    uint32_t GetRefusedConnectionCount() const;

    // Sends bytes unframed on a connection, hello or not: tests play hostile peers with it.
    [[nodiscard]] bool SendRawForTest(uint64_t guidOrZeroForFirst, const uint8_t* data, uint32_t length, bool reliable);
    // Connects without saying hello (or with a hello of this GUID when non-zero).
    void SetHelloForTest(bool sendHello, uint64_t guid);

    // The process's clock of every peer without a skew, in milliseconds.
    static uint32_t ProcessTimeMs();

private:
    struct cImpl;
    std::unique_ptr<cImpl> mImpl;
    uint64_t mGuid = 0;
};
