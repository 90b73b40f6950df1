/*
 * Drives the store client for lobbies, tickets, statistics and leaderboards, and takes its answers
 * through the listener callbacks. A request returns before its answer is there, so the object
 * keeps call ids, with zero for none, alongside the state the answer is meant for. Found lobbies,
 * the join target, the member table and the admission arrays live in the one object and are shared
 * by requests, callbacks and peer handlers. The host's admission state is held per connection,
 * while a joiner holds a single flag for itself.
 */
#pragma once

#include "net/cPlatform.h"
#include "net/cSession.h"

#include "Store/cStoreClient.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class cVoiceManager;
struct cPlatformRecord;

// The platform on our store client: lobbies in the lobby directory, statistics,
// achievements and leaderboards in the store, and the host's admission of joiners by
// store tickets. The host's "game server" is its store identity for the session: a
// random server id the tickets are bound to, published in the lobby with the port the
// host listens on (loopback: the directory is this machine's).
class cPlatformSteam : public cPlatform, public iStoreListener
{
public:
    static constexpr int MAX_ACHIEVEMENTS = 42;
    static constexpr int MAX_BOARDS = 32;
    static constexpr int MAX_BOARD_ENTRIES = 16;
    static constexpr int MEMBER_TABLE_SIZE = 4;
    static constexpr int MAX_CONNECTIONS = 4;
    static constexpr int USER_NAME_CHARS = 64;
    static constexpr int REASON_REFUSED = 3;
    static constexpr int REASON_NO_LOBBY = 1;
    static constexpr int REASON_NO_SERVER = 2;
    static constexpr uint16_t DEFAULT_GAME_PORT = 60000;   // the connection layer's host port until it says otherwise
    static constexpr const char* LOOPBACK = "127.0.0.1";

    // A fresh entry has user 0, address and port with all bits set, and index -1. Code that looks
    // for an unused slot has to compare with these values, as a zeroed entry would differ in three
    // of the four fields.
    struct cMemberEntry
    {
        uint64_t mUser = 0;
        uint32_t mAddress = UINT32_MAX;
        uint16_t mPort = UINT16_MAX;
        int16_t mIndex = -1;
    };

    explicit cPlatformSteam(cNetwork* network);
    // Has to be defined where cVoiceManager is a complete type: it is only forward declared here,
    // and the unique_ptr member needs the full type to delete it. Defaulting the destructor in
    // this header would not compile for files that lack the full type.
    ~cPlatformSteam() override;

    bool Init() override;
    bool Shutdown() override;
    void RunCallbacks() override;
    // Only stores the number. The call itself publishes nothing, so a new port does not reach the
    // lobby from here.
    void SetGamePort(uint16_t port) override { mGamePort = port; }
    void SetAuthPort(uint16_t port) override { mAuthPort = port; }

    void ShowLeaderboardsOverlay() override;
    void ShowInviteOverlay() override;
    void ShowAchievementsOverlay() override;
    void ShowUserOverlay(uint64_t user) override;

    bool SearchLobbies(const cPropertyList& settings, int filterByLevel, float skill) override;
    // Valid indices run from 0 to this count minus one, and hold until the list changes.
    int GetNumFoundLobbies() const override { return static_cast<int>(mFound.size()); }
    void GetFoundLobbyData(int index, cPropertyList& list) override;
    void JoinFoundLobby(int index) override;
    void JoinLobbyById() override;
    void ParseCommandLine(const char* text) override;
    // The lobby the text's first "+connect" invites to ("+connect" or "+connect_lobby", then
    // blanks and a decimal id), 0 when it names none; outEnd: just past the id.
    static uint64_t ReadLobbyInvitation(const char* text, const char** outMatch = nullptr,
                                        const char** outEnd = nullptr);
    // Empties the results only; the join target, join kind and join index keep their values. An
    // index taken from the old list refers to nothing afterwards.
    void ClearFoundLobbies() override { mFound.clear(); }
    void AttachJoinedLobby(cSession& session) override;
    void UpdatePeers() override;
    bool CreateLobby(cSession& session) override;
    void LeaveLobby(cSession& session) override;

    void RegisterAchievement(const char* name) override;
    bool UnlockAchievement(int index) override;
    bool RegisterLeaderboard(const char* name) override;
    bool UploadScore(int board, int64_t score, int method) override;
    bool AddToStat(const char* name, float delta) override;
    bool GetStat(const char* name, float& outValue) const override { return mStore.GetStat(name, outValue); }
    bool IsLeaderboardBusy() const override;
    int64_t GetBestScore(int board) const override;

    VUniString GetUserDisplayName() const override;
    // The reference to an array fixes the size at compile time: a plain pointer or a buffer of
    // another length does not compile, so no length has to be passed.
    void GetUserIdText(char (&buffer)[512]) override;
    uint64_t GetLocalUserId() const override { return mStore.GetUserId(); }
    VString GetUserName(uint64_t user) const override;

    void HandlePlatformMessage(const uint8_t* data, int size, int senderPeer) override;
    int VoiceReceived(uint64_t sender, const uint8_t* data, int size) override;
    void StopVoiceRecording() override;
    void AddTalker(uint64_t user) override;
    void RemoveTalker(uint64_t user) override;
    bool IsLocalUserTalking() override;
    bool IsUserTalking(uint64_t user) override;
    void SendJoinRequest() override;
    void PeerDisconnected(uint64_t user) override;
    // Answers for one connection on the host's side; IsAdmittedToSession answers for this machine
    // as a joiner.
    bool IsPeerAdmitted(int peerIndex) const override;

    void AddOwnMemberEntry();
    void ResetMemberTable();
    void RemoveMemberEntry(uint64_t user);
    // Does no range check: the index must be 0 to MEMBER_TABLE_SIZE - 1, that is 0 to 3. The
    // reference points into the live table, so later changes to the slot show through it.
    const cMemberEntry& GetMemberEntry(int index) const { return mMembers[index]; }
    uint64_t GetConnectionUser(int peerIndex) const override;
    bool IsAdmittedToSession() const override { return mAdmittedHere; }
    uint64_t GetServerId() const { return mServerId; }
    uint64_t GetJoinTarget() const { return mJoinTarget; }
    cStoreClient& GetStore() { return mStore; }
    const std::vector<std::string>& GetOverlayLog() const { return mOverlayLog; }

    // iStoreListener
    void OnUserStatsReceived(uint64_t call, uint64_t user, bool ok) override;
    void OnStatsStored(uint64_t call, bool ok) override;
    void OnLeaderboardFound(uint64_t call, uint64_t board, bool ok) override;
    void OnScoresDownloaded(uint64_t call, uint64_t board, bool ok, const cStoreScore* entries, int count) override;
    void OnScoreUploaded(uint64_t call, uint64_t board, bool ok, int32_t score, bool changed) override;
    void OnLobbyCreated(uint64_t call, uint64_t lobby, bool ok) override;
    void OnLobbyListReceived(uint64_t call, bool ok) override;
    void OnLobbyEntered(uint64_t call, uint64_t lobby, bool ok) override;
    void OnLobbyMembersChanged(uint64_t lobby) override;
    void OnTicketIssued(uint64_t call, bool ok, const uint8_t* ticket, int length) override;
    void OnTicketChecked(uint64_t call, uint64_t user, bool approved) override;

private:
    // Each board carries its own call ids, so requests on different boards can be pending at the
    // same time.
    struct cBoard
    {
        uint64_t mHandle = 0;
        int64_t mBest = 0; // as the store holds it, which may be past what an upload sends
        uint64_t mFindCall = 0;
        uint64_t mDownloadCall = 0;
        uint64_t mUploadCall = 0;
        int mUploadMethod = 0;
        int mEntryCount = 0;
        // Fixed room for 16 entries, so mEntryCount must stay within MAX_BOARD_ENTRIES whatever
        // count a download reports.
        cStoreScore mEntries[MAX_BOARD_ENTRIES];
        // Busy while at least one id is nonzero: with find 0, download 7 and upload 0 it is true,
        // and it turns false only once the 7 is reset too. An id left set after its answer would
        // keep the board busy.
        bool IsBusy() const { return mFindCall || mDownloadCall || mUploadCall; }
    };
    // Keeps the connection next to the user because OnTicketChecked hands back a call and a user
    // but no peer index. The peer starts at -1, since 0 is a usable array index.
    struct cPendingCheck
    {
        int mPeer = -1;
        uint64_t mUser = 0;
    };
    enum class eJoin
    {
        None,
        ByIndex,
        ById,
    };

    void Send(bool toHost, const cPlatformRecord& record);
    void Admit(uint64_t user, int peer);
    void Refuse(uint64_t user, int peer);
    void PublishGameServer(cSession& session);
    void ForgetJoin();
    void StoreMember(uint64_t user, uint32_t address, uint16_t port);
    bool IsMemberStored(uint64_t user) const;
    int FindPeerOfUser(uint64_t user) const;
    void LogOverlay(const std::string& page);
    cSession* OwnSession() const;

    cStoreClient mStore;
    // Two flags, since one could not tell an Init that has not run from one that ran and failed.
    bool mInitRan = false;
    bool mInitResult = false;
    std::unique_ptr<cVoiceManager> mVoice;

    std::vector<cLobbyDescription> mFound;
    cLobbyDescription mById;
    uint64_t mJoinTarget = 0;
    eJoin mJoinKind = eJoin::None;
    int mJoinIndex = -1;
    uint64_t mSearchCall = 0;
    uint64_t mEnterCall = 0;
    uint64_t mCreateCall = 0;

    std::vector<std::string> mAchievements;
    // Adding a board can move the others in memory, so a reference or pointer to a cBoard must not
    // be kept across a registration.
    std::vector<cBoard> mBoards;

    uint64_t mServerId = 0;
    bool mServerLoggedOn = false;
    uint16_t mGamePort = DEFAULT_GAME_PORT;
    uint16_t mAuthPort = 30000;
    cMemberEntry mMembers[MEMBER_TABLE_SIZE];

    // The host's view of its connections: the user each one speaks for, once admitted.
    uint64_t mConnectionUsers[MAX_CONNECTIONS] = {};
    // Runs parallel to mConnectionUsers: the same index means the same connection in both, so the
    // two have to be changed together. Valid indices are 0 to 3.
    bool mAdmitted[MAX_CONNECTIONS] = {};
    std::map<uint64_t, cPendingCheck> mPendingChecks;
    // The joiner's side.
    uint64_t mTicketCall = 0;
    bool mAdmittedHere = false;

    std::vector<std::string> mOverlayLog;
};
