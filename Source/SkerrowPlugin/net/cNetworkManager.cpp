/*
 * Moves game messages between peers and runs the flow of a network session. Send and SendDirect
 * stamp messages and queue them, Flush has the player manager pack and send them, and the three
 * packet readers check what comes in and either run it at once or queue it by frame. Update
 * advances the frame and then runs the queued messages that are due. The state decides which
 * traffic is accepted, and the frame count runs only in game. The session functions keep the
 * connection, the platform lobby, the session settings and the menus in step. A leave request is
 * served at the end of Flush or after the connection has been read.
 */
#include "net/cNetworkManager.h"

#include "MyGameManager.h"
#include "states/cGameState.h"
#include "core/ClampedInt.h"
#include "core/iGameAppFrame.h"
#include "msggen/msGenAllPlayerNetworkInfoFromHost.h"
#include "msggen/msGenChangeNetEntityID.h"
#include "msggen/msGenLevelLoadingReady.h"
#include "msggen/msGenMultiGameSettings.h"
#include "msggen/msGenPeerReady.h"
#include "msggen/msGenPlatformMessage.h"
#include "msggen/msGenPlayerNetworkInfo.h"
#include "msggen/msGenStartGame.h"
#include "msggen/msGenStartLevelLoading.h"
#include "msggen/msGenSetUnitRunsOnAll.h"
#include "msggen/msGenStringTableCheck.h"
#include "msggen/msGenUnregisterEntityID.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "Vision/VPrintableText.h"
#include "net/cLobbyInfo.h"
#include "net/cMsgBase.h"
#include "net/cMsgQueue.h"
#include "net/cMsgStream.h"
#include "net/cMsgTypeTable.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkPlayer.h"
#include "net/cNetworkPlayerInfo.h"
#include "net/cNetworkPlayerManager.h"
#include "net/cNetworkSessionSettings.h"
#include "net/cNetwork.h"
#include "net/cPlatform.h"
#include "net/cPlatformManager.h"
#include "net/cPropertyList.h"
#include "net/cRakNetConnection.h"
#include "ui/cGuiOverlay.h"
#include "ui/cMenuSystem.h"

#include "Net/cNetPeer.h"
#include "System/cOutputFile.h"
#include "Vision/IVFileInStream.h"
#include "Vision/IVFileStreamManager.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisFile_cl.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
// RunQueue runs these three types from the command queue without waiting for their frame.
constexpr int32_t MT_REMOTE_CALL = 16;
constexpr int32_t MT_LEVEL_LOADING_READY = 21;
constexpr int32_t MT_STRING_TABLE_CHECK = 67;
constexpr uint32_t MAX_MESSAGES_PER_PACKET = 512;  // a 4096-byte packet holds at most 409
constexpr float START_GAME_DELAY_SECONDS = 5.0f;
constexpr int32_t NETWORK_PLAY_MODE = 3;
constexpr const char* STRING_TABLE_FILE = "data\\stringtable.txt";
constexpr const char* NOT_CONNECTED_NAME = "-= NOT CONNECTED =-";
constexpr const char* TEST_SETTINGS_GROUP = "MultiTest";
constexpr const char* DEFAULT_HOST_IP = "127.0.0.1";
constexpr uint32_t CLOCK_LINE_INTERVAL_MS = 1000;
constexpr uint32_t NO_SENDER_RULE = 0xFFFFFFFFu;

// Reads 0 while no clock function is installed.
uint32_t NowMs() { return cMsgStream::sCurrentTimeMs ? cMsgStream::sCurrentTimeMs() : 0; }

// Connection events go to the log and, in green, to the overlay's debug lines.
void ShowConnectionLine(const char* text)
{
    VisError_cl::Get().SystemMessage("%s", text);
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        overlay->AddDebugMessage(text, 1);
}

// The connection layer speaks IPv4 only. Two colons, or a bracket, can only be IPv6 (bare or
// with its port); one colon is an IPv4 address or a name with a port.
bool IsIpv6Address(const char* address)
{
    const char* colon = std::strchr(address, ':');
    return address[0] == '[' || (colon && std::strchr(colon + 1, ':'));
}
}

// The order follows the dependencies: the player manager needs the settings, the entity table asks
// the player manager which peer is local, and the packet link can be set only once the connection
// exists.
cNetworkManager::cNetworkManager()
    : mOutgoing(std::make_unique<cMsgQueue>(QUEUE_CAPACITY)),
      mCommandQueue(std::make_unique<cMsgQueue>(QUEUE_CAPACITY)),
      mDirect(std::make_unique<cMsgQueue>(QUEUE_CAPACITY)),
      mSyncQueue(std::make_unique<cMsgQueue>(QUEUE_CAPACITY))
{
    mSessionSettings = std::make_unique<cNetworkSessionSettings>();
    mPlayerManager = std::make_unique<cNetworkPlayerManager>(*this, *mSessionSettings);
    mEntityTable = std::make_unique<cNetEntityTable>(mPlayerManager.get());
    mConnection = std::make_unique<cRakNetConnection>();
    mPlayerManager->SetPacketLink(mConnection.get());
}

cNetworkManager::~cNetworkManager()
{
    // The connection reports to the player manager: it goes first.
    mConnection.reset();
    if (mTraceFile)
        fclose(mTraceFile);
    ClearQueues();
    mEntityTable.reset();  // asks the player manager which peer is local
    mPlayerManager.reset();
    mSessionSettings.reset();
    mPlatformManager.reset();
}

// Until this is called mPlatformManager is null, and the functions below test for that, so a game
// can be played over a direct connection without a lobby.
void cNetworkManager::CreatePlatformManager()
{
    mPlatformManager = std::make_unique<cPlatformManager>();
    mPlatformManager->Init();
}

float cNetworkManager::GetFixTimeStep() const { return MyGameManager::GlobalManager().GetFixTimeStep(); }

// Rounds to the nearest frame and stops at the 16-bit maximum. With a step of 0.02, 5 seconds give
// 250 frames, while 0.005 seconds give 0.25 + 0.5, which is cut to 0: a delay under half a step is
// no delay.
uint16_t cNetworkManager::SecondsToFrames(float seconds, float stepSeconds)
{
    if (!(stepSeconds > 0.0f) || !(seconds > 0.0f))
        return 0;  // NaN lands here too
    const float frames = seconds / stepSeconds + 0.5f;
    return frames >= 65535.0f ? uint16_t{65535} : static_cast<uint16_t>(frames);
}

// Lets callers pass on the result of a create function unchecked: a null message is counted and
// goes no further.
bool cNetworkManager::AcceptSend(cMsgBase* msg)
{
    if (msg)
        return true;
    ++mNullSends;
    return false;
}

// Turns the id's owner into a target with one bit per peer: id 16389 belongs to peer 1 and gives
// 2. Id 0 falls into peer 0's range, so a message about an entity without an id goes to the host.
int32_t cNetworkManager::ResolveOwnerTarget(uint32_t id) const
{
    const uint32_t owner = NetIdOwnerPeer(id);
    // An owner outside the table selects no record: the message goes nowhere.
    return owner < cNetworkPlayerManager::SLOT_COUNT ? static_cast<int32_t>(1u << owner) : TARGET_ENTITY_OWNER;
}

// Takes over the message in each case: it ends in the outgoing queue or is released here, so the
// caller must not touch it afterwards.
void cNetworkManager::Send(VisBaseEntity_cl* entity, cMsgBase* msg, int32_t target)
{
    if (!AcceptSend(msg))
        return;
    // Nothing is queued without a session or while a level loads, as ids and queues are reset when
    // loading ends.
    if (mState == STATE_LEVEL_LOADING || mState == STATE_NO_SESSION)
    {
        msg->Release();
        return;
    }
    const uint32_t id = mEntityTable->GetId(entity);
    msg->mSenderPeer = GetLocalPeerIndex();
    msg->mFrame = mFrame + 1;
    // Types whose header has no id field get the marker value, whatever entity was passed.
    msg->mNetId = msg->mHasNetId ? id : cMsgBase::NO_NET_ID;

    int32_t resolved = target;
    if (target == TARGET_ENTITY_OWNER)
        resolved = ResolveOwnerTarget(id);
    else if (target != TARGET_HOST && mEntityTable->RunsOnAllPeers(entity))
    {
        // Every peer simulates it under an id of its own: news about it stays here.
        if (target == TARGET_OTHERS)
        {
            msg->Release();
            return;
        }
        // The entity's current id is the local one, so a message meant for more peers is narrowed
        // down to this peer alone.
        resolved = ResolveOwnerTarget(id);
    }
    msg->mSendEntity = entity;
    msg->mSendTarget = resolved;
    // A full queue loses the new message, not the older ones.
    if (!mOutgoing->PushBack(msg))
        msg->Release();
}

void cNetworkManager::SendDelayed(VisBaseEntity_cl* entity, cMsgBase* msg, int32_t target, float seconds)
{
    if (!AcceptSend(msg))
        return;
    // The delay travels with the message and is added to the packet's frame on the receiving side;
    // the message still leaves with the next flush.
    msg->mDelay = SecondsToFrames(seconds, GetFixTimeStep());
    Send(entity, msg, target);
}

// Unlike Send, this tests neither the state nor whether the entity runs on all peers, and it
// stamps the id whatever the message type. Flush packs this queue as sync messages, after the
// commands.
void cNetworkManager::SendDirect(VisBaseEntity_cl* entity, cMsgBase* msg, int32_t target)
{
    if (!AcceptSend(msg))
        return;
    const uint32_t id = mEntityTable->GetId(entity);
    msg->mFrame = mFrame + 1;
    msg->mSenderPeer = GetLocalPeerIndex();
    msg->mNetId = id;
    msg->mSendEntity = entity;
    msg->mSendTarget = target == TARGET_ENTITY_OWNER ? ResolveOwnerTarget(id) : target;
    if (!mDirect->PushBack(msg))
        msg->Release();
}

// Bypasses the queues: the player manager gets the message right away and the message is released
// here. It also works in the states where Send drops everything, which joining and level loading
// rely on.
void cNetworkManager::SendSystemMessage(cMsgBase* msg, int32_t target, float seconds)
{
    if (!AcceptSend(msg))
        return;
    msg->mDelay = SecondsToFrames(seconds, GetFixTimeStep());
    msg->mSenderPeer = GetLocalPeerIndex();
    msg->mNetId = cMsgBase::NO_NET_ID;
    msg->mSendEntity = nullptr;
    msg->mSendTarget = target;
    mPlayerManager->SendSystemMessage(*msg);
    msg->Release();
}

void cNetworkManager::Update()
{
    if (mState == STATE_IN_GAME)
    {
        // Advanced before the queues run, so messages due in this step are measured against the
        // new frame.
        ++mFrame;
        const cGuiOverlay* overlay = cGuiOverlay::Instance();
        // A hidden overlay holds the step count at 0; it starts again from 1 when the overlay is
        // back.
        mPlaySteps = overlay && overlay->IsHidden() ? 0 : mPlaySteps + 1;
    }
    else
    {
        // Frames start again from 0: samples of the old count would read as far off.
        if (mFrame != 0)
            mPlayerManager->ResetClockSamples();
        mFrame = 0;
        mFlushedFrame = 0;
        mPlaySteps = 0;
    }
    if (iGameAppFrame* app = iGameAppFrame::Get())
        app->PlayStepCount() = mPlaySteps;
    // Commands run before sync messages within a step, and the clock speed is adjusted after both.
    RunCommandQueue();
    RunSyncQueue();
    mPlayerManager->UpdateClockSpeed(mFrame);
}

// The frame a command sent now can be due. In frame 10 that is 11 before the flush and 12 after
// it, because the command then has to wait for the next flush. Outside the game the frame is 0,
// and so is the answer.
uint32_t cNetworkManager::GetCommandDueFrame() const
{
    if (mFrame == 0)
        return 0;
    return mFrame + (mFlushedFrame == mFrame ? 2u : 1u);
}

void cNetworkManager::Flush()
{
    // Set before packing, so GetCommandDueFrame counts two frames ahead from here on.
    mFlushedFrame = mFrame;
    // Without a record every target selects nothing: what was sent goes nowhere.
    const bool anyRecord = GetPlayerCount() != 0;
    // The queue is emptied even when nobody can receive: messages kept here would pile up and go
    // out stale to a later player.
    while (cMsgBase* msg = mOutgoing->PopFront())
    {
        if (anyRecord)
            mPlayerManager->PackCommand(*msg);
        msg->Release();
    }
    while (cMsgBase* msg = mDirect->PopFront())
    {
        if (anyRecord)
            mPlayerManager->PackSync(*msg);
        msg->Release();
    }
    if (!anyRecord)
        return;
    mPlayerManager->SendBuffers();
    // Checked after the buffers are sent; once all players have reported their level loaded, the
    // start of the game is scheduled.
    if (mPlayerManager->TakeAllLoaded())
        ScheduleStartGame();
    // Served after SendBuffers, so messages queued before the leave request are still handed to
    // the connection before it shuts down.
    if (mLeaveRequested)
    {
        LeaveSession();
        mLeaveRequested = false;
    }
}

void cNetworkManager::UpdatePlatform()
{
    if (mPlatformManager)
        mPlatformManager->Update();
}

void cNetworkManager::ClearQueues()
{
    mOutgoing->Clear();
    mCommandQueue->Clear();
    mDirect->Clear();
    mSyncQueue->Clear();
}

void cNetworkManager::SetState(int state)
{
    if (state == mState)
        return;
    // Leaving the loading state discards ids, queued messages and frame counts, so nothing
    // registered or queued before this point survives. The table restarts with unregistering
    // disabled.
    if (mState == STATE_LEVEL_LOADING)
    {
        mEntityTable->Reset(false);
        ClearQueues();
        mFrame = 0;
        mFlushedFrame = 0;
        mPlaySteps = 0;
    }
    mState = state;
    // Samples taken before play relate to another frame count and would distort the clock
    // comparison.
    if (state == STATE_IN_GAME)
        mPlayerManager->ResetClockSamples();
    UpdateClampFlag();
}

void cNetworkManager::UpdateClampFlag()
{
    // Peers in play catch up a slow frame's time; a game alone never bursts.
    if (iGameAppFrame* app = iGameAppFrame::Get())
        app->ClampFrameTime() = !(GetPlayerCount() > 1 && mState == STATE_IN_GAME);
}

// Counts each state but these two as running, including the one without a session.
bool cNetworkManager::IsGameRunning() const { return mState != STATE_SCENE_LOADING && mState != STATE_LOADED_WAITING; }

// The host is peer 0. A game without a player manager also reads index 0, so it acts as its own
// host.
bool cNetworkManager::IsHost() const { return GetLocalPeerIndex() == 0; }

uint32_t cNetworkManager::GetLocalPeerIndex() const { return mPlayerManager ? mPlayerManager->GetLocalPeerIndex() : 0; }

uint32_t cNetworkManager::GetPlayerCount() const { return mPlayerManager ? mPlayerManager->GetPlayerCount() : 0; }

// Goes by the range of the id alone: id 0 counts as peer 0's, and the entry may be empty.
bool cNetworkManager::IsLocallyOwnedId(uint32_t id) const { return NetIdOwnerPeer(id) == GetLocalPeerIndex(); }

void cNetworkManager::SetLevelIndex(int levelIndex) { mSessionSettings->mLevelIndex = levelIndex; }
int cNetworkManager::GetLevelIndex() const { return mSessionSettings->mLevelIndex; }

uint32_t cNetworkManager::GetOutgoingCount() const { return mOutgoing->GetCount(); }
uint32_t cNetworkManager::GetCommandQueueCount() const { return mCommandQueue->GetCount(); }
uint32_t cNetworkManager::GetSyncQueueCount() const { return mSyncQueue->GetCount(); }

// Reads the header shared by the three kinds of packet: 8 bits of sender, then 16 bits of frame.
// The reads advance the stream, so their order must match the packet.
bool cNetworkManager::ReadPacketSender(cMsgStream& packet, uint32_t& sender, uint32_t& frame)
{
    // No peer index lies outside the table: such a packet is not from a peer of ours.
    return packet.ReadUInt(sender, 8) && packet.ReadUInt(frame, 16) && sender < cNetworkPlayerManager::SLOT_COUNT;
}

void cNetworkManager::ReadCommandPacket(cMsgStream& packet, uint32_t receivedMs, uint32_t sentMs, bool travelled)
{
    if (packet.GetRemaining() < 4 || mState == STATE_LEVEL_LOADING || mState == STATE_NO_SESSION)
        return;
    uint32_t sender = 0;
    uint32_t frame = 0;
    float clockSpeed = 1.0f;
    // Only command packets carry the sender's clock speed after the common header; a sync or
    // system packet has its messages there.
    if (!ReadPacketSender(packet, sender, frame) || !packet.ReadF32(clockSpeed))
    {
        mPlayerManager->CountDroppedPacket();
        return;
    }
    cNetworkPlayer* player = mPlayerManager->GetPlayer(sender);
    // Packets that stayed in this process, or that name the local player, say nothing about
    // another peer's clock.
    if (travelled && player && player != mPlayerManager->GetLocalPlayer())
    {
        uint32_t referenceMs = NowMs();
        uint32_t referenceFrame = mFrame;
        if (!mPlayerManager->GetClockReference(referenceMs, referenceFrame))
        {
            // Without a reference from the player manager, the local time and frame are used
            // together, since the sample needs a pair that belongs to one clock.
            referenceMs = NowMs();
            referenceFrame = mFrame;
        }
        // Added before the messages are read, so the sample counts even if the rest of the packet
        // is dropped.
        player->AddClockSample(receivedMs, sentMs, referenceMs, frame, clockSpeed, referenceFrame, GetFixTimeStep());
    }
    ReadMessages(packet, eReader::Command, sender, frame, travelled);
}

// Sync messages are taken only in game, whereas commands are also accepted in other states, such
// as while waiting after loading.
void cNetworkManager::ReadSyncPacket(cMsgStream& packet, uint32_t receivedMs, uint32_t sentMs, bool travelled)
{
    if (packet.GetRemaining() < 4 || mState != STATE_IN_GAME)
        return;
    uint32_t sender = 0;
    uint32_t frame = 0;
    if (!ReadPacketSender(packet, sender, frame))
    {
        mPlayerManager->CountDroppedPacket();
        return;
    }
    ReadMessages(packet, eReader::Sync, sender, frame, travelled);
}

// Has no state test, because joining, level loading and the start of the game are arranged by
// system messages. They run at once instead of waiting for a frame.
void cNetworkManager::ReadSystemPacket(cMsgStream& packet, uint32_t receivedMs, uint32_t sentMs, bool travelled)
{
    uint32_t sender = 0;
    uint32_t frame = 0;
    if (!ReadPacketSender(packet, sender, frame))
    {
        mPlayerManager->CountDroppedPacket();
        return;
    }
    ReadMessages(packet, eReader::System, sender, frame, travelled);
}

void cNetworkManager::ReadMessages(cMsgStream& packet, eReader reader, uint32_t senderPeer, uint32_t frame, bool travelled)
{
    // The whole packet is read before any of it counts: a packet cut short or carrying
    // garbage is dropped whole, never applied in part.
    cMsgBase* received[MAX_MESSAGES_PER_PACKET];
    uint32_t count = 0;
    bool clean = true;
    uint8_t typeId = 0;
    while (packet.GetRemaining() > 0 && packet.PeekU8(typeId))
    {
        // The id is only peeked at, to pick the class; the message then reads itself from the
        // stream. A message over the limit, an unknown id and an exhausted pool all give null
        // here, and each drops the whole packet.
        cMsgBase* msg = count < MAX_MESSAGES_PER_PACKET ? CreateMsgById(typeId) : nullptr;
        if (!msg || !msg->Read(packet))
        {
            if (msg)
                msg->Release();
            clean = false;
            break;
        }
        received[count++] = msg;
    }
    // The messages created so far belong to this function and must go back to their pools before
    // it returns.
    if (!clean || packet.HasReadError())
    {
        for (uint32_t i = 0; i < count; ++i)
            received[i]->Release();
        ++mUnreadMessages;
        mPlayerManager->CountDroppedPacket();
        return;
    }
    // Only a packet that never left this process is our own.
    const bool isLocal = !travelled && senderPeer == GetLocalPeerIndex();
    const eMsgKind kind = reader == eReader::Command ? eMsgKind::Cmd
                          : reader == eReader::Sync  ? eMsgKind::Sync
                                                     : eMsgKind::GameSys;
    for (uint32_t i = 0; i < count; ++i)
    {
        cMsgBase* msg = received[i];
        // Refusal is decided per message: the others from the same packet still run. Packets that
        // never travelled are not tested.
        if (travelled && !MaySend(*msg, senderPeer))
        {
            ++mRefusedMessages;
            VisError_cl::Get().Warning("Peer %u may not send %s; dropped", senderPeer, cMsgTypeTable::GetName(msg->mMsgType));
            msg->Release();
            continue;
        }
        // A delay of 250 in a packet of frame 1000 makes the message due in frame 1250.
        msg->mFrame = msg->mDelay + frame;
        msg->mSenderPeer = senderPeer;
        msg->mIsLocal = isLocal;
        msg->mKind = kind;
        // A system message runs inside this loop, before the later messages of its packet are
        // looked at. The others change hands to their queue, or are released if it is full.
        if (reader == eReader::System)
            ExecuteAndRelease(msg);
        else if (!(reader == eReader::Command ? mCommandQueue : mSyncQueue)->PushBack(msg))
            msg->Release();
    }
}

// Decides by message type whether a peer may send this. Types not listed are allowed, so a new
// message that only the host or an id's owner may send needs a case here.
bool cNetworkManager::MaySend(const cMsgBase& msg, uint32_t senderPeer) const
{
    constexpr uint32_t HOST = 0;
    // A joiner the platform has not admitted yet speaks only to be admitted.
    if (mPlatformManager && !mPlatformManager->IsPeerAdmitted(static_cast<int>(senderPeer)))
        return msg.mMsgType == cMsgPlatformMessage::TYPE_ID || msg.mMsgType == cMsgPlayerNetworkInfo::TYPE_ID;
    switch (msg.mMsgType)
    {
    case cMsgStartLevelLoading::TYPE_ID:
    case cMsgStartGame::TYPE_ID:
    case cMsgStringTableCheck::TYPE_ID:
    case cMsgAllPlayerNetworkInfoFromHost::TYPE_ID:
    case cMsgMultiGameSettings::TYPE_ID:
        return senderPeer == HOST;
    case cMsgUnregisterEntityID::TYPE_ID:
        // Only ids its sender handed out; a peer that clears others' ids blinds us to them.
        return NetIdOwnerPeer(static_cast<const cMsgUnregisterEntityID&>(msg).mUnregisterID) == senderPeer;
    case cMsgChangeNetEntityID::TYPE_ID:
    {
        // Both ids must come from the sender's range, and the new one must be a usable, empty
        // entry. Peer 1 may move an entity from 16389 to 16390 if that is free, but not to 5,
        // which is peer 0's, nor to 16384, which is slot 0 of its own range.
        const uint32_t newId = static_cast<const cMsgChangeNetEntityID&>(msg).mNewNetID;
        return NetIdOwnerPeer(msg.mNetId) == senderPeer && NetIdOwnerPeer(newId) == senderPeer &&
               (newId % NET_ID_SLOTS_PER_PEER) != 0 && newId < NET_ID_COUNT &&
               !mEntityTable->Get(newId);
    }
    // The host may switch any entity, the other peers just those under ids they handed out.
    case cMsgSetUnitRunsOnAll::TYPE_ID: return senderPeer == HOST || NetIdOwnerPeer(msg.mNetId) == senderPeer;
    default: return true;
    }
}

// Ends the life of the message, so the caller must not use it afterwards. The trace line is
// written before Execute, so it is there even if the run stops inside.
void cNetworkManager::ExecuteAndRelease(cMsgBase* msg)
{
    if (mTraceFile)
    {
        const char* name = cMsgTypeTable::GetName(msg->mMsgType);
        // Drops the "mt_" prefix from the name; "invalid" is printed as it is.
        Trace("exec frame=%u type=%s sender=%u local=%d", mFrame, strncmp(name, "mt_", 3) == 0 ? name + 3 : name,
              msg->mSenderPeer, msg->mIsLocal ? 1 : 0);
    }
    msg->Execute();
    msg->Release();
}

void cNetworkManager::RunCommandQueue() { RunQueue(*mCommandQueue, true); }
void cNetworkManager::RunSyncQueue() { RunQueue(*mSyncQueue, false); }

// Looks at the messages waiting at the start, runs those that are due and puts the others back at
// the end, which keeps their order. The count is fixed beforehand, because messages put back would
// otherwise keep the loop going forever.
void cNetworkManager::RunQueue(cMsgQueue& queue, bool runsAnyFrame)
{
    const uint32_t waiting = queue.GetCount();
    // Reduced to 16 bits to match the frame numbers in packets.
    const int32_t current = static_cast<int32_t>(mFrame & 0xFFFFu);
    for (uint32_t i = 0; i < waiting; ++i)
    {
        // Taken out before it runs: an Execute that clears the queues ends this walk.
        cMsgBase* msg = queue.PopFront();
        if (!msg)
            return;
        const bool runsNow = runsAnyFrame && (msg->mMsgType == MT_REMOTE_CALL || msg->mMsgType == MT_LEVEL_LOADING_READY ||
                                              msg->mMsgType == MT_STRING_TABLE_CHECK);
        // Frames travel in 16 bits: a frame far ahead is one from before our counter wrapped.
        int64_t due = static_cast<int64_t>(current) - static_cast<int64_t>(msg->mFrame);
        // In frame 5, a message of frame 65530 gives 5 - 65530 = -65525; adding 65536 makes it 11
        // frames overdue, so it runs. A message of frame 1003 seen in frame 1000 gives -3 and
        // waits.
        if (due < -32760)
            due += 65536;
        if (runsNow || due >= 0)
            ExecuteAndRelease(msg);
        else if (!queue.PushBack(msg))
            msg->Release();
    }
}

void cNetworkManager::OnLevelLoaded()
{
    SetState(STATE_LOADED_WAITING);
    cMsgLevelLoadingReady* msg = CreateMsgLevelLoadingReady();
    if (!msg)
        return;
    // Read after the state change on purpose or not, the value is the same: the table's Reset
    // leaves the checksum alone.
    msg->mLoadedEntitiesChecksum = mEntityTable->GetChecksum();
    SendSystemMessage(msg, TARGET_HOST, 0.0f);
}

void cNetworkManager::ScheduleStartGame()
{
    if (GetPlayerCount() <= 1)
        return;  // alone, the level-loading state starts the game when the player is ready
    // The delay is sent along as a frame count, 250 frames at a step of 0.02. A null message from
    // an exhausted pool is merely counted.
    SendSystemMessage(CreateMsgStartGame(), TARGET_ALL, START_GAME_DELAY_SECONDS);
}

void cNetworkManager::StartGame()
{
    cGameState::RequestGameState(cGameState::PLAY);
    SetState(STATE_IN_GAME);
}

// The order to load goes to all peers, the host included, and takes the map from the lobby, or
// level 0 without a platform. The string table check follows it and goes to the others only.
void cNetworkManager::HostStartGame()
{
    if (cMsgStartLevelLoading* msg = CreateMsgStartLevelLoading())
    {
        msg->mLevelIndex = mPlatformManager ? static_cast<uint32_t>(mPlatformManager->GetLobbyInfo().mMapIndex) : 0;
        SendSystemMessage(msg, TARGET_ALL, 0.0f);
    }
    StringTableCheckSend();
}

void cNetworkManager::StringTableCheckSend()
{
    cMsgStringTableCheck* msg = CreateMsgStringTableCheck();
    if (!msg)
        return;
    IVFileStreamManager* files = VisFile_cl::Get().GetManager();
    if (IVFileInStream* file = files ? files->Open(STRING_TABLE_FILE, 0) : nullptr)
    {
        const int64_t size = file->GetSize();
        // The size is narrowed from 64 to 32 bits: a negative size becomes 0 and one beyond the
        // range becomes the maximum. If the file cannot be opened, the field keeps the value the
        // message was created with.
        msg->mFileSize = static_cast<uint32_t>(std::clamp<int64_t>(size, 0, UINT32_MAX));
        file->Close();
    }
    SendSystemMessage(msg, TARGET_OTHERS, 0.0f);
}

void cNetworkManager::OnStartLevelLoading(uint32_t levelIndex)
{
    mEntityTable->ClearChecksum();
    // An index no level has is refused (and reported) by the level start itself.
    StartLevelLoading(levelIndex > static_cast<uint32_t>(INT32_MAX) ? -1 : static_cast<int>(levelIndex));
}

void cNetworkManager::OnLevelLoadingReady(uint32_t senderPeer)
{
    if (!mPlayerManager->MarkLoaded(senderPeer))
        VisError_cl::Get().Warning("Peer %u reported its level loaded but takes no part in the session", senderPeer);
}

// Each receiving peer empties its entry; the slot goes back to the free list only on the peer
// whose range holds the id.
void cNetworkManager::OnUnregisterEntityID(uint32_t id) { mEntityTable->ClearEntry(id); }

void cNetworkManager::SendPlayerInfo()
{
    cMsgPlayerNetworkInfo* msg = CreateMsgPlayerNetworkInfo();
    if (!msg)
        return;
    // Entry 1 is the joining peer's own and entry 0 the host's, as OnAllPlayerInfo reads it.
    // Without an own entry the message goes out with its initial values.
    if (const cNetworkPlayerInfo* own = mSessionSettings->GetPlayerInfo(1))
        msg->mPlayerInfo = *own;
    SendSystemMessage(msg, TARGET_HOST, 0.0f);
}

// Answers a joiner's introduction: its details are stored, then the full player list and the game
// settings go out to the others. A repeated introduction updates the same entry, so it does not
// use up a second place.
void cNetworkManager::OnPlayerInfo(const cNetworkPlayerInfo& info)
{
    // A peer already known by its connection keeps its entry; a newcomer takes the first free one.
    cNetworkPlayerInfo* entry = nullptr;
    // A value of 0 names no peer, so two entries without a connection are never taken for the same
    // one.
    for (cNetworkPlayerInfo& known : mSessionSettings->mPlayerInfos)
        if (!entry && info.mGuid.mValue != 0 && known.mGuid.mValue == info.mGuid.mValue)
            entry = &known;
    if (!entry)
        entry = mSessionSettings->FindFreePlayerInfo();
    if (!entry)
    {
        VisError_cl::Get().Warning("Player \"%s\" cannot join: the session is full",
                                   VPrintableText(info.mName.AsChar()).c_str());
        return;
    }
    *entry = info;
    mJoinerInfoReceived = true;

    if (cMsgAllPlayerNetworkInfoFromHost* all = CreateMsgAllPlayerNetworkInfoFromHost())
    {
        all->SetPlayerInfos(mSessionSettings->mPlayerInfos, cNetworkSessionSettings::PLAYER_INFO_COUNT);
        SendSystemMessage(all, TARGET_OTHERS, 0.0f);
    }
    if (cMsgMultiGameSettings* settings = CreateMsgMultiGameSettings())
    {
        settings->mGameType = mSessionSettings->mGameType;
        settings->mGameMode = 1;
        settings->mMapId = mSessionSettings->mLevelIndex;
        settings->mRole = mSessionSettings->mRole;
        settings->mDifficulty = mSessionSettings->mDifficulty;
        SendSystemMessage(settings, TARGET_OTHERS, 0.0f);
    }
    if (mPlatformManager)
        mPlatformManager->GetLobbyInfo().SetOther(info.mName.AsChar());
    UpdateLobbyInfo();
}

void cNetworkManager::OnAllPlayerInfo(const cNetworkPlayerInfo* infos, uint32_t count)
{
    // Surplus entries are ignored, and a shorter list leaves the remaining entries as they were.
    const uint32_t copied = std::min<uint32_t>(count, cNetworkSessionSettings::PLAYER_INFO_COUNT);
    for (uint32_t i = 0; i < copied; ++i)
        mSessionSettings->mPlayerInfos[i] = infos[i];
    // For a joiner the other player is the host, whose details are in entry 0.
    if (mPlatformManager)
        mPlatformManager->GetLobbyInfo().SetOther(mSessionSettings->mPlayerInfos[0].mName.AsChar());
    UpdateLobbyInfo();
}

void cNetworkManager::OnMultiGameSettings(int32_t gameType, int32_t mapId, int32_t role, int32_t difficulty)
{
    // The joining peer takes the role the host did not.
    cNetworkSessionSettings& settings = *mSessionSettings;
    // Any role of the host other than driver makes this peer the driver.
    settings.mRole = role == cNetworkSessionSettings::ROLE_DRIVER ? cNetworkSessionSettings::ROLE_GUNNER
                                                                  : cNetworkSessionSettings::ROLE_DRIVER;
    settings.mLevelIndex = mapId;
    settings.mDifficulty = difficulty;
    settings.mGameType = gameType;
    if (mPlatformManager)
    {
        cLobbyInfo& lobby = mPlatformManager->GetLobbyInfo();
        lobby.mRole = settings.mRole;
        lobby.mDifficulty = difficulty;
        lobby.mMapIndex = mapId;
        lobby.mGameType = gameType;
        lobby.mGameMode = 1;
    }
    UpdateLobbyInfo();
}

// Tells the other peer and updates the own lobby summary at the same time; OnPeerReady does the
// same for the flag that comes in.
void cNetworkManager::SetReady(bool ready)
{
    if (cMsgPeerReady* msg = CreateMsgPeerReady())
    {
        msg->mIsReady = ready;
        SendSystemMessage(msg, TARGET_OTHERS, 0.0f);
    }
    if (mPlatformManager)
        mPlatformManager->GetLobbyInfo().mIsReady = ready;
    UpdateLobbyInfo();
}

void cNetworkManager::OnPeerReady(bool ready)
{
    if (mPlatformManager)
        mPlatformManager->GetLobbyInfo().mIsOtherReady = ready;
    UpdateLobbyInfo();
}

void cNetworkManager::UpdateLobbyInfo() { RunMenuStatement(&cMenuSystem::UpdateLobbyInfo, "UpdateLobbyInfo()"); }

// The text is only for the log; the call itself goes through the member pointer, so the two
// arguments must name the same notice. Without a main menu only the log line remains.
void cNetworkManager::RunMenuStatement(void (cMenuSystem::*notice)(), const char* statement)
{
    // The menu script reads the lobby summary when told; the log shows it too.
    VisError_cl::Get().SystemMessage("menu script: %s", statement);
    if (cMenuSystem* menus = cMenuSystem::MainMenu())
        (menus->*notice)();
}

void cNetworkManager::LeaveSession()
{
    // The connection closes first, so no packet can arrive while the players and settings are
    // being taken apart.
    mConnection->Shutdown();
    if (MyGameManager::GlobalManager().GetPlayerMode() == NETWORK_PLAY_MODE)
        SetState(STATE_NO_SESSION);
    // Nobody is left to talk to: a later level starts by making the host record anew.
    mPlayerManager->RemoveAllPlayers();
    UpdateClampFlag();
    mSessionSettings->ResetSession();
    // These flags must start false for the next join, or CompleteJoin could run before the new
    // host has accepted.
    mConnectionAccepted = false;
    mPeerStarted = false;
    mJoinerInfoReceived = false;
    mHostAddress.Reset();
    mHostPort = 0;
    if (mPlatformManager)
    {
        mPlatformManager->GetLobbyInfo().Reset();
        if (cNetwork* platformSession = mPlatformManager->GetNetwork())
            platformSession->LeaveSession();
    }
}

// The port is kept as an int and is not checked here; OnJoinedSession tests its range before use.
void cNetworkManager::SetHostAddress(const char* address, int port)
{
    mHostAddress = address;
    // The lobby directory publishes where its host listens; no fixed port.
    mHostPort = port;
}

void cNetworkManager::OnHostCreated() { ShowConnectionLine("HOST Created"); }
void cNetworkManager::OnPeerCreated() { ShowConnectionLine("PEER Created, connecting..."); }

// Acceptance and the end of OnJoinedSession can come in either order. Each sets its own flag and
// tests the other's, so the later one completes the join.
void cNetworkManager::OnConnectionAccepted()
{
    ShowConnectionLine("Connection accepted !!!!!!!");
    mConnectionAccepted = true;
    mTestJoined = true;
    if (mPeerStarted)
        CompleteJoin();
}

// Hosts through the platform: first the settings and the local player, then the listening socket,
// and last the lobby that points to it. A failed listen therefore leaves no lobby behind.
void cNetworkManager::CreateSession(int role, int levelIndex, int difficulty, int gameType)
{
    mSessionSettings->mRole = role;
    mSessionSettings->mLevelIndex = levelIndex;
    mSessionSettings->mDifficulty = difficulty;
    mSessionSettings->mGameType = gameType;
    mPlayerManager->SetHostPlayer(true);
    MyGameManager::GlobalManager().SetCoopMode(NETWORK_PLAY_MODE);
    mPlayerManager->SetLocalPlayer(0);
    // Joiners find this host in the lobby directory, which is this machine's: listen on
    // loopback, on any free port unless the command line named one, and publish it.
    const uint16_t port = mTestOptions.mHostPort >= 0 && mTestOptions.mHostPort <= 65535
                              ? static_cast<uint16_t>(mTestOptions.mHostPort)
                              : uint16_t{0};
    if (mPlatformManager)
        mPlatformManager->GetLobbyInfo().mIsHost = true;
    if (!mConnection->StartHost(mPlayerManager.get(), DEFAULT_HOST_IP, port))
        return;   // reported as a failed connection: no lobby that nobody could reach
    cNetwork* platformSession = mPlatformManager ? mPlatformManager->GetNetwork() : nullptr;
    if (!platformSession)
        return;
    // Asked for after the host has started: with port 0 the real number is known only once the
    // socket is bound.
    mPlatformManager->SetGamePort(mConnection->GetBoundPort());
    Trace("platform host user=%llu port=%u", static_cast<unsigned long long>(mPlatformManager->GetLocalUserId()),
          static_cast<unsigned>(mConnection->GetBoundPort()));
    char number[16];
    auto set = [&](const char* key, int value) {
        std::snprintf(number, sizeof(number), "%d", value);
        platformSession->AddSetting(key, number, cPropertyList::KIND_SETTING);
    };
    // Cleared so that an earlier session's values do not mix in. The game type is published one
    // lower, so type 1 becomes "0" and offers two public slots; type 2 becomes "1" and offers two
    // private ones.
    platformSession->ClearSettings();
    set("gameType", ClampedAdd(gameType, -1));
    set("gameMode", 0);
    set("mapID", levelIndex);
    set("publicSlots", gameType == 1 ? 2 : 0);
    set("privateSlots", gameType == 2 ? 2 : 0);
    set("role", role);
    set("difficulty", difficulty);
    platformSession->AddSetting("name", "SK Server", cPropertyList::KIND_READ);
    (void)platformSession->CreateSession(0);
}

// Only prepares the filter; FindQuickMatch starts the search itself. The type "0" is what a host
// publishes for game type 1, the one with public slots.
void cNetworkManager::SearchSessions()
{
    cNetwork* platformSession = mPlatformManager ? mPlatformManager->GetNetwork() : nullptr;
    if (!platformSession)
        return;
    platformSession->ClearSettings();
    platformSession->AddSetting("gameType", "0", cPropertyList::KIND_SETTING);
    platformSession->AddSetting("gameMode", "0", cPropertyList::KIND_SETTING);
}

void cNetworkManager::FindQuickMatch(bool quickMatch)
{
    cNetwork* platformSession = mPlatformManager ? mPlatformManager->GetNetwork() : nullptr;
    if (!platformSession)
        return;
    // Old results go first, and the pending mark is set before the search starts, so it is in
    // place when the results arrive.
    platformSession->ClearSearch();
    mPlatformManager->SetQuickMatchPending(quickMatch);
    platformSession->SearchSessions(0, 0.0f);
}

void cNetworkManager::OnJoinedSession()
{
    mPlayerManager->SetHostPlayer(true);
    MyGameManager::GlobalManager().SetCoopMode(NETWORK_PLAY_MODE);
    // The lobby named the host's port. The start makes this peer's own record (slot 1),
    // which then becomes the local player.
    const uint16_t ownPort = mTestOptions.mPeerPort >= 0 && mTestOptions.mPeerPort <= 65535
                                 ? static_cast<uint16_t>(mTestOptions.mPeerPort)
                                 : uint16_t{0};
    // The range test comes first, so the cast to 16 bits cannot cut a wrong port down to a
    // valid-looking one.
    const bool started = mHostPort > 0 && mHostPort <= 65535 &&
                         mConnection->StartPeer(mPlayerManager.get(), mHostAddress.AsChar(),
                                                static_cast<uint16_t>(mHostPort), ownPort);
    if (!started)
    {
        // An unusable port never reaches the connection, so the failure is reported from here.
        if (mHostPort <= 0 || mHostPort > 65535)
            OnConnectionFailed(cConnectionGameInterface::eFailure::HostPort);
        return;
    }
    // Must follow the start, which makes the record for slot 1.
    mPlayerManager->SetLocalPlayer(1);
    Trace("platform joined user=%llu host=%s:%d",
          static_cast<unsigned long long>(mPlatformManager ? mPlatformManager->GetLocalUserId() : 0),
          mHostAddress.AsChar(), mHostPort);
    // Its acceptance, before or after this, completes the join.
    mPeerStarted = true;
    if (mConnectionAccepted)
        CompleteJoin();
}

void cNetworkManager::CompleteJoin()
{
    if (mPlatformManager)
        mPlatformManager->FillLobbyInfo(false);
    RunMenuStatement(&cMenuSystem::NotifyJoinedToSession, "JoinedToSession()");
    // The player's details are among the two message types a host accepts from a peer it has not
    // admitted yet, so they may go out before the platform's join request.
    SendPlayerInfo();
    cNetwork* platformSession = mPlatformManager ? mPlatformManager->GetNetwork() : nullptr;
    if (cPlatform* platform = platformSession ? platformSession->GetPlatform() : nullptr)
        platform->SendJoinRequest();
}

void cNetworkManager::OnJoinSessionFailed() { RunMenuStatement(&cMenuSystem::NotifyJoinToSessionFailed, "JoinToSessionFailed()"); }
void cNetworkManager::OnSessionsFound()
{
    Trace("platform search lobbies=%d", mPlatformManager ? mPlatformManager->GetNumSessions() : 0);
    RunMenuStatement(&cMenuSystem::NotifySessionsFound, "SessionsFound()");
}
void cNetworkManager::OnCreateQuickMatch() { RunMenuStatement(&cMenuSystem::NotifyCreateQuickMatchSession, "CreateQuickMatchSession()"); }
void cNetworkManager::OnJoinQuickMatch() { RunMenuStatement(&cMenuSystem::NotifyJoinQuickMatchSession, "JoinQuickMatchSession()"); }

void cNetworkManager::OnConnectionFailed(cConnectionGameInterface::eFailure why)
{
    ShowConnectionLine("Connection failed!!!!!!!");
    RunMenuStatement(&cMenuSystem::NotifySocketConnectionFailed, "SocketConnectionFailed()");
    // The session is not torn down on the spot, since LeaveSession shuts down the very connection
    // that reports this failure; Flush or UpdateConnection carries it out later.
    RequestLeaveSession();
    if (mTestOptions.IsActive())
        FailTest(why);
}

void cNetworkManager::FailTest(cConnectionGameInterface::eFailure why)
{
    using eFailure = cConnectionGameInterface::eFailure;
    // The first failure is kept: later ones are usually its consequences and would hide the cause.
    if (!mTestFailure.IsEmpty())
        return;
    const char* address = mTestOptions.mJoinAddress.AsChar();
    const std::string shown = VPrintableText(address);
    // The cases run from the specific to the general. A literal IPv6 address is recognised by its
    // form before a name is looked up, and the plain "does not resolve" text is reached only when
    // neither applies.
    if (mTestOptions.mHost)
        mTestFailure.Format("--host: cannot listen on port %u (in use?)", static_cast<unsigned>(mTestHostPort));
    else if (why == eFailure::HostAddress && IsIpv6Address(address))
        mTestFailure.Format("--join %s: an IPv6 address, and only IPv4 addresses and names are taken", shown.c_str());
    else if (why == eFailure::HostAddress && cNetPeer::LookUpHost(address) == cNetPeer::eHostLookup::Ipv6Only)
        mTestFailure.Format("--join %s: the name resolves only to IPv6 addresses, and only IPv4 addresses are taken",
                            shown.c_str());
    else if (why == eFailure::HostAddress)
        mTestFailure.Format("--join %s: the address does not resolve%s", shown.c_str(),
                            std::strchr(address, ':') ? " (the host's port goes in --port)" : "");
    else if (why == eFailure::HostPort)
        mTestFailure.Format("--join %s: the host's port cannot be 0", shown.c_str());
    else if (why == eFailure::OwnPort)
        mTestFailure.Format("--join %s: this peer's port %u cannot be opened (in use?)", shown.c_str(),
                            static_cast<unsigned>(mTestOwnPort));
    else
        mTestFailure.Format("--join %s: no host took the connection on port %u", shown.c_str(),
                            static_cast<unsigned>(mTestHostPort));
    // Nothing more can come of the run.
    if (cMenuSystem* menus = cMenuSystem::MainMenu())
        menus->Quit();
    else if (iGameAppFrame* frame = iGameAppFrame::Get())
        frame->QuitRequested() = true;
}

// Gives the failure text, empty if the run has none. A joining run that never had its connection
// accepted fails here; one that joined and left later does not, since LeaveSession keeps
// mTestJoined. The pointer belongs to mTestFailure and holds until that text changes.
const char* cNetworkManager::FinishTest()
{
    if (mTestFailure.IsEmpty() && !mTestOptions.mJoinAddress.IsEmpty() && !mTestJoined)
        mTestFailure.Format("--join %s: the run ended before a host took the connection",
                            VPrintableText(mTestOptions.mJoinAddress.AsChar()).c_str());
    return mTestFailure.AsChar();
}

void cNetworkManager::OnPlayersChanged() { UpdateClampFlag(); }

void cNetworkManager::OnPeerLeft(uint32_t peerIndex)
{
    char line[64];
    std::snprintf(line, sizeof(line), "Peer %u left the session", peerIndex);
    ShowConnectionLine(line);
    Trace("peer left peer=%u", peerIndex);
    // The platform forgets the user the connection spoke for (a lost host ends the session).
    if (mPlatformManager)
        mPlatformManager->OnPeerConnectionLost(static_cast<int>(peerIndex));
    mJoinerInfoReceived = false;
    if (mPlatformManager)
    {
        // A peer that is gone is ready for nothing: the next joiner has to say so itself.
        mPlatformManager->GetLobbyInfo().SetOther(NOT_CONNECTED_NAME);
        mPlatformManager->GetLobbyInfo().mIsOtherReady = false;
    }
    UpdateClampFlag();
    UpdateLobbyInfo();
    // Without its host a joiner has no game: back to the menus.
    if (peerIndex == 0 && !IsHost())
    {
        // Requested rather than done here, because this report can come while the connection is
        // still handling its packets.
        RequestLeaveSession();
        cGameState::RequestGameState(cGameState::MENU_MAIN);
    }
}

void cNetworkManager::SetTestOptions(const cNetTestOptions& options)
{
    mTestOptions = options;
    // Closes the trace of an earlier call before another is opened; an empty file name switches
    // tracing off.
    if (mTraceFile)
        fclose(mTraceFile);
    mTraceFile = nullptr;
    if (options.mTraceFile.IsEmpty())
        return;
    mTraceFile = cOutputFile::Open("the network trace", options.mTraceFile.AsChar());
}

// Takes the first valid source: command line, then the settings, then the fallback. A command-line
// value of -1 means it was not given. A setting of 70000 is out of range, so the fallback is used
// with a warning; a missing setting warns as well.
uint16_t cNetworkManager::TestPort(const char* key, int commandLinePort, uint16_t fallback) const
{
    if (commandLinePort >= 0 && commandLinePort <= 65535)
        return static_cast<uint16_t>(commandLinePort);
    int port = fallback;
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (settings && settings->GetGroup(TEST_SETTINGS_GROUP).GetInt(key, &port) && port >= 0 && port <= 65535)
        return static_cast<uint16_t>(port);
    if (settings)
        VisError_cl::Get().Warning("%s.%s is not a port; %u is used", TEST_SETTINGS_GROUP, key, static_cast<unsigned>(fallback));
    return fallback;
}

void cNetworkManager::StartHost()
{
    mPlayerManager->SetHostPlayer(true);
    MyGameManager::GlobalManager().SetCoopMode(NETWORK_PLAY_MODE);
    mPlayerManager->SetLocalPlayer(0);
    // Starts as loopback, so there is an address to bind to if no settings database exists.
    VString bindAddress = DEFAULT_HOST_IP;
    if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
        (void)settings->GetGroup(TEST_SETTINGS_GROUP).GetVString("HostIP", &bindAddress);
    const uint16_t port = TestPort("HostPort", mTestOptions.mHostPort, cRakNetConnection::DEFAULT_HOST_PORT);
    if (mPlatformManager)
        mPlatformManager->GetLobbyInfo().mIsHost = true;
    // Recorded before the start, since a failure reported during StartHost puts this port into its
    // message.
    mTestHostPort = port;
    (void)mConnection->StartHost(mPlayerManager.get(), bindAddress.AsChar(), port);
}

void cNetworkManager::StartPeer()
{
    mPlayerManager->SetHostPlayer(true);
    MyGameManager::GlobalManager().SetCoopMode(NETWORK_PLAY_MODE);
    // An address set beforehand wins over the setting, so "HostIP" is read only when none was
    // given.
    if (mHostAddress.IsEmpty())
    {
        mHostAddress = DEFAULT_HOST_IP;
        if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
            (void)settings->GetGroup(TEST_SETTINGS_GROUP).GetVString("HostIP", &mHostAddress);
    }
    const uint16_t hostPort = TestPort("HostPort", mTestOptions.mHostPort, cRakNetConnection::DEFAULT_HOST_PORT);
    const uint16_t ownPort = TestPort("PeerPort", mTestOptions.mPeerPort, cRakNetConnection::DEFAULT_PEER_PORT);
    // Both ports are noted before the start for the same reason as in StartHost: FailTest names
    // them.
    mTestHostPort = hostPort;
    mTestOwnPort = ownPort;
    mPeerStarted = mConnection->StartPeer(mPlayerManager.get(), mHostAddress.AsChar(), hostPort, ownPort);
}

void cNetworkManager::UpdateConnection()
{
    // The packets are read first, so a leave request made while handling them is served in this
    // same call.
    mConnection->Receive();
    if (mLeaveRequested)
    {
        // Served here as well: a peer left without records has no flush to serve it.
        LeaveSession();
        mLeaveRequested = false;
    }
    if (!mTraceFile)
        return;
    const uint32_t now = NowMs();
    // Unsigned subtraction gives the right interval even when the millisecond counter wraps: from
    // 4294967290 to 10 it yields 16.
    if (mLastClockLineMs != 0 && now - mLastClockLineMs < CLOCK_LINE_INTERVAL_MS)
        return;
    // A stored 0 means that no line was written yet, so a clock reading of 0 is kept as 1.
    mLastClockLineMs = now == 0 ? 1 : now;
    Trace("clock ms=%u frame=%u speed=%.4f players=%u", now, mFrame, mPlayerManager->GetClockSpeed(), GetPlayerCount());
}

// Takes printf-style arguments, whose types must match the format, and adds the newline itself.
// Without an open trace file it returns at once, so callers need no test of their own.
void cNetworkManager::Trace(const char* format, ...)
{
    if (!mTraceFile)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(mTraceFile, format, args);
    va_end(args);
    fputc('\n', mTraceFile);
    // Read while the peer runs, or after it was killed: every line goes out at once.
    fflush(mTraceFile);
}

// Must run while the connection and the player manager still exist. The refused messages are
// counted over the manager's whole life, as leaving a session does not reset them, whereas the
// state and the number of players are those at the moment of the call.
void cNetworkManager::PrintExitReport(FILE* out) const
{
    fprintf(out, "Network state at exit: %d\n", mState);
    fprintf(out, "Players at exit: %u\n", GetPlayerCount());
    char traffic[1024];
    mConnection->WriteTrafficReport(traffic, sizeof(traffic));
    fputs(traffic, out);
    fprintf(out, "Dropped packets: %u\n", mPlayerManager->GetDroppedPacketCount());
    fprintf(out, "Refused messages: %u\n", mRefusedMessages);
    fprintf(out, "Refused connections: %u\n", mConnection->GetRefusedConnectionCount());
}
