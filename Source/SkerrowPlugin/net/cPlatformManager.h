#pragma once

#include "core/cProfileListener.h"
#include "core/tGlobalInstance.h"
#include "net/cLobbyInfo.h"
#include "net/iNetworkGame.h"

#include "Vision/VString.h"

#include <cstdint>
#include <memory>

class cLeaderboardManager;
class cMsgPlatformMessage;
class cNetwork;
class cProfile;
class cPropertyList;

// The game's one entry to the platform: signs the local user in and keeps their
// profile, offers lobbies, leaderboards, statistics and achievements to the menus and
// the game, and hears the platform's reports as its iNetworkGame. The network manager
// owns it; platform answers arrive only inside Update, on the main thread.
class cPlatformManager : public iNetworkGame, public cProfileListener, public tGlobalInstance<cPlatformManager>
{
public:
    static constexpr int CONTROLLER_COUNT = 4;
    // The campaign's 28 boards, then those of the levels this game ships.
    static constexpr int LEADERBOARD_COUNT = 30;
    static constexpr int ACHIEVEMENT_COUNT = 20;
    static constexpr int COOP_BOARD_OFFSET = 14;   // the co-op overall board; its missions follow
    static constexpr int QUICK_MATCH_LEVELS = 12;
    static constexpr const char* NOT_CONNECTED = "-= NOT CONNECTED =-";
    static const char* const LEADERBOARD_NAMES[LEADERBOARD_COUNT];
    static const char* const ACHIEVEMENT_NAMES[ACHIEVEMENT_COUNT];

    cPlatformManager();
    ~cPlatformManager() override;

    // Signs in, registers boards and achievements, loads the profile.
    void Init();
    // Every step (and while paused): the platform's answers, the quick match, the end of
    // posting scores.
    void Update();
    cProfile* GetProfile() const { return mProfile.get(); }
    bool IsProfileAvailable() const { return true; }
    cNetwork* GetNetwork() const { return mNetwork.get(); }
    cLobbyInfo& GetLobbyInfo() { return mLobbyInfo; }
    cLeaderboardManager* GetLeaderboards() const { return mLeaderboards.get(); }

    void ProfileLoaded(bool failed) override;
    void ProfileSaved(bool failed) override {}

    // The controller of the signed-in user (0 to 3), and of the second local user in co-op.
    void SetActiveUserIndex(int controller);
    int GetActiveUserIndex() const { return mActiveUserIndex; }
    void SetSecondUserIndex(int controller);
    int GetSecondUserIndex() const { return mSecondUserIndex; }
    // What each controller is used for in play: 0 unused, 1 the player's, 2 one of two
    // co-op players'. Controllers outside 0 to 3 are ignored (and read 0).
    void SetControllerUsage(int controller, int usage);
    int GetControllerUsage(int controller) const;
    // Whether two players share this machine; the platform hears of every switch.
    void SetCoopMode(bool coop);
    // While set (a platform dialog is up), the title screen takes no controller input. The
    // setter stands for the platform's dialog, which lies outside the game: the PC platform
    // shows none, tests stand in for one.
    bool IsBlocked() const { return mBlocked; }
    void SetBlocked(bool blocked) { mBlocked = blocked; }
    bool CheckSinglePlayerFeature() const { return true; }
    bool CheckOnlineStatus() const;
    bool IsUserOnline() const { return CheckOnlineStatus(); }
    VUniString GetUserName() const;
    uint64_t GetLocalUserId() const;
    int GetLastLevel() const { return mLastLevel; }
    // The starting level's own boards (single player, co-op), from the level table; -1 for none.
    void SetLevelIndex(const char* level, int board, int coopBoard);

    // Sessions for the menus.
    int GetNumSessions() const;
    const cPropertyList* GetFoundSessionInfo(int index);
    void JoinToSession(int index);
    void SetQuickMatchPending(bool pending) { mQuickMatchPending = pending; }
    bool IsQuickMatchPending() const { return mQuickMatchPending; }
    void FillLobbyInfo(bool withSettings);
    // Reads a "+connect" lobby from the game's command line.
    void ParseCommandLine(const char* commandLine);
    // The port joiners reach this host's game connection on, published in its lobby.
    void SetGamePort(uint16_t port);
    // Where the quick match finds how many levels it may draw from (the level table).
    static void SetLevelCountSource(int (*source)());

    // Overlay, leaderboards, achievements, statistics.
    void ShowGamerCard(int row);
    void ShowAchievements();
    void ShowStatsOverlay();
    void UnlockAchievement(int index);
    // Counts toward achievements: 1 and 12 unlock at once, 6, 7 and 15 count in the
    // profile and unlock at 100, 5000 and 10 reports.
    void ReportAchievementEvent(int event, int ignored);
    // The profile counter an event adds to; 0 for an event that counts nothing.
    int GetAchievementCount(int event) const;
    void QueryBestScore(int board);
    void QueryLeaderboard() {}
    int GetTotalNumberOfRows() const;
    const char* GetLeaderboardQueryResult(int row, int column);
    // Posts a mission score (low 32 bits, signed) and the overall sum; false always, the
    // menus hear "WriteScoreToLeaderboardFinished()" once the uploads are done.
    bool WriteScoreToLeaderboard(int64_t score, int64_t, int64_t, int64_t);
    bool IsPostingScores() const { return mPostingScores; }
    void SetSystemMenuActive(bool active) { mSystemMenuActive = active; }

    // Platform records arriving in a platform message from `senderPeer`.
    void HandlePlatformMessage(const cMsgPlatformMessage* msg);
    // The connection to that peer is gone: the platform forgets the user it spoke for.
    void OnPeerConnectionLost(int peerIndex);
    // Whether a peer may be heard beyond platform records and its player info.
    bool IsPeerAdmitted(int peerIndex) const;
    // A joiner: the host has admitted this user to the session it joined.
    bool IsAdmittedToSession() const;

    // iNetworkGame
    void SessionSearchFinished(int error) override;
    void SessionCreated(int failed) override {}
    void JoinSessionFinished(int error) override;
    void PeersChanged() override {}
    void ReportProgress(float progress) override {}
    void ConnectToPeer(uint64_t user, int memberIndex) override {}
    void PeerLeft(uint64_t user) override {}
    void PeerAdmitted(uint64_t user, int peerIndex) override;
    void DropRefusedPeer(int peerIndex) override;
    void AdmittedToSession(const uint64_t* members, int count) override;
    void GetLocalAddressText(char* buffer, int bufferSize) override;
    void SetHostAddress(const char* address, uint16_t port) override;
    void LobbyInviteReceived() override {}
    void SendPlatformMessage(bool toHost, const uint8_t* data, int size) override;
    void SessionLost() override {}
    void ShowText(const char* text) override;
    void PlayVoice(const uint8_t* data, int size) override {}
    uint64_t GetTimeMs() override;

    // Set while the platform's overlay is up: a running game pauses.
    bool mSystemMenuActive = false;

private:
    void MoveProfileNamedAfterUser();

    std::unique_ptr<cNetwork> mNetwork;
    bool mQuickMatchPending = false;
    bool mSearchFinished = false;
    bool mPostingScores = false;
    cLobbyInfo mLobbyInfo;
    std::unique_ptr<cProfile> mProfile;
    std::unique_ptr<cLeaderboardManager> mLeaderboards;
    int mLastLevel = 0;
    char mCurrentLevel[64] = {};
    int mCurrentBoard = -1;
    int mCurrentCoopBoard = -1;
    int mActiveUserIndex = 0;
    int mSecondUserIndex = 1;
    int mControllerUsage[CONTROLLER_COUNT] = {};
    bool mBlocked = false;
};
