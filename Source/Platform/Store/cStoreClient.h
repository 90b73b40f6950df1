#pragma once

#include "Store/cStoreDatabase.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// One entry of a leaderboard as the store reports it.
struct cStoreScore
{
    uint64_t mUser = 0;
    int32_t mRank = 0;     // 1 is the best
    int64_t mScore = 0;    // as stored: a score no upload could make still shows as it is
};

// What the store reports back. Every answer arrives from RunCallbacks, never from inside
// the request that asked for it; `call` is the number the request returned.
class iStoreListener
{
public:
    virtual ~iStoreListener() = default;
    virtual void OnUserStatsReceived(uint64_t call, uint64_t user, bool ok) {}
    virtual void OnStatsStored(uint64_t call, bool ok) {}
    virtual void OnLeaderboardFound(uint64_t call, uint64_t board, bool ok) {}
    virtual void OnScoresDownloaded(uint64_t call, uint64_t board, bool ok, const cStoreScore* entries, int count) {}
    virtual void OnScoreUploaded(uint64_t call, uint64_t board, bool ok, int32_t score, bool changed) {}
    virtual void OnLobbyCreated(uint64_t call, uint64_t lobby, bool ok) {}
    virtual void OnLobbyListReceived(uint64_t call, bool ok) {}
    virtual void OnLobbyEntered(uint64_t call, uint64_t lobby, bool ok) {}
    virtual void OnLobbyMembersChanged(uint64_t lobby) {}
    virtual void OnTicketIssued(uint64_t call, bool ok, const uint8_t* ticket, int length) {}
    virtual void OnTicketChecked(uint64_t call, uint64_t user, bool approved) {}
};

// Our store client: the signed-in user, statistics, achievements and leaderboards in
// "$XDG_DATA_HOME/Valdrake/store/store.db", lobbies and admission tickets in the lobby
// directory "lobbies.db" beside it, which every process of this OS user sees. Requests
// only queue work; the disk is touched and the answers delivered in RunCallbacks. An
// unusable file leaves the client running: its answers then report failure. Main thread.
class cStoreClient
{
public:
    static constexpr uint64_t LOBBY_SILENCE_MS = 10000;    // a host this quiet has gone
    static constexpr uint64_t HEARTBEAT_MS = 1000;
    static constexpr uint64_t TICKET_LIFE_MS = 60000;
    static constexpr int TICKET_BYTES = 32;
    static constexpr int LOBBY_TYPE_FRIENDS = 1;
    static constexpr int LOBBY_TYPE_PUBLIC = 2;
    static constexpr int UPLOAD_NONE = 0;
    static constexpr int UPLOAD_KEEP_BEST = 1;
    static constexpr int UPLOAD_FORCE = 2;
    using tClockMs = uint64_t (*)();

    cStoreClient();
    ~cStoreClient();
    cStoreClient(const cStoreClient&) = delete;
    cStoreClient& operator=(const cStoreClient&) = delete;

    // Signs `userName` in: the id comes from $VALDRAKE_USER_ID, else the one the store made
    // for that name the first time it saw it, which is also kept (owner-only) in
    // "<data>/Valdrake/<name>.userid" beside the profile (a long name's file ends in a digest
    // of the whole name). A kept id the store gives to another name is never taken: the
    // name gets a new one. False when the store database cannot be used; the user then plays
    // under the kept id, or without one under an id made from the name, so every run of a
    // name has the same id.
    [[nodiscard]] bool Open(const char* userName);
    void Close();
    void SetListener(iStoreListener* listener) { mListener = listener; }
    // Tests drive time; the game reads CLOCK_MONOTONIC, which every process shares.
    void SetClock(tClockMs clock) { mClock = clock; }
    uint64_t NowMs() const { return mClock(); }

    uint64_t GetUserId() const { return mUserId; }
    const std::string& GetUserName() const { return mUserName; }
    bool IsStoreOpen() const { return mStore.IsOpen(); }
    bool IsDirectoryOpen() const { return mLobbies.IsOpen(); }
    // The last file problem, "<file>: <reason>"; empty when none.
    const std::string& GetLastError() const { return mLastError; }
    std::string GetStorePath() const { return mStore.GetPath(); }
    std::string GetDirectoryPath() const { return mLobbies.GetPath(); }
    static uint64_t MakeRandomId();
    // The shapes of the two files, for tests that read them.
    static const cStoreSchema& StoreSchema();
    static const cStoreSchema& DirectorySchema();

    // Delivers every answer due; the work of the requests queued so far runs here.
    void RunCallbacks();
    bool HasPendingWork() const { return !mJobs.empty(); }

    // Statistics and achievements of the signed-in user: read and set in memory once
    // received, kept by StoreStats.
    uint64_t RequestCurrentStats();
    uint64_t RequestUserStats(uint64_t user);
    [[nodiscard]] bool GetStat(const char* name, float& outValue) const;
    [[nodiscard]] bool SetStat(const char* name, float value);
    [[nodiscard]] bool GetAchievement(const char* name, bool& outAchieved) const;
    [[nodiscard]] bool SetAchievement(const char* name);
    uint64_t StoreStats();

    // Leaderboards (found or made by name).
    uint64_t FindLeaderboard(const char* name);
    uint64_t DownloadOwnEntry(uint64_t board);
    uint64_t UploadScore(uint64_t board, int method, int32_t score);

    // Lobbies.
    uint64_t CreateLobby(int lobbyType, int maxMembers);
    void AddNumericalFilter(const char* key, int value);
    void AddNearValueFilter(const char* key, int value);
    uint64_t RequestLobbyList();
    int GetFoundLobbyCount() const { return static_cast<int>(mFound.size()); }
    uint64_t GetFoundLobby(int index) const;
    uint64_t JoinLobby(uint64_t lobby);
    void LeaveLobby(uint64_t lobby);
    // Known data of a found, joined or own lobby; empty when unknown.
    std::string GetLobbyData(uint64_t lobby, const char* key) const;
    [[nodiscard]] bool SetLobbyData(uint64_t lobby, const char* key, const char* value);
    [[nodiscard]] bool SetLobbyGameServer(uint64_t lobby, uint16_t port, uint64_t serverId);
    [[nodiscard]] bool GetLobbyGameServer(uint64_t lobby, uint16_t& outPort, uint64_t& outServerId) const;
    uint64_t GetLobbyOwner(uint64_t lobby) const;
    int GetLobbyMemberCount(uint64_t lobby) const;
    uint64_t GetLobbyMember(uint64_t lobby, int index) const;
    std::string GetMemberName(uint64_t user) const;

    // Admission: a ticket for the game server `serverId`, and the host's check of one.
    uint64_t RequestTicket(uint64_t serverId);
    uint64_t CheckTicket(uint64_t user, uint64_t serverId, const uint8_t* ticket, int length);

private:
    struct cLobbyView
    {
        uint64_t mOwner = 0;
        int mType = 0;
        int mMaxMembers = 0;
        uint16_t mPort = 0;
        uint64_t mServerId = 0;
        std::map<std::string, std::string> mData;
        std::vector<uint64_t> mMembers;
    };
    struct cFilter
    {
        std::string mKey;
        int mValue = 0;
        bool mNear = false;
    };

    uint64_t Queue(std::function<void(uint64_t)> job);
    void ReadUserId();
    // An id kept as earlier versions kept a long name's, under the name cut to fit.
    void PassOldKeptId(const std::string& folder, bool storeVouches);
    void LoadStats();
    [[nodiscard]] bool WriteStats();
    void Heartbeat();
    void RemoveSilentLobbies();
    [[nodiscard]] bool ReadLobby(uint64_t lobby, cLobbyView& view);
    [[nodiscard]] bool FlushOwnLobby();
    void NoteError(const cStoreDatabase& db);
    void Warn(const std::string& text);

    cStoreDatabase mStore;
    cStoreDatabase mLobbies;
    iStoreListener* mListener = nullptr;
    tClockMs mClock;
    std::string mLastError;
    std::string mUserName;
    uint64_t mUserId = 0;
    uint64_t mNextCall = 1;
    std::vector<std::pair<uint64_t, std::function<void(uint64_t)>>> mJobs;

    bool mStatsLoaded = false;
    bool mStatsDirty = false;
    std::map<std::string, float> mStats;
    std::map<std::string, bool> mAchievements;

    std::vector<cFilter> mFilters;
    std::vector<uint64_t> mFound;
    std::map<uint64_t, cLobbyView> mKnownLobbies;   // found, joined and own
    std::map<uint64_t, std::string> mNames;         // user id -> name, from lobby members
    uint64_t mOwnLobby = 0;
    uint64_t mJoinedLobby = 0;
    bool mOwnLobbyDirty = false;
    uint64_t mLastBeatMs = 0;
    bool mBeatDone = false;
};
