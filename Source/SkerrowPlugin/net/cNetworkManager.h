#pragma once

#include "core/tGlobalInstance.h"
#include "net/cConnectionGameInterface.h"
#include "net/cNetTestOptions.h"

#include "Vision/VString.h"

#include <cstdint>
#include <cstdio>
#include <memory>

class VisBaseEntity_cl;
class cMsgBase;
class cMsgQueue;
class cMsgStream;
class cNetEntityTable;
class cNetworkPlayerInfo;
class cNetworkPlayerManager;
class cNetworkSessionSettings;
class cMenuSystem;
class cPlatformManager;
class cRakNetConnection;

// The one road of every game message, in single player as in network play. A sender
// hands a pooled message over with a target; the manager stamps and queues it, packs it
// into each target peer's packet at the end of the step, and the readers queue what
// arrives - this peer's own packets included - until its frame is due. So a change sent
// to every peer takes effect one step later on all of them together. Owns the player
// records, the network entity ids, the session settings and the platform manager; the
// game manager owns it.
class cNetworkManager : public tGlobalInstance<cNetworkManager>
{
public:
    // Network states.
    static constexpr int STATE_SCENE_LOADING = 3;
    static constexpr int STATE_LOADED_WAITING = 4;
    static constexpr int STATE_IN_GAME = 5;
    static constexpr int STATE_LEVEL_LOADING = 6;
    static constexpr int STATE_NO_SESSION = 7;

    // Send targets: peer bits 1, 2, 4, 8 (1 is the host), or one of these.
    static constexpr int32_t TARGET_HOST = 1;
    static constexpr int32_t TARGET_ALL = 15;            // every peer, this one included
    static constexpr int32_t TARGET_ENTITY_OWNER = 16;   // the peer that owns the entity's id
    static constexpr int32_t TARGET_OTHERS = 255;        // every peer but this one

    // Every pool together holds fewer messages, so no queue can overflow.
    static constexpr uint32_t QUEUE_CAPACITY = 16384;

    cNetworkManager();
    virtual ~cNetworkManager();
    cNetworkManager(const cNetworkManager&) = delete;
    cNetworkManager& operator=(const cNetworkManager&) = delete;

    // Makes the platform manager, which signs the local user in.
    void CreatePlatformManager();

    // Sending. The manager owns the message from here on, whatever becomes of it; null
    // (an exhausted pool) is ignored and counted.
    void Send(VisBaseEntity_cl* entity, cMsgBase* msg, int32_t target = TARGET_ALL);
    void SendDelayed(VisBaseEntity_cl* entity, cMsgBase* msg, int32_t target, float seconds);
    // Into the next sync packet, unreliable, in any state.
    void SendDirect(VisBaseEntity_cl* entity, cMsgBase* msg, int32_t target);
    // A system packet at once, in any state; it executes on arrival.
    void SendSystemMessage(cMsgBase* msg, int32_t target, float seconds);
    // Whole steps for a delay in seconds, rounded; never negative.
    static uint16_t SecondsToFrames(float seconds, float stepSeconds);

    // Once per step before the game state's step, and once after the engine think.
    void Update();
    void Flush();
    void UpdatePlatform();
    // Gives every queued message back to its pool.
    void ClearQueues();

    void SetState(int state);
    int GetState() const { return mState; }
    // False while the level loads on this peer or waits for the others.
    bool IsGameRunning() const;
    bool IsHost() const;
    uint32_t GetLocalPeerIndex() const;
    uint32_t GetPlayerCount() const;
    // Whether this peer handed out the id.
    bool IsLocallyOwnedId(uint32_t id) const;
    uint32_t GetFrameNumber() const { return mFrame; }
    // The frame in which a command sent now executes here: the next one, or the one after once
    // this step's commands have gone. 0 out of play, where frames do not run.
    uint32_t GetCommandDueFrame() const;
    uint32_t GetPlayStepCount() const { return mPlaySteps; }
    // Set when a lost mission result takes effect; a level load clears it.
    void SetEndFlag(bool on) { mEndFlag = on; }
    bool GetEndFlag() const { return mEndFlag; }
    void SetLevelIndex(int levelIndex);
    int GetLevelIndex() const;
    float GetFixTimeStep() const;

    // Packet readers, positioned after the packet's kind byte. A packet that does not
    // read cleanly is dropped whole. A packet that travelled from another peer is held
    // to what that peer may send, and only it gives a clock sample.
    void ReadCommandPacket(cMsgStream& packet, uint32_t receivedMs, uint32_t sentMs, bool travelled = false);
    void ReadSyncPacket(cMsgStream& packet, uint32_t receivedMs, uint32_t sentMs, bool travelled = false);
    void ReadSystemPacket(cMsgStream& packet, uint32_t receivedMs, uint32_t sentMs, bool travelled = false);
    void RunCommandQueue();
    void RunSyncQueue();

    // Level start.
    void OnLevelLoaded();
    void ScheduleStartGame();
    void StartGame();
    void HostStartGame();
    void StringTableCheckSend();
    void OnStartLevelLoading(uint32_t levelIndex);
    void OnLevelLoadingReady(uint32_t senderPeer);
    void OnUnregisterEntityID(uint32_t id);

    // Lobby exchange.
    void SendPlayerInfo();
    void OnPlayerInfo(const cNetworkPlayerInfo& info);
    void OnAllPlayerInfo(const cNetworkPlayerInfo* infos, uint32_t count);
    void OnMultiGameSettings(int32_t gameType, int32_t mapId, int32_t role, int32_t difficulty);
    void SetReady(bool ready);
    void OnPeerReady(bool ready);
    void UpdateLobbyInfo();

    // Session: hosting, searching and joining through the platform.
    void CreateSession(int role, int levelIndex, int difficulty, int gameType);
    void SearchSessions();
    void FindQuickMatch(bool quickMatch);
    void OnJoinedSession();
    void OnJoinSessionFailed();
    void OnSessionsFound();
    void OnCreateQuickMatch();
    void OnJoinQuickMatch();
    bool IsPeerStarted() const { return mPeerStarted; }
    void RequestLeaveSession() { mLeaveRequested = true; }
    void LeaveSession();
    void SetHostAddress(const char* address, int port);
    const char* GetHostAddress() const { return mHostAddress.AsChar(); }
    int GetHostPort() const { return mHostPort; }
    bool IsConnectionAccepted() const { return mConnectionAccepted; }
    void OnHostCreated();
    void OnPeerCreated();
    void OnConnectionAccepted();
    void OnConnectionFailed(cConnectionGameInterface::eFailure why);
    // A record came or went with its connection.
    void OnPlayersChanged();
    void OnPeerLeft(uint32_t peerIndex);

    // The developer network test: this peer hosts, or joins the stored host address, on
    // the "MultiTest" ports unless the command line gave others.
    void SetTestOptions(const cNetTestOptions& options);
    const cNetTestOptions& GetTestOptions() const { return mTestOptions; }
    void StartHost();
    void StartPeer();
    // The host has heard the joiner's player information since it connected.
    bool HasJoinerInfo() const { return mJoinerInfoReceived; }
    // Once a rendered frame: what arrived goes to the readers; the trace gets its clock line.
    void UpdateConnection();
    // One line into the trace file, when one was asked for.
    void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // At the run's end: why the command line's direct test failed, as one line naming its
    // option ("" when it did not). A joiner that never got into the session by then failed too.
    const char* FinishTest();
    // The state, the players and each peer's traffic, for the end of a network test.
    void PrintExitReport(FILE* out) const;
    cRakNetConnection* GetConnection() const { return mConnection.get(); }

    cPlatformManager* GetPlatformManager() const { return mPlatformManager.get(); }
    cNetworkPlayerManager* GetPlayerManager() const { return mPlayerManager.get(); }
    cNetEntityTable* GetEntityTable() const { return mEntityTable.get(); }
    cNetworkSessionSettings& GetSessionSettings() const { return *mSessionSettings; }

    uint32_t GetOutgoingCount() const;
    uint32_t GetCommandQueueCount() const;
    uint32_t GetSyncQueueCount() const;
    // Null messages handed to a send (a pool ran out): the sends that did not happen.
    uint32_t GetNullSendCount() const { return mNullSends; }
    // Received messages that could not be built (unknown type, pool exhausted) or read.
    uint32_t GetUnreadMessageCount() const { return mUnreadMessages; }
    // Received messages that their sender may not send: dropped before queuing.
    uint32_t GetRefusedMessageCount() const { return mRefusedMessages; }

private:
    enum class eReader : uint8_t
    {
        Command,
        Sync,
        System,
    };

    bool AcceptSend(cMsgBase* msg);
    static bool ReadPacketSender(cMsgStream& packet, uint32_t& sender, uint32_t& frame);
    void ReadMessages(cMsgStream& packet, eReader reader, uint32_t senderPeer, uint32_t frame, bool travelled);
    // Whether a peer may have sent this message; our own always may.
    bool MaySend(const cMsgBase& msg, uint32_t senderPeer) const;
    void UpdateClampFlag();
    uint16_t TestPort(const char* key, int commandLinePort, uint16_t fallback) const;
    void RunQueue(cMsgQueue& queue, bool runsAnyFrame);
    int32_t ResolveOwnerTarget(uint32_t id) const;
    void RunMenuStatement(void (cMenuSystem::*notice)(), const char* statement);
    void ExecuteAndRelease(cMsgBase* msg);
    void CompleteJoin();
    // The command line's direct test cannot go on: its line is kept and the run ends.
    void FailTest(cConnectionGameInterface::eFailure why);

    std::unique_ptr<cNetworkSessionSettings> mSessionSettings;
    std::unique_ptr<cNetworkPlayerManager> mPlayerManager;
    std::unique_ptr<cNetEntityTable> mEntityTable;
    std::unique_ptr<cPlatformManager> mPlatformManager;
    uint32_t mFrame = 0;      // +1 each step in state 5, 0 in every other state
    uint32_t mFlushedFrame = 0;  // the frame whose commands went out last
    uint32_t mPlaySteps = 0;  // steps in state 5 since the overlay was last hidden
    bool mEndFlag = false;
    std::unique_ptr<cMsgQueue> mOutgoing;
    std::unique_ptr<cMsgQueue> mCommandQueue;
    std::unique_ptr<cMsgQueue> mDirect;
    std::unique_ptr<cMsgQueue> mSyncQueue;
    int mState = STATE_NO_SESSION;
    bool mLeaveRequested = false;
    VString mHostAddress;
    int mHostPort = 0;
    bool mConnectionAccepted = false;
    uint32_t mNullSends = 0;
    uint32_t mUnreadMessages = 0;
    uint32_t mRefusedMessages = 0;
    std::unique_ptr<cRakNetConnection> mConnection;
    bool mPeerStarted = false;
    bool mJoinerInfoReceived = false;
    cNetTestOptions mTestOptions;
    // The ports the direct test's start used, and whether its joiner ever got in.
    uint16_t mTestHostPort = 0;
    uint16_t mTestOwnPort = 0;
    bool mTestJoined = false;
    VString mTestFailure;
    FILE* mTraceFile = nullptr;
    uint32_t mLastClockLineMs = 0;
};
