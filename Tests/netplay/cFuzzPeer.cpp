#include "netplay/cFuzzPeer.h"

#include "net/cMsgBase.h"
#include "net/cMsgStream.h"
#include "net/cMsgTypeTable.h"
#include "net/cNetGuid.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "net/iGamePacketLink.h"

#include "Net/cNetFrame.h"
#include "Net/cNetPeer.h"

#include <memory>

namespace
{
constexpr uint64_t HOST_GUID = 0x4057;
constexpr uint64_t JOINER_GUID = 0x10E2;

// Packets for other peers and refusals go nowhere; the path up to them is what counts.
class cDiscardingLink : public iGamePacketLink
{
public:
    void SendPacket(const cNetGuid&, const uint8_t*, uint32_t, bool) override {}
    void CloseConnection(const cNetGuid&) override {}
    void CloseConnectionAfterSends(const cNetGuid&) override {}
};

cFuzzPeer* gActive = nullptr;
}

struct cFuzzPeer::cState
{
    cNetworkManager mNetwork;
    cDiscardingLink mLink;
};

cFuzzPeer::cFuzzPeer(bool host) : mHost(host), mState(std::make_unique<cState>())
{
    gActive = this;
    Rejoin();
    mState->mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
}

cFuzzPeer::~cFuzzPeer()
{
    mState->mNetwork.ClearQueues();
    if (gActive == this)
        gActive = nullptr;
}

cFuzzPeer* cFuzzPeer::Active() { return gActive; }

uint32_t cFuzzPeer::GetFrame() const { return mState->mNetwork.GetFrameNumber(); }
uint32_t cFuzzPeer::GetDroppedPacketCount() const { return mState->mNetwork.GetPlayerManager()->GetDroppedPacketCount(); }

// The connection events as the connection layer reports them: the other side's record is
// made the way a real connection makes it.
void cFuzzPeer::Rejoin()
{
    cNetworkPlayerManager& players = *mState->mNetwork.GetPlayerManager();
    players.SetPacketLink(&mState->mLink);
    if (mHost)
    {
        if (!players.GetPlayer(0))
        {
            players.SetHostPlayer(true);
            players.OnHostStarted("127.0.0.1:0", cNetGuid{HOST_GUID, cNetGuid::NO_SYSTEM_INDEX});
        }
        if (!players.GetPlayer(1))
            players.OnNewIncomingConnection(cNetGuid{JOINER_GUID, 1});
    }
    else if (!players.GetPlayer(0) || !players.GetPlayer(1))
    {
        players.SetHostPlayer(true);
        players.OnPeerStarted("0.0.0.0:0", cNetGuid{JOINER_GUID, cNetGuid::NO_SYSTEM_INDEX});
        players.OnConnectionAccepted(cNetGuid{HOST_GUID, 0});
    }
}

void cFuzzPeer::Receive(const uint8_t* data, size_t size)
{
    cNetworkManager& network = mState->mNetwork;
    // The layer frames it first; only a game frame reaches the game, as off a real connection.
    const cNetFrame frame = cNetFrame::Read(data, static_cast<uint32_t>(size), cNetPeer::MAX_PACKET_BYTES);
    if (frame.mKind == cNetFrame::eKind::Game)
        network.GetPlayerManager()->OnGamePacket(frame.mPayload, frame.mPayloadBytes,
                                                 cNetGuid{mHost ? JOINER_GUID : HOST_GUID, 1});
    // A step runs what was queued for now.
    network.Update();
    network.Flush();
    network.UpdateConnection();
    // What it sent may have ended the session; the next input finds one again.
    if (network.GetState() != cNetworkManager::STATE_IN_GAME)
        network.SetState(cNetworkManager::STATE_IN_GAME);
    Rejoin();
}

std::vector<std::vector<uint8_t>> cFuzzPeer::Seeds() const
{
    // One message of every type with its defaults, in each kind of packet the other side sends.
    std::vector<std::vector<uint8_t>> seeds;
    const uint32_t sender = mHost ? 1 : 0;
    for (int32_t type = cMsgTypeTable::FIRST_TYPE_ID; type <= cMsgTypeTable::LAST_TYPE_ID; ++type)
        for (const uint8_t kind : {cNetworkPlayerManager::PACKET_COMMAND, cNetworkPlayerManager::PACKET_SYNC,
                                   cNetworkPlayerManager::PACKET_SYSTEM})
        {
            cMsgBase* msg = cMsgTypeTable::Create(static_cast<uint8_t>(type));
            if (!msg)
                continue;
            cMsgStream packet(cNetworkPlayerManager::MAX_PACKET_BYTES);
            packet.WriteU8(cNetFrame::FRAME_GAME);
            if (kind == cNetworkPlayerManager::PACKET_SYSTEM)
                packet.WriteU8(kind);
            else
                packet.WriteEscByte(kind, true);
            packet.WriteUInt(sender, 8);
            packet.WriteUInt((GetFrame() + 1) & 0xFFFF, 16);
            if (kind == cNetworkPlayerManager::PACKET_COMMAND)
                packet.WriteF32(1.0f);
            const bool written = msg->Write(packet) && !packet.HasWriteError();
            msg->Release();
            if (written)
                seeds.emplace_back(packet.GetData(), packet.GetData() + packet.GetWritePos());
        }
    return seeds;
}

// The host's receive path for libFuzzer: each input is one packet off the joiner's connection.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cFuzzPeer* peer = cFuzzPeer::Active();
    if (!peer)
        peer = new cFuzzPeer(true);  // kept for the fuzzer's whole run
    peer->Receive(data, size);
    return 0;
}
