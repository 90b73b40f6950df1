#pragma once

#include "core/tGlobalInstance.h"
#include "net/cConnectionGameInterface.h"
#include "net/iGamePacketLink.h"

#include <cstdint>
#include <memory>
#include <vector>

class cNetPeer;
struct cNetGuid;

// The game's end of the connection layer: starts this process as the host of a session
// or as a peer joining one, hands received game packets and connection events to its
// listener once a rendered frame, sends the game's packets and shuts the connection down.
// Owned by the network manager; every call comes from the main thread.
class cRakNetConnection : public iGamePacketLink, public tGlobalInstance<cRakNetConnection>
{
public:
    static constexpr int MODE_HOST = 0;
    static constexpr int MODE_PEER = 1;
    static constexpr int MODE_SHUT_DOWN = 2;
    static constexpr uint16_t DEFAULT_HOST_PORT = 60000;
    static constexpr uint16_t DEFAULT_PEER_PORT = 60001;
    static constexpr uint32_t MAX_CONNECTIONS = 4;

    cRakNetConnection();
    ~cRakNetConnection();
    cRakNetConnection(const cRakNetConnection&) = delete;
    cRakNetConnection& operator=(const cRakNetConnection&) = delete;

    // Listens on port (0: any free one) at bindAddress (null or empty: every interface).
    // A port that cannot be had is reported to the listener as a failed connection.
    [[nodiscard]] bool StartHost(cConnectionGameInterface* listener, const char* bindAddress, uint16_t port);
    // Opens ownPort (0: any) and starts connecting to the host.
    [[nodiscard]] bool StartPeer(cConnectionGameInterface* listener, const char* host, uint16_t hostPort,
                                 uint16_t ownPort);
    // Once a rendered frame: hands what arrived to the listener. Nothing without a start.
    void Receive();
    void SendPacket(const cNetGuid& to, const uint8_t* data, uint32_t length, bool reliable) override;
    // Drops one peer at once, with a notice to it.
    void CloseConnection(const cNetGuid& peer) override;
    void CloseConnectionAfterSends(const cNetGuid& peer) override;
    // Closes every connection with a notice; a second call does nothing.
    void Shutdown();

    int GetMode() const { return mMode; }
    uint16_t GetBoundPort() const;
    // "a.b.c.d" of the interface this peer listens on; "" before a start.
    void GetOwnAddressText(char* buffer, uint32_t size) const;
    // Bytes of game packets sent and received per peer since the first start, connections
    // of earlier starts included, one line a peer.
    void WriteTrafficReport(char* buffer, uint32_t size) const;
    // Packets this layer and the game dropped from peers, and peers refused or cut.
    uint32_t GetRefusedConnectionCount() const;

private:
    // One peer's bytes of game packets over every start, a line of the report.
    struct cPeerTraffic
    {
        uint64_t mGuid = 0;  // 0: the peers beyond those listed one by one
        uint64_t mBytesSent = 0;
        uint64_t mBytesReceived = 0;
    };
    static constexpr size_t MAX_LISTED_PEERS = 16;

    // A start that cannot go on: shut down, and the listener told why; false.
    bool FailStart(cConnectionGameInterface::eFailure why, const char* text);
    void Report(const char* eventName, const char* address, const cNetGuid& guid);
    // Adds to the peer's line, or to GUID 0's once as many peers are listed.
    static void AddTraffic(std::vector<cPeerTraffic>& lines, uint64_t guid, uint64_t bytesSent, uint64_t bytesReceived);

    std::unique_ptr<cNetPeer> mPeer;
    cConnectionGameInterface* mListener = nullptr;
    int mMode = MODE_SHUT_DOWN;
    char mBindAddress[64] = {};
    std::vector<cPeerTraffic> mEndedTraffic;  // of connection layers shut down, in order
};
