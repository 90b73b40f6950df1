/*
 * Keeps a record for each peer of the session and carries messages between those peers and the
 * network manager. PackCommand and PackSync collect messages in each target's buffers and
 * SendBuffers closes and sends what was collected, while SendSystemMessage skips the buffers and
 * sends at once. Packets for this peer are read back in place, the others go through the link, and
 * both ways in meet in Dispatch, which picks the manager's reader. Connection events add, identify
 * and drop records. The frame offsets sampled in the records set the local clock speed, which
 * travels in command packet headers.
 */
#include "net/cNetworkPlayerManager.h"

#include "net/cMsgBase.h"
#include "net/cMsgStream.h"
#include "net/cMsgTypeTable.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayer.h"
#include "net/cNetworkPlayerInfo.h"
#include "net/cNetworkSessionSettings.h"
#include "net/cPlatformManager.h"
#include "net/iGamePacketLink.h"

#include "Vision/VisError_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
// Both targets must stay equal to the manager's TARGET_ALL and TARGET_OTHERS, because SelectBits
// compares mSendTarget with them as plain numbers.
constexpr uint32_t ALL_PEERS = 15;
constexpr int32_t OTHER_PEERS = 255;
constexpr float CLOCK_DEAD_BAND_FRAMES = 0.5f;
constexpr float STALLED_PEER_FRAMES = -60.0f;   // a peer this far behind halts us to a crawl
constexpr float SAMPLE_AGE_GRACE_FRAMES = 10.0f;

// Reads 0 while no clock function is installed.
uint32_t NowMs() { return cMsgStream::sCurrentTimeMs ? cMsgStream::sCurrentTimeMs() : 0; }
}

cNetworkPlayerManager::cNetworkPlayerManager(cNetworkManager& network, cNetworkSessionSettings& settings)
    : mNetwork(network), mSettings(settings), mReceived(std::make_unique<cMsgStream>(MAX_PACKET_BYTES))
{
}

cNetworkPlayerManager::~cNetworkPlayerManager() = default;

// Null for an empty slot and for an index out of range, so an index read from a packet can be
// passed in unchecked.
cNetworkPlayer* cNetworkPlayerManager::GetPlayer(uint32_t peerIndex) const
{
    return peerIndex < SLOT_COUNT ? mSlots[peerIndex].get() : nullptr;
}

// Falls back to 0, the host's index, while no local player is set; IsLocalPeer(0) is then true.
uint32_t cNetworkPlayerManager::GetLocalPeerIndex() const { return mLocalPlayer ? mLocalPlayer->GetPeerIndex() : 0; }

bool cNetworkPlayerManager::IsLocalPeer(uint32_t peerIndex) const { return peerIndex == GetLocalPeerIndex(); }

// Adding a peer twice is harmless: the existing record comes back with its buffers, loaded flag
// and clock samples. A new record only points at its settings entry, which outlives it.
cNetworkPlayer* cNetworkPlayerManager::AddPlayer(uint32_t peerIndex)
{
    if (peerIndex >= SLOT_COUNT)
        return nullptr;
    if (!mSlots[peerIndex])
    {
        mSlots[peerIndex] = std::make_unique<cNetworkPlayer>(peerIndex, mSettings.GetPlayerInfo(peerIndex));
        ++mPlayerCount;
    }
    return mSlots[peerIndex].get();
}

void cNetworkPlayerManager::RemovePlayer(cNetworkPlayer* player)
{
    if (!player)
        return;
    const uint32_t peer = player->GetPeerIndex();
    // Only the record its slot holds now may go, so the count drops once per record.
    if (peer >= SLOT_COUNT || mSlots[peer].get() != player)
        return;
    // Cleared before the slot is freed, or mLocalPlayer would be left pointing at a destroyed
    // record.
    if (mLocalPlayer == player)
        mLocalPlayer = nullptr;
    mSlots[peer].reset();
    --mPlayerCount;
}

void cNetworkPlayerManager::RemoveAllPlayers()
{
    for (std::unique_ptr<cNetworkPlayer>& player : mSlots)
        RemovePlayer(player.get());
    mLocalPlayer = nullptr;
    mAllLoaded = false;
}

// The outputs are written even when the result is false; they may then hold an old pair or the
// initial one, so check the result first.
bool cNetworkPlayerManager::GetClockReference(uint32_t& timeMs, uint32_t& frame) const
{
    timeMs = mReferenceMs;
    frame = mReferenceFrame;
    return mHasClockReference;
}

void cNetworkPlayerManager::ResetClockSamples()
{
    mHasClockReference = false;
    for (std::unique_ptr<cNetworkPlayer>& player : mSlots)
        if (player)
            player->ResetClockSample();
}

// Slot 0 is always rebuilt, so the host's old buffers, loaded flag and samples are lost. With
// create the new host record becomes the local player, even if another slot was local before;
// without it no local player remains.
void cNetworkPlayerManager::SetHostPlayer(bool create)
{
    RemovePlayer(mSlots[0].get());
    mLocalPlayer = nullptr;
    if (!create)
        return;
    cNetworkPlayer* host = AddPlayer(0);
    if (!mLocalPlayer)
        mLocalPlayer = host;
}

// The record must exist already: an empty slot clears the local player, and this peer then passes
// for index 0.
void cNetworkPlayerManager::SetLocalPlayer(uint32_t peerIndex) { mLocalPlayer = GetPlayer(peerIndex); }

bool cNetworkPlayerManager::MarkLoaded(uint32_t peerIndex)
{
    cNetworkPlayer* player = GetPlayer(peerIndex);
    if (!player)
        return false;
    player->mLoaded = true;
    RecomputeAllLoaded();
    return true;
}

void cNetworkPlayerManager::RecomputeAllLoaded()
{
    // Empty slots count as loaded, so without the count check a session with no records would
    // report everyone loaded.
    mAllLoaded = mPlayerCount != 0 && std::all_of(std::begin(mSlots), std::end(mSlots), [](const std::unique_ptr<cNetworkPlayer>& slot) {
                     return !slot || slot->mLoaded;
                 });
}

// Reading clears the result, so one completed load is acted on once. The records keep their loaded
// flags, and the next RecomputeAllLoaded can raise it again.
bool cNetworkPlayerManager::TakeAllLoaded()
{
    const bool allLoaded = mAllLoaded;
    mAllLoaded = false;
    return allLoaded;
}

// Steers our clock toward the mean of the remote peers: a positive offset means they are ahead, so
// we run faster.
void cNetworkPlayerManager::UpdateClockSpeed(uint32_t localFrame)
{
    float sum = 0.0f;
    int remotes = 0;
    for (const std::unique_ptr<cNetworkPlayer>& player : mSlots)
        if (player && player.get() != mLocalPlayer)
        {
            sum += player->mFrameOffset;
            ++remotes;
        }
    mClockSpeed = 1.0f;
    if (remotes == 0)
        return;
    const float mean = sum / static_cast<float>(remotes);
    if (std::fabs(mean) <= CLOCK_DEAD_BAND_FRAMES)
        return;
    // Taking the dead band off makes the speed leave 1.0 without a jump. A mean of +1.0 gives 0.5
    // beyond and speed 1.05; a mean of -3.0 gives -2.5 and 0.75, which is clamped to 0.9.
    const float beyond = mean > 0.0f ? mean - CLOCK_DEAD_BAND_FRAMES : mean + CLOCK_DEAD_BAND_FRAMES;
    mClockSpeed = std::clamp(1.0f + 0.1f * beyond, 0.9f, 1.1f);
    // Looks at the single lowest offset instead of the mean, and replaces the clamped speed, so
    // 0.1 goes below the usual 0.9 floor.
    if (GetMinFrameOffset(localFrame) < STALLED_PEER_FRAMES)
        mClockSpeed = 0.1f;
}

float cNetworkPlayerManager::GetMinFrameOffset(uint32_t localFrame) const
{
    // Kept in floats, so the first frames go negative instead of wrapping. Example: offset -2
    // sampled at frame 100, now frame 170: 160 is 60 past the sample, so the peer counts as -62. A
    // record never sampled holds 0xFFFFFFFF here and does not age.
    const float agedAfter = static_cast<float>(localFrame) - SAMPLE_AGE_GRACE_FRAMES;
    float lowest = 100000000.0f;
    for (const std::unique_ptr<cNetworkPlayer>& player : mSlots)
    {
        if (!player)
            continue;
        float offset = player->mFrameOffset;
        const float sampled = static_cast<float>(player->mSampleFrame);
        // A peer that went quiet loses a frame for each frame beyond the grace.
        if (agedAfter > sampled)
            offset -= agedAfter - sampled;
        lowest = std::min(lowest, offset);
    }
    return lowest;
}

// Turns a send target into peer bits; bits without a record are skipped by the callers. For
// OTHER_PEERS sent by peer 1 (bit 2) the result is 13; with no local player the host's bit is left
// out.
uint32_t cNetworkPlayerManager::SelectBits(int32_t target) const
{
    if (target == OTHER_PEERS)
        return ALL_PEERS & ~(mLocalPlayer ? mLocalPlayer->GetBit() : 1u);
    return static_cast<uint32_t>(target);
}

// One past our frame, the frame in which the messages execute, cut to 16 bits: in frame 65535 the
// header carries 0.
uint32_t cNetworkPlayerManager::HeaderFrame() const { return (mNetwork.GetFrameNumber() + 1) & 0xFFFFu; }

// The sender index must directly follow the kind, because IsFromItsRecord peeks it there. The
// field sizes must also agree with COMMAND_HEADER_BYTES and SYNC_HEADER_BYTES, by which PackInto
// recognises a packet that holds nothing but its header.
void cNetworkPlayerManager::WriteHeader(cMsgStream& buffer, ePacket kind) const
{
    buffer.WriteEscByte(kind == ePacket::Command ? PACKET_COMMAND : PACKET_SYNC, true);
    buffer.WriteUInt(GetLocalPeerIndex(), 8);
    buffer.WriteUInt(HeaderFrame(), 16);
    if (kind == ePacket::Command)
        buffer.WriteF32(mClockSpeed);
}

void cNetworkPlayerManager::PackCommand(cMsgBase& msg) { Pack(msg, ePacket::Command); }
void cNetworkPlayerManager::PackSync(cMsgBase& msg) { Pack(msg, ePacket::Sync); }

void cNetworkPlayerManager::Pack(cMsgBase& msg, ePacket kind)
{
    const uint32_t bits = SelectBits(msg.mSendTarget);
    for (uint32_t peer = 0; peer < SLOT_COUNT; ++peer)
        if ((bits & (1u << peer)) != 0 && mSlots[peer])
            PackInto(*mSlots[peer], msg, kind);
}

// Appends the message to the peer's open packet. If it does not fit, the packet goes out without
// it and the loop tries once more in a fresh one, so there are at most two passes.
void cNetworkPlayerManager::PackInto(cNetworkPlayer& player, cMsgBase& msg, ePacket kind)
{
    cMsgStream& buffer = kind == ePacket::Command ? player.GetCommandBuffer() : player.GetSyncBuffer();
    const uint32_t headerBytes = kind == ePacket::Command ? COMMAND_HEADER_BYTES : SYNC_HEADER_BYTES;
    for (;;)
    {
        if (buffer.GetWritePos() == 0)
            WriteHeader(buffer, kind);
        const uint32_t start = buffer.GetWritePos();
        bool written = false;
        // The message is serialized once, for the first peer; the others get a copy of those bytes
        // from that peer's buffer.
        if (msg.mCacheStream)
            written = buffer.WriteRaw(msg.mCacheStream->GetData() + msg.mCacheOffset, msg.mCacheLength);
        else if (msg.Write(buffer))
        {
            written = true;
            msg.mCacheStream = &buffer;
            msg.mCacheOffset = start;
            msg.mCacheLength = buffer.GetWritePos() - start;
        }
        // The buffer is larger than a packet, so a write can succeed and still be too long. With a
        // limit of 4096, a message of 200 bytes starting at 4000 ends at 4200 and is taken back.
        if (written && buffer.GetWritePos() <= MAX_PACKET_BYTES)
            return;

        buffer.RewindWrite(start);
        // The cached bytes were just rewound and would be overwritten, so the next pass must
        // serialize anew. A cache in another peer's buffer stays valid.
        if (msg.mCacheStream == &buffer)
            msg.ClearCache();
        if (start <= headerBytes)
        {
            // Alone in a fresh packet it still does not fit: sending again would never end.
            ++mRefusedMessages;
            VisError_cl::Get().Warning("%s is too large for one packet and is not sent",
                                       cMsgTypeTable::GetName(msg.mMsgType));
            return;
        }
        SendPacket(player, buffer, kind == ePacket::Command);
    }
}

// Sends every packet that has been begun, for each peer the reliable command packet before the
// unreliable sync packet.
void cNetworkPlayerManager::SendBuffers()
{
    if (mNetwork.GetState() == cNetworkManager::STATE_IN_GAME)
    {
        // Time and frame are taken together, since the pair is only useful if both belong to the
        // same moment.
        mHasClockReference = true;
        mReferenceMs = NowMs();
        mReferenceFrame = mNetwork.GetFrameNumber();
    }
    // By index, fetched anew: a record may go while its packets are read back.
    for (uint32_t peer = 0; peer < SLOT_COUNT; ++peer)
    {
        // In play every other peer hears from us each step, messages or not: its clock
        // reads our frame from the header, and a silent peer would look stalled to it.
        if (mSlots[peer] && mSlots[peer].get() != mLocalPlayer && mNetwork.GetState() == cNetworkManager::STATE_IN_GAME &&
            mSlots[peer]->GetCommandBuffer().GetWritePos() == 0)
            WriteHeader(mSlots[peer]->GetCommandBuffer(), ePacket::Command);
        if (mSlots[peer] && mSlots[peer]->GetCommandBuffer().GetWritePos() != 0)
            SendPacket(*mSlots[peer], mSlots[peer]->GetCommandBuffer(), true);
        // The slot is tested again because sending the command packet may have removed the record.
        if (mSlots[peer] && mSlots[peer]->GetSyncBuffer().GetWritePos() != 0)
            SendPacket(*mSlots[peer], mSlots[peer]->GetSyncBuffer(), false);
    }
}

// Each target gets a packet of its own, written afresh and sent reliably, ahead of anything still
// waiting in the buffers.
void cNetworkPlayerManager::SendSystemMessage(const cMsgBase& msg)
{
    const uint32_t bits = SelectBits(msg.mSendTarget);
    for (uint32_t peer = 0; peer < SLOT_COUNT; ++peer)
    {
        if ((bits & (1u << peer)) == 0 || !mSlots[peer])
            continue;
        cMsgStream packet(SYSTEM_PACKET_BYTES);
        packet.WriteU8(PACKET_SYSTEM);
        packet.WriteUInt(GetLocalPeerIndex(), 8);
        packet.WriteUInt(HeaderFrame(), 16);
        if (packet.HasWriteError() || !msg.Write(packet))
        {
            ++mRefusedMessages;
            VisError_cl::Get().Warning("%s is too large for a system packet and is not sent",
                                       cMsgTypeTable::GetName(msg.mMsgType));
            // Gives up on the remaining targets too: the same message would not fit their packets
            // either.
            return;
        }
        SendPacket(*mSlots[peer], packet, true);
    }
}

// Only asks the link to close once pending sends are out; the record stays until DropRemotePeer or
// another removal takes it.
void cNetworkPlayerManager::ClosePeerAfterSends(uint32_t peer)
{
    if (peer >= SLOT_COUNT || !mSlots[peer] || mSlots[peer].get() == mLocalPlayer || !mLink)
        return;
    const cNetworkPlayerInfo* info = mSlots[peer]->GetPlayerInfo();
    if (info && info->mGuid.mValue != 0)
        mLink->CloseConnectionAfterSends(info->mGuid);
}

// Our own packet is read on the spot, with no sender GUID to mark it as not travelled. The stream
// is emptied in every case, so without a link a packet for another peer is discarded.
void cNetworkPlayerManager::SendPacket(cNetworkPlayer& player, cMsgStream& packet, bool reliable)
{
    if (player.GetPeerIndex() == GetLocalPeerIndex())
        Dispatch(packet, nullptr);
    else if (mLink && player.GetPlayerInfo())
        mLink->SendPacket(player.GetPlayerInfo()->mGuid, packet.GetData(), packet.GetWritePos(), reliable);
    packet.Reset();
}

bool cNetworkPlayerManager::IsFromItsRecord(const cMsgStream& packet, const cNetGuid& from) const
{
    uint8_t senderPeer = 0;
    if (!packet.PeekU8(senderPeer))
        return false;
    const cNetworkPlayer* sender = GetPlayer(senderPeer);
    // A GUID of 0 is refused because free entries hold 0 too and would match. The local record is
    // refused because no other peer may speak under our index.
    return sender && sender != mLocalPlayer && sender->GetPlayerInfo() && from.mValue != 0 &&
           sender->GetPlayerInfo()->mGuid.mValue == from.mValue;
}

// A null travelledFrom marks a packet of our own, which skips the sender check and is passed on
// with equal times, so it shows no latency.
void cNetworkPlayerManager::Dispatch(cMsgStream& packet, const cNetGuid* travelledFrom)
{
    const bool travelled = travelledFrom != nullptr;
    const uint32_t receivedMs = travelled ? NowMs() : 0;
    uint8_t kind = 0;
    uint32_t sentMs = receivedMs;
    if (!packet.ReadEscByte(kind, sentMs))
    {
        ++mDroppedPackets;
        return;
    }
    // A peer speaks only for itself: a header naming another peer's index is forged.
    if (travelled && !IsFromItsRecord(packet, *travelledFrom))
    {
        ++mDroppedPackets;
        return;
    }
    // A packet that never travelled passes equal times.
    const uint32_t arrivedMs = travelled ? receivedMs : sentMs;
    switch (kind)
    {
    case PACKET_COMMAND: mNetwork.ReadCommandPacket(packet, arrivedMs, sentMs, travelled); break;
    case PACKET_SYNC: mNetwork.ReadSyncPacket(packet, arrivedMs, sentMs, travelled); break;
    case PACKET_SYSTEM: mNetwork.ReadSystemPacket(packet, arrivedMs, sentMs, travelled); break;
    default: ++mDroppedPackets; break;
    }
}

// The sender's GUID comes from the connection, not from the packet, which is what lets Dispatch
// check the index in the header.
void cNetworkPlayerManager::OnGamePacket(const uint8_t* data, uint32_t length, const cNetGuid& sender)
{
    // The connection's receive is never re-entered, so one stream serves every packet.
    cMsgStream& packet = *mReceived;
    packet.Reset();
    if (!data || length == 0 || length > MAX_PACKET_BYTES || !packet.WriteRaw(data, length))
    {
        ++mDroppedPackets;
        return;
    }
    Dispatch(packet, &sender);
}

// Shares mReceived with OnGamePacket, so it must not be called while a packet from that stream is
// being read: the Reset would empty it under the reader.
void cNetworkPlayerManager::ReadOwnPacket(const uint8_t* data, uint32_t length)
{
    cMsgStream& packet = *mReceived;
    packet.Reset();
    if (!data || length == 0 || length > MAX_PACKET_BYTES || !packet.WriteRaw(data, length))
    {
        ++mDroppedPackets;
        return;
    }
    Dispatch(packet, nullptr);
}

void cNetworkPlayerManager::OnLogText(const char* text)
{
    // Passed as an argument, not as the format, so percent signs in the text stay plain text.
    if (text)
        VisError_cl::Get().SystemMessage("%s", text);
}

namespace
{
// 0 while there is no platform manager.
uint64_t LocalUserId()
{
    const cPlatformManager* platform = cPlatformManager::Instance();
    return platform ? platform->GetLocalUserId() : 0;
}
}

// Fills our own entry before the manager is told, so its handler finds the GUID and user id in
// place.
void cNetworkPlayerManager::OnHostStarted(const char* ownAddress, const cNetGuid& ownGuid)
{
    if (cNetworkPlayerInfo* own = mSettings.GetPlayerInfo(GetLocalPeerIndex()))
    {
        own->mGuid = ownGuid;
        own->mPlatformUserId = LocalUserId();
    }
    mNetwork.OnHostCreated();
}

void cNetworkPlayerManager::OnPeerStarted(const char* ownAddress, const cNetGuid& ownGuid)
{
    // A joining peer is peer 1: its own record, so its packets come back to it too.
    AddPlayer(1);
    // Needs the record added just above; without it the local player would be null and this peer
    // would take itself for index 0.
    SetLocalPlayer(1);
    if (cNetworkPlayerInfo* own = mSettings.GetPlayerInfo(1))
    {
        own->mGuid = ownGuid;
        own->mPlatformUserId = LocalUserId();
    }
    mNetwork.OnPeerCreated();
}

void cNetworkPlayerManager::OnNewIncomingConnection(const cNetGuid& sender)
{
    // Sessions hold two players and only the host takes joiners: anyone beyond is
    // refused at once, before it can say anything.
    cNetworkPlayerInfo* joiner = mSettings.GetPlayerInfo(1);
    // The same GUID connecting again does not count as taken; it keeps its existing record.
    const bool slotTaken = mSlots[1] && joiner && !joiner->IsFree() && joiner->mGuid.mValue != sender.mValue;
    if (GetLocalPeerIndex() != 0 || !mSlots[0] || slotTaken || !joiner)
    {
        VisError_cl::Get().Warning("A second peer tried to join; it is refused");
        if (mLink)
            mLink->CloseConnection(sender);
        return;
    }
    // From here on IsFromItsRecord can match the joiner's packets, once the record below exists.
    joiner->mGuid = sender;
    AddPlayer(1);
    mNetwork.OnPlayersChanged();
}

// Runs on the joining side, where the sender is the host. Only the settings entry is filled here;
// the host's packets pass IsFromItsRecord once slot 0 has a record as well.
void cNetworkPlayerManager::OnConnectionAccepted(const cNetGuid& sender)
{
    if (cNetworkPlayerInfo* host = mSettings.GetPlayerInfo(0))
        host->mGuid = sender;
    mNetwork.OnConnectionAccepted();
}

void cNetworkPlayerManager::OnConnectionLost(const cNetGuid& sender) { DropRemotePeer(sender); }
void cNetworkPlayerManager::OnDisconnected(const cNetGuid& sender) { DropRemotePeer(sender); }
void cNetworkPlayerManager::OnConnectionAttemptFailed(eFailure why) { mNetwork.OnConnectionFailed(why); }

// Finds the record by GUID, since the connection knows no peer index. A GUID of 0 would match free
// entries, and the local record is never dropped here.
void cNetworkPlayerManager::DropRemotePeer(const cNetGuid& guid)
{
    // A peer that is gone gets no more packets and counts as a player no longer.
    if (guid.mValue == 0)
        return;
    for (uint32_t peer = 0; peer < SLOT_COUNT; ++peer)
    {
        cNetworkPlayer* player = mSlots[peer].get();
        cNetworkPlayerInfo* info = player ? player->GetPlayerInfo() : nullptr;
        if (!player || player == mLocalPlayer || !info || info->mGuid.mValue != guid.mValue)
            continue;
        RemovePlayer(player);
        // The entry belongs to the session settings, so it is still valid after the record is
        // gone; resetting it frees the place for another joiner.
        info->Reset();
        // The peer that left may have been the last one still loading: with peer 0 loaded and peer
        // 1 not, dropping peer 1 makes everyone loaded.
        RecomputeAllLoaded();
        mNetwork.OnPeerLeft(peer);
        return;
    }
}
