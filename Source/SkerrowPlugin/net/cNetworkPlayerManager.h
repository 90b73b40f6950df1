#pragma once

#include "net/cConnectionGameInterface.h"

#include <cstdint>
#include <memory>

class cMsgBase;
class cMsgStream;
class cNetworkManager;
class cNetworkPlayer;
class cNetworkSessionSettings;
class iGamePacketLink;

// The peers of the session, one record per peer index (0 is the host), and which record
// is this peer. Packs the step's messages into each record's packets, sends them - the
// local record's straight back to the packet readers - and listens to the connection
// layer. Owned by the network manager.
class cNetworkPlayerManager : public cConnectionGameInterface
{
public:
    static constexpr uint32_t SLOT_COUNT = 4;
    static constexpr uint32_t MAX_PACKET_BYTES = 4096;
    static constexpr uint32_t COMMAND_HEADER_BYTES = 13;
    static constexpr uint32_t SYNC_HEADER_BYTES = 9;
    static constexpr uint32_t SYSTEM_PACKET_BYTES = 2048;
    static constexpr uint8_t PACKET_COMMAND = 126;
    static constexpr uint8_t PACKET_SYNC = 127;
    static constexpr uint8_t PACKET_SYSTEM = 128;

    cNetworkPlayerManager(cNetworkManager& network, cNetworkSessionSettings& settings);
    ~cNetworkPlayerManager() override;
    cNetworkPlayerManager(const cNetworkPlayerManager&) = delete;
    cNetworkPlayerManager& operator=(const cNetworkPlayerManager&) = delete;

    // Recreates (true) or removes (false) the host's record; the local record is cleared
    // first and, with true, becomes the host's unless another is set.
    void SetHostPlayer(bool create);
    // The record of a peer that takes part, made when it first appears; the existing
    // one when it has one already. Null for an index outside the table.
    cNetworkPlayer* AddPlayer(uint32_t peerIndex);
    void SetLocalPlayer(uint32_t peerIndex);
    void RemovePlayer(cNetworkPlayer* player);
    // Every record goes: the session is over.
    void RemoveAllPlayers();
    // Frames started again: what the records measured before means nothing now.
    void ResetClockSamples();

    // False when that peer has no record (its report cannot count).
    bool MarkLoaded(uint32_t peerIndex);
    bool TakeAllLoaded();

    cNetworkPlayer* GetPlayer(uint32_t peerIndex) const;
    cNetworkPlayer* GetLocalPlayer() const { return mLocalPlayer; }
    uint32_t GetPlayerCount() const { return mPlayerCount; }
    uint32_t GetLocalPeerIndex() const;
    virtual bool IsLocalPeer(uint32_t peerIndex) const;

    // Clock speed between 0.9 and 1.1 that pulls this peer's frames toward the others'.
    float GetClockSpeed() const { return mClockSpeed; }
    void UpdateClockSpeed(uint32_t localFrame);
    float GetMinFrameOffset(uint32_t localFrame) const;
    // Our clock and frame when our last packets in play went out: a sender's frame is
    // compared with ours at a moment of the same kind, right after a step, so neither
    // side's time between steps reads as an offset. False before the first one.
    bool GetClockReference(uint32_t& timeMs, uint32_t& frame) const;

    // Into the command (reliable) or sync (unreliable) packet of every record the
    // message's target selects; the message is serialised once and copied for the rest.
    void PackCommand(cMsgBase& msg);
    void PackSync(cMsgBase& msg);
    // One system packet now to every record the target selects.
    void SendSystemMessage(const cMsgBase& msg);
    // Closes a remote peer's connection once what was sent to it is delivered; its record
    // goes when the connection layer reports the close.
    void ClosePeerAfterSends(uint32_t peer);
    // The packets of every record, command before sync.
    void SendBuffers();

    // Null: packets for other peers go nowhere (no connection).
    void SetPacketLink(iGamePacketLink* link) { mLink = link; }
    // Messages refused because not even an empty packet holds them.
    uint32_t GetRefusedMessageCount() const { return mRefusedMessages; }
    // Received packets dropped whole: too short, too long, unknown kind, bad contents, or
    // from a connection that is not the record the header names.
    uint32_t GetDroppedPacketCount() const { return mDroppedPackets; }
    void CountDroppedPacket() { ++mDroppedPackets; }

    // A packet built by this peer, read as its own buffer's are: no sender check, no clock
    // sample, messages local. Tests replay such packets through it.
    void ReadOwnPacket(const uint8_t* data, uint32_t length);

    void OnHostStarted(const char* ownAddress, const cNetGuid& ownGuid) override;
    void OnPeerStarted(const char* ownAddress, const cNetGuid& ownGuid) override;
    void OnGamePacket(const uint8_t* data, uint32_t length, const cNetGuid& sender) override;
    void OnNewIncomingConnection(const cNetGuid& sender) override;
    void OnConnectionAccepted(const cNetGuid& sender) override;
    void OnConnectionLost(const cNetGuid& sender) override;
    void OnDisconnected(const cNetGuid& sender) override;
    void OnConnectionAttemptFailed(eFailure why) override;
    void OnNoFreeIncomingConnections() override {}
    void OnLogText(const char* text) override;

private:
    enum class ePacket : uint8_t
    {
        Command,
        Sync,
    };

    // The record bits a target selects; 255 means everyone but this peer.
    uint32_t SelectBits(int32_t target) const;
    void Pack(cMsgBase& msg, ePacket kind);
    void PackInto(cNetworkPlayer& player, cMsgBase& msg, ePacket kind);
    void WriteHeader(cMsgStream& buffer, ePacket kind) const;
    void SendPacket(cNetworkPlayer& player, cMsgStream& packet, bool reliable);
    // To the reader of the packet's kind. A packet of this peer's own has not travelled:
    // it reaches the readers straight from its buffer.
    void Dispatch(cMsgStream& packet, const cNetGuid* travelledFrom);
    // Whether a travelled packet names, as its sender, the record of the connection it came on.
    bool IsFromItsRecord(const cMsgStream& packet, const cNetGuid& from) const;
    void RecomputeAllLoaded();
    void DropRemotePeer(const cNetGuid& guid);
    uint32_t HeaderFrame() const;

    cNetworkManager& mNetwork;
    cNetworkSessionSettings& mSettings;
    std::unique_ptr<cNetworkPlayer> mSlots[SLOT_COUNT];
    cNetworkPlayer* mLocalPlayer = nullptr;
    uint32_t mPlayerCount = 0;
    float mClockSpeed = 1.0f;
    bool mHasClockReference = false;
    uint32_t mReferenceMs = 0;
    uint32_t mReferenceFrame = 0;
    bool mAllLoaded = false;
    iGamePacketLink* mLink = nullptr;
    std::unique_ptr<cMsgStream> mReceived;  // reused for every packet from the connection
    uint32_t mRefusedMessages = 0;
    uint32_t mDroppedPackets = 0;
};
