#pragma once

#include "msggen/msGenSetUnitServerPeer.h"
#include "net/cMsgStream.h"
#include "net/cNetGuid.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayer.h"
#include "net/cNetworkPlayerInfo.h"
#include "net/cNetworkPlayerManager.h"
#include "net/iGamePacketLink.h"

#include "Vision/VString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

inline std::string AsText(const VString& text) { return text.AsChar(); }

// Packets handed to the connection for other peers, kept for the test to read.
class cRecordingLink : public iGamePacketLink
{
public:
    struct cPacket
    {
        uint64_t guid;
        std::vector<uint8_t> bytes;
        bool reliable;
    };

    void SendPacket(const cNetGuid& to, const uint8_t* data, uint32_t length, bool reliable) override
    {
        mPackets.push_back({to.mValue, std::vector<uint8_t>(data, data + length), reliable});
    }
    void CloseConnection(const cNetGuid& peer) override { mClosed.push_back(peer.mValue); }
    void CloseConnectionAfterSends(const cNetGuid& peer) override { mClosedAfterSends.push_back(peer.mValue); }

    std::vector<cPacket> mPackets;
    std::vector<uint64_t> mClosed;
    std::vector<uint64_t> mClosedAfterSends;
};

// A peer's network manager on a scripted clock, with the host record made as a
// single-player level start makes it. cMsgSetUnitServerPeer stands for any game
// message: its handler notes when and how each one executed.
class cNetTestPeer : public testing::Test
{
protected:
    struct cExecuted
    {
        uint32_t frame;        // the network frame in which it ran
        uint32_t serverPeer;   // the payload, to tell messages apart
        bool isLocal;
        eMsgKind kind;
        uint32_t senderPeer;
    };

    void SetUp() override
    {
        sActive = this;
        mPreviousClock = cMsgStream::sCurrentTimeMs;
        mPreviousHandler = cMsgSetUnitServerPeer::sHandler;
        cMsgStream::sCurrentTimeMs = [] { return sActive->mClockMs += sActive->mClockTickMs; };
        cMsgSetUnitServerPeer::sHandler = [](cMsgSetUnitServerPeer& msg, VisBaseEntity_cl*) {
            sActive->mExecuted.push_back({sActive->mNetwork.GetFrameNumber(), msg.mNewServerPeer, msg.mIsLocal,
                                          msg.mKind, msg.mSenderPeer});
        };
        Players().SetHostPlayer(true);
        Players().SetPacketLink(&mLink);
    }

    void TearDown() override
    {
        mNetwork.ClearQueues();
        cMsgSetUnitServerPeer::sHandler = mPreviousHandler;
        cMsgStream::sCurrentTimeMs = mPreviousClock;
        sActive = nullptr;
    }

    cNetworkPlayerManager& Players() { return *mNetwork.GetPlayerManager(); }

    // A remote peer's record, its packets addressed by `guid`.
    cNetworkPlayer* AddRemote(uint32_t peer, uint64_t guid)
    {
        cNetworkPlayer* player = Players().AddPlayer(peer);
        player->GetPlayerInfo()->mGuid.mValue = guid;
        return player;
    }

    // A message that records its execution; null only when its pool ran dry.
    static cMsgSetUnitServerPeer* Probe(uint32_t tag)
    {
        cMsgSetUnitServerPeer* msg = CreateMsgSetUnitServerPeer();
        if (msg)
            msg->mNewServerPeer = tag;
        return msg;
    }

    // True when all 32 probes can be taken at once: none is stuck in a queue or lost.
    static bool ProbePoolIsWhole()
    {
        std::vector<cMsgSetUnitServerPeer*> taken;
        for (int i = 0; i < 32; ++i)
            if (cMsgSetUnitServerPeer* msg = Probe(0))
                taken.push_back(msg);
        cMsgSetUnitServerPeer* beyond = Probe(0);
        const bool whole = taken.size() == 32 && !beyond;
        if (beyond)
            taken.push_back(beyond);
        for (cMsgSetUnitServerPeer* msg : taken)
            msg->Release();
        return whole;
    }

    // One fixed step as the game manager runs it; `during` is the game's own work.
    template <class tWork>
    void Step(tWork during)
    {
        mNetwork.Update();
        during();
        mNetwork.Flush();
    }
    void Step()
    {
        Step([] {});
    }

    // The bytes of a packet as another peer would send it.
    static std::vector<uint8_t> Bytes(const cMsgStream& stream)
    {
        return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetWritePos());
    }
    // Arrives on the connection of the record its header names (none: an unknown one); a
    // record whose peer never said who it is gets a stand-in GUID first. A packet naming
    // this peer is read as one of its own, which never travels.
    void Receive(const std::vector<uint8_t>& packet)
    {
        const size_t senderAt = !packet.empty() && packet[0] == 27 ? 6 : 1;
        if (senderAt >= packet.size() || packet[senderAt] == Players().GetLocalPeerIndex())
        {
            Players().ReadOwnPacket(packet.data(), static_cast<uint32_t>(packet.size()));
            return;
        }
        cNetworkPlayer* sender = Players().GetPlayer(packet[senderAt]);
        cNetworkPlayerInfo* info = sender ? sender->GetPlayerInfo() : nullptr;
        if (info && info->mGuid.mValue == 0)
            info->mGuid.mValue = 0xC0 + sender->GetPeerIndex();
        Receive(packet, info ? info->mGuid.mValue : 0);
    }
    void Receive(const std::vector<uint8_t>& packet, uint64_t fromGuid)
    {
        Players().OnGamePacket(packet.data(), static_cast<uint32_t>(packet.size()), cNetGuid{fromGuid, 0});
    }

    // In play every remote record gets a header each step; true when nothing more went out.
    bool OnlyHeadersWentOut() const
    {
        for (const cRecordingLink::cPacket& packet : mLink.mPackets)
            if (packet.bytes.size() != cNetworkPlayerManager::COMMAND_HEADER_BYTES)
                return false;
        return true;
    }

    cNetworkManager mNetwork;
    cRecordingLink mLink;
    std::vector<cExecuted> mExecuted;
    uint32_t mClockMs = 1000;
    uint32_t mClockTickMs = 0;  // added at every reading of the clock

private:
    static inline cNetTestPeer* sActive = nullptr;
    uint32_t (*mPreviousClock)() = nullptr;
    cMsgSetUnitServerPeer::tHandler mPreviousHandler = nullptr;
};
