/*
 * Joins the game and its menus to the platform layer: it owns the network object, the player's
 * profile and the leaderboard helper, and passes requests down through them. Init builds these in
 * order; calls that come before it, or that find no platform, do nothing or return a default.
 * Update pumps the network and then acts on the flags left by a finished quick-match search or a
 * score upload. Session events go on to the network manager; for some of them, when there is none,
 * the menus are told directly or a log line is written.
 */
#include "net/cPlatformManager.h"

#include "MyGameManager.h"
#include "core/cProfile.h"
#include "msggen/msGenPlatformMessage.h"
#include "net/cLeaderboardManager.h"
#include "net/cNetwork.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "net/cNetworkPlayerInfo.h"
#include "net/cNetworkSessionSettings.h"
#include "net/cPeerInfo.h"
#include "net/cPlatform.h"
#include "net/cPropertyList.h"
#include "net/cRakNetConnection.h"
#include "net/cSession.h"
#include "ui/cGuiOverlay.h"
#include "ui/cMenuSystem.h"

#include "System/cMonotonicClock.h"
#include "System/cPlatformUser.h"
#include "System/cSystemFolders.h"
#include "Vision/VisError_cl.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// The position is the board number used by UploadScore and GetBestScore. The two "Outpost" boards
// stand at the end, outside the blocks of their sets, so a set cannot be found by an index range;
// OverallBoardOf goes by the start of the name instead, and a renamed board must keep that start.
const char* const cPlatformManager::LEADERBOARD_NAMES[LEADERBOARD_COUNT] = {
    "Overall Campaign - Single Player",
    "Single Mission 02 - \"Chemical Brothers\"",
    "Single Mission 09 - \"Needle In A Haystack\"",
    "Single Mission 12 - \"David And Goliath\"",
    "Single Mission 10 - \"A Train To Catch\"",
    "Single Mission 01 - \"Takeoff (Tutorial)\"",
    "Single Mission 06 - \"Leave No Man Behind\"",
    "Single Mission 05 - \"Restrain 'Em From The Uranium\"",
    "Single Mission 13 - \"Stomp The Snake\"",
    "Single Mission 03 - \"Operation Black Gold\"",
    "Single Mission 08 - \"Vacation's Over\"",
    "Single Mission 04 - \"Blow By Blow\"",
    "Single Mission 11 - \"Takedown\"",
    "Single Mission 07 - \"Serpent Siege\"",
    "Overall Campaign - Local Co-op",
    "Co-op Mission 02 - \"Chemical Brothers\"",
    "Co-op Mission 09 - \"Needle In A Haystack\"",
    "Co-op Mission 12 - \"David And Goliath\"",
    "Co-op Mission 10 - \"A Train To Catch\"",
    "Co-op Mission 01 - \"Takeoff (Tutorial)\"",
    "Co-op Mission 06 - \"Leave No Man Behind\"",
    "Co-op Mission 05 - \"Restrain 'Em From The Uranium\"",
    "Co-op Mission 13 - \"Stomp The Snake\"",
    "Co-op Mission 03 - \"Operation Black Gold\"",
    "Co-op Mission 08 - \"Vacation's Over\"",
    "Co-op Mission 04 - \"Blow By Blow\"",
    "Co-op Mission 11 - \"Takedown\"",
    "Co-op Mission 07 - \"Serpent Siege\"",
    "Single Mission - \"Outpost\"",
    "Co-op Mission - \"Outpost\"",
};

// The position is the index that UnlockAchievement hands to the platform and that
// ACHIEVEMENT_EVENTS refers to, so moving a name means changing that table too.
const char* const cPlatformManager::ACHIEVEMENT_NAMES[ACHIEVEMENT_COUNT] = {
    "ACHIEVEMENT_START",  "ACHIEVEMENT_BULLET",  "ACHIEVEMENT_SCORE",    "ACHIEVEMENT_DEAD",
    "ACHIEVEMENT_PAPA",   "ACHIEVEMENT_SKY",     "ACHIEVEMENT_BUILDER",  "ACHIEVEMENT_TEAM",
    "ACHIEVEMENT_TWINS",  "ACHIEVEMENT_ROCKET",  "ACHIEVEMENT_GUN",      "ACHIEVEMENT_OWNGOAL",
    "ACHIEVEMENT_TREASURE", "ACHIEVEMENT_SPEEDRUN", "ACHIEVEMENT_KAMIKAZE", "ACHIEVEMENT_POKEEYE",
    "ACHIEVEMENT_ARK",    "ACHIEVEMENT_CHOPPA",  "ACHIEVEMENT_MASTER",   "ACHIEVEMENT_HERO",
};

namespace
{
constexpr int COOP_PLAY_MODE = 1;
constexpr int RM_RANKED = 1;
constexpr int ROLE_DRIVER = 1;
constexpr int DIFF_CASUAL = 1;
constexpr int KEEP_BEST = 1;
constexpr int SINGLE_OVERALL_BOARD = 0;

// What each achievement event does: unlock at once (threshold 0) or count in the profile
// and unlock from the threshold on, asking again on every later report.
struct cAchievementEvent
{
    int mEvent;
    int mAchievement;
    // When false, mCounter and mThreshold are not read, and the table fills them with Count and 0.
    bool mCounts;
    cProfile::Field mCounter;
    int mThreshold;
};
// An event without a row here is ignored when reported and counts as 0 when asked for.
constexpr cAchievementEvent ACHIEVEMENT_EVENTS[] = {
    {1, 1, false, cProfile::Field::Count, 0},
    {6, 6, true, cProfile::Field::HeliKillCount, 100},
    {7, 7, true, cProfile::Field::BuildingKillCount, 5000},
    {12, 12, false, cProfile::Field::Count, 0},
    {15, 15, true, cProfile::Field::SmashCount, 10},
};

const cAchievementEvent* FindEvent(int event)
{
    for (const cAchievementEvent& entry : ACHIEVEMENT_EVENTS)
        if (entry.mEvent == event)
            return &entry;
    return nullptr;
}

// Names the profile file the way it was named before the store kept user ids.
class cNameQuery : public iUserNameQuery
{
public:
    // Only the pointer is kept, so the name must outlive the query.
    explicit cNameQuery(const char* name) : mName(name) {}
    void QueryUserName(char (&name)[NAME_BUFFER_SIZE]) const override
    {
        // A name longer than the buffer is cut, and the result is terminated either way.
        std::snprintf(name, NAME_BUFFER_SIZE, "%s", mName);
    }

private:
    const char* mName;
};

// While this is null, a quick match picks its level from QUICK_MATCH_LEVELS.
int (*gLevelCountSource)() = nullptr;

// The overall board a mission board's best score counts toward; -1 for an overall board and
// for an index outside the table.
int OverallBoardOf(int board)
{
    if (board < 0 || board >= cPlatformManager::LEADERBOARD_COUNT)
        return -1;
    const char* name = cPlatformManager::LEADERBOARD_NAMES[board];
    // 14 and 13 are the lengths of the two prefixes without what follows, so both "Single Mission
    // 02" and the unnumbered "Single Mission - " match. "Overall Campaign" matches neither and
    // ends at -1, which keeps an overall board out of its own sum.
    if (std::strncmp(name, "Single Mission", 14) == 0)
        return SINGLE_OVERALL_BOARD;
    if (std::strncmp(name, "Co-op Mission", 13) == 0)
        return cPlatformManager::COOP_BOARD_OFFSET;
    return -1;
}
}

void cPlatformManager::SetLevelCountSource(int (*source)()) { gLevelCountSource = source; }

cPlatformManager::cPlatformManager()
{
    mLobbyInfo.SetMe("");
    mLobbyInfo.SetOther("");
    // The handler is one static hook for the message type and captures nothing: it looks the
    // manager up at each message, and a message that finds none is dropped.
    cMsgPlatformMessage::sHandler = [](cMsgPlatformMessage& msg, VisBaseEntity_cl*) {
        if (cPlatformManager* platform = cPlatformManager::Instance())
            platform->HandlePlatformMessage(&msg);
    };
}

cPlatformManager::~cPlatformManager()
{
    // Unhooked first, so no platform message can reach a manager that is being taken apart.
    cMsgPlatformMessage::sHandler = nullptr;
    // The profile and the leaderboards were given the network's raw pointer, so both go before it
    // does.
    mProfile.reset();
    mLeaderboards.reset();
    if (mNetwork)
        mNetwork->Shutdown();
    mNetwork.reset();
}

namespace
{
// Without menus the notice is only logged.
void NotifyMenus(void (cMenuSystem::*notice)(), const char* statement)
{
    if (cMenuSystem* menus = cMenuSystem::MainMenu())
        (menus->*notice)();
    else
        VisError_cl::Get().SystemMessage("menu script: %s", statement);
}
}

namespace
{
// Whether a name, made a file name, names the profile of a user id ("%lld") or the one a run
// without a signed-in player keeps ("unknown"): such a file may be another player's.
bool SpellsAnIdsProfile(const char* name)
{
    if (std::strcmp(name, "unknown") == 0)
        return true;
    long long id = 0;
    const char* end = name + std::strlen(name);
    const auto [stop, error] = std::from_chars(name, end, id);
    // The whole name must be the number: "12ab" stops early, and a number too large for 64 bits
    // gives an error, so neither is an id.
    if (error != std::errc() || stop != end)
        return false;
    // Printing the number back catches other spellings of it: "007" reads as 7, prints as "7" and
    // so names no id's file, while "7" does.
    char text[32];
    std::snprintf(text, sizeof(text), "%lld", id);
    return std::strcmp(text, name) == 0;
}

// Always on stderr, as the store's own lines are: a profile left where it is must not go unseen.
void SayProfileNotTakenOver(const std::string& oldPath, const char* reason, const char* newPath)
{
    std::fprintf(stderr, "ValdrakeGame: the profile %s is not taken over: %s; move it to %s if it is yours\n",
                 VPrintableText(oldPath).c_str(), reason, VPrintableText(newPath).c_str());
}
}

// Every check returns with the files untouched; only the rename at the end moves anything. It
// needs mNetwork, and must run before the profile is loaded, so that the load finds the file under
// its new name.
void cPlatformManager::MoveProfileNamedAfterUser()
{
    // Profiles were named after the user's name before the store kept ids: the first
    // start under an id takes that file over, once, where it is certainly this user's.
    VString name;
    if (!cPlatformUser::GetName(name))
        return;
    char oldPath[cProfile::PATH_BUFFER_SIZE];
    char newPath[cProfile::PATH_BUFFER_SIZE];
    // Preset, so a query that writes nothing counts as a run without an id.
    char idText[iUserNameQuery::NAME_BUFFER_SIZE] = "unknown";
    {
        // Both profiles exist only to work out the two paths, and are gone again before any file
        // is moved.
        cNameQuery byName(name.AsChar());
        cProfile old(&byName, nullptr);
        cProfile current(mNetwork.get(), nullptr);
        if (!old.GetFilePath(oldPath) || !current.GetFilePath(newPath))
            return;
        mNetwork->QueryUserName(idText);
    }
    // Without an id the profile is the one every such run shares: nobody's own to move into.
    if (std::strcmp(idText, "unknown") == 0)
        return;
    std::error_code error;
    // A long name's profile was named after the name cut to fit, which every name agreeing up
    // to the cut shared: nothing in the file tells whose it is, so it is never taken over.
    const std::string cut = cSystemFolders::MakeOldFileName(name.AsChar(), ".profile");
    // A name that had to be cut ends here in any case. The notice is given only when the cut file
    // exists and the new one does not, since otherwise there is nothing left to take over.
    if (!cut.empty())
    {
        const std::string cutPath = (std::filesystem::path(oldPath).parent_path() / cut).string();
        if (std::filesystem::exists(cutPath, error) && !std::filesystem::exists(newPath, error))
            SayProfileNotTakenOver(cutPath, "it is named after a name cut to fit, which another player's may share",
                                   newPath);
        return;
    }
    // symlink_status looks at the link itself and not at its target, so even a link that leads
    // nowhere counts as existing here and reaches the link check below. An existing new profile
    // ends the move, because rename may replace its target without asking.
    const std::filesystem::file_status oldFile = std::filesystem::symlink_status(oldPath, error);
    if (std::strcmp(oldPath, newPath) == 0 || !std::filesystem::exists(oldFile) ||
        std::filesystem::exists(newPath, error))
        return;
    // A name that spells a user id names that user's profile, not an old one of this name's.
    if (SpellsAnIdsProfile(name.AsChar()))
    {
        SayProfileNotTakenOver(oldPath, "its name is also a user id's, whose profile it may be", newPath);
        return;
    }
    // Renaming would move the link and not the file, and this user's profile would from then on be
    // whatever the link leads to.
    if (std::filesystem::is_symlink(oldFile))
    {
        SayProfileNotTakenOver(oldPath, "it is a link, which may lead to another player's profile", newPath);
        return;
    }
    // A directory or other special file of that name is no profile and stays without a notice.
    if (!std::filesystem::is_regular_file(oldFile))
        return;
    // The overload with an error code does not throw: a move that fails, for example between two
    // file systems, ends in a warning, the old file stays and the start goes on.
    std::filesystem::rename(oldPath, newPath, error);
    if (error)
        VisError_cl::Get().Warning("Player profile: cannot move %s to %s: %s", VPrintableText(oldPath).c_str(),
                                   VPrintableText(newPath).c_str(),
                                   error.message().c_str());
}

void cPlatformManager::Init()
{
    // The network marks that this has run. A second pass would replace it while the profile and
    // the leaderboards still hold the pointer to the first one.
    if (mNetwork)
        return;
    mNetwork = std::make_unique<cNetwork>(this);
    // A store that does not start is only warned about: the game goes on, which is why the
    // platform is tested for null again below.
    if (!mNetwork->InitPlatform())
        VisError_cl::Get().Warning("Platform: the store could not be started");
    (void)mNetwork->ConfigureUsers(1, 4, false, 1);
    mNetwork->AddPropertyName("gameName", -1);
    mNetwork->AddPropertyName("gameMode", -1);
    mNetwork->AddPropertyName("gameType", -1);
    mNetwork->AddPropertyName("mapID", -1);
    mNetwork->AddPropertyName("role", 0);
    mNetwork->AddPropertyName("difficulty", 0);
    MoveProfileNamedAfterUser();
    // ProfileLoaded finds the profile through mProfile, so the member has to be set before Load is
    // called further down.
    mProfile = std::make_unique<cProfile>(mNetwork.get(), this);
    mLeaderboards = std::make_unique<cLeaderboardManager>(mNetwork.get());
    mProfile->SetName("unknown_user");
    if (cPlatform* platform = mNetwork->GetPlatform())
    {
        // Registered in table order, since later calls name a board or an achievement by its table
        // index alone.
        for (const char* board : LEADERBOARD_NAMES)
            (void)platform->RegisterLeaderboard(board);
        for (const char* achievement : ACHIEVEMENT_NAMES)
            platform->RegisterAchievement(achievement);
    }
    mProfile->SetNameW(GetUserName());
    // A missing or unreadable profile is answered by Check with the defaults.
    (void)mProfile->Load();
    // Continue is kept one higher than the level index: 1 gives level 0, and 0 gives -1. It can be
    // read only after Load.
    mLastLevel = mProfile->Get(cProfile::Field::Continue) - 1;
}

void cPlatformManager::ProfileLoaded(bool failed)
{
    // Check takes the opposite sense: true for a profile that was read.
    if (mProfile)
        mProfile->Check(!failed);
}

void cPlatformManager::Update()
{
    if (!mNetwork)
        return;
    mNetwork->Update();
    // SessionSearchFinished sets mSearchFinished, and only while a quick match is pending; the
    // work itself waits until here, after the network's own update has returned.
    if (mQuickMatchPending && mSearchFinished)
    {
        // Both flags are cleared before acting, so one finished search leads to one session
        // created or joined.
        mQuickMatchPending = false;
        mSearchFinished = false;
        const int found = mNetwork->GetNumFoundLobbies();
        cNetworkManager* network = cNetworkManager::Instance();
        if (network)
            network->Trace("platform quick match lobbies=%d", found);
        if (found == 0)
        {
            if (network)
                network->OnCreateQuickMatch();
            // At least 1, since the level is drawn with a modulo and a source that reports 0
            // levels would divide by zero.
            const int levels = std::max(1, gLevelCountSource ? gLevelCountSource() : QUICK_MATCH_LEVELS);
            // 1 plus 0 or 1 gives ROLE_DRIVER or ROLE_GUNNER of the session settings; the
            // difficulty below is drawn the same way from 1 to 3, and the level from 0 to levels -
            // 1.
            const int role = ROLE_DRIVER + std::rand() % 2;
            const int level = std::rand() % levels;
            const int difficulty = DIFF_CASUAL + std::rand() % 3;
            if (network)
                network->CreateSession(role, level, difficulty, RM_RANKED);
        }
        else
        {
            if (network)
                network->OnJoinQuickMatch();
            // The number found is not 0 in this branch, so the modulo is defined and gives an
            // index into the found lobbies.
            JoinToSession(std::rand() % found);
        }
    }
    // Posting ends when every upload has its answer.
    cPlatform* platform = mNetwork->GetPlatform();
    // A missing platform ends the posting as well, or the menus would wait for a notice that no
    // upload could bring.
    if (mPostingScores && (!platform || !platform->IsLeaderboardBusy()))
    {
        mPostingScores = false;
        NotifyMenus(&cMenuSystem::WriteScoreToLeaderboardFinished, "WriteScoreToLeaderboardFinished()");
    }
}

namespace
{
bool IsController(int controller) { return controller >= 0 && controller < cPlatformManager::CONTROLLER_COUNT; }
}

void cPlatformManager::SetActiveUserIndex(int controller)
{
    // A number outside the controllers leaves the former choice in place.
    if (IsController(controller))
        mActiveUserIndex = controller;
}

void cPlatformManager::SetSecondUserIndex(int controller)
{
    if (IsController(controller))
        mSecondUserIndex = controller;
}

void cPlatformManager::SetControllerUsage(int controller, int usage)
{
    if (IsController(controller))
        mControllerUsage[controller] = usage;
    if (cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr)
        platform->SetControllerUsage(controller, usage);
}

int cPlatformManager::GetControllerUsage(int controller) const
{
    // 0 is also the answer for a number outside the table.
    return IsController(controller) ? mControllerUsage[controller] : 0;
}

void cPlatformManager::SetCoopMode(bool coop)
{
    if (cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr)
        platform->SetCoopActive(coop);
}

// Being online means here that the network has a user manager, so the answer is false before Init.
bool cPlatformManager::CheckOnlineStatus() const { return mNetwork && mNetwork->GetUserManager(); }

VUniString cPlatformManager::GetUserName() const
{
    const cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr;
    return platform ? platform->GetUserDisplayName() : VUniString(VString("Unknown PC user"));
}

uint64_t cPlatformManager::GetLocalUserId() const
{
    const cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr;
    return platform ? platform->GetLocalUserId() : 0;
}

int cPlatformManager::GetNumSessions() const { return mNetwork ? mNetwork->GetNumFoundLobbies() : 0; }

const cPropertyList* cPlatformManager::GetFoundSessionInfo(int index)
{
    return mNetwork ? mNetwork->GetFoundLobbyInfo(index) : nullptr;
}

void cPlatformManager::JoinToSession(int index)
{
    if (mNetwork)
        mNetwork->JoinFoundLobby(index);
}

// Writes the values of a peer that is not the host first and then, with settings, the host's over
// them. That way nothing of an earlier lobby survives, whichever case comes next.
void cPlatformManager::FillLobbyInfo(bool withSettings)
{
    const VString name = GetUserName().ToUtf8();
    // A player without a name is shown as "0", so the entry is not empty.
    mLobbyInfo.SetMe(name.IsEmpty() ? "0" : name.AsChar());
    mLobbyInfo.SetOther(NOT_CONNECTED);
    mLobbyInfo.mIsHost = false;
    mLobbyInfo.mGameType = 0;
    mLobbyInfo.mGameMode = 0;
    mLobbyInfo.mMapIndex = 0;
    mLobbyInfo.mRole = 0;
    mLobbyInfo.mDifficulty = 0;
    mLobbyInfo.mIsReady = false;
    mLobbyInfo.mIsOtherReady = false;
    cNetworkManager* network = cNetworkManager::Instance();
    // The settings live in the network manager, so without one the entry keeps the plain values
    // and mIsHost stays false. The game mode is not among the settings and stays 0 in both cases.
    if (withSettings && network)
    {
        const cNetworkSessionSettings& settings = network->GetSessionSettings();
        mLobbyInfo.mIsHost = true;
        mLobbyInfo.mGameType = settings.mGameType;
        mLobbyInfo.mMapIndex = settings.mLevelIndex;
        mLobbyInfo.mRole = settings.mRole;
        mLobbyInfo.mDifficulty = settings.mDifficulty;
    }
    // The network manager passes the news on when there is one; otherwise the menus are told
    // directly.
    if (network)
        network->UpdateLobbyInfo();
    else
        NotifyMenus(&cMenuSystem::UpdateLobbyInfo, "UpdateLobbyInfo()");
}

void cPlatformManager::ParseCommandLine(const char* commandLine)
{
    if (cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr)
        platform->ParseCommandLine(commandLine);
}

void cPlatformManager::SetGamePort(uint16_t port)
{
    if (cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr)
        platform->SetGamePort(port);
}

void cPlatformManager::ShowGamerCard(int row)
{
    uint64_t user = 0;
    cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr;
    // The card opens only when the row yields a user; user is filled by RowUserId and is not used
    // if that fails.
    if (platform && mLeaderboards && mLeaderboards->RowUserId(row, user))
        platform->ShowUserCard(user);
}

void cPlatformManager::ShowAchievements()
{
    if (cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr)
        platform->ShowAchievementsOverlay();
}

void cPlatformManager::ShowStatsOverlay()
{
    if (cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr)
        platform->ShowLeaderboardsOverlay();
}

void cPlatformManager::UnlockAchievement(int index)
{
    if (cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr)
        (void)platform->UnlockAchievement(index);
}

// The second argument has no effect: each call counts as one report, whatever it carries.
void cPlatformManager::ReportAchievementEvent(int event, int)
{
    const cAchievementEvent* entry = FindEvent(event);
    if (!entry)
        return;
    if (entry->mCounts)
    {
        // Without a profile a counting event is lost, while the events that unlock at once still
        // go through.
        if (!mProfile)
            return;
        // The profile's counters are unsigned 16-bit, as the menus read and add to them: they stop at
        // the top instead of wrapping, and one past 32767 is not read as negative.
        const int counted = std::min<int>(static_cast<uint16_t>(mProfile->Get(entry->mCounter)) + 1, UINT16_MAX);
        (void)mProfile->Set(entry->mCounter, static_cast<int16_t>(static_cast<uint16_t>(counted)));
        // With a threshold of 100 the 99th report stores 99 and stops here; the 100th and each
        // later one go on to the unlock, so a request that failed earlier is made again.
        if (counted < entry->mThreshold)
            return;
    }
    UnlockAchievement(entry->mAchievement);
}

int cPlatformManager::GetAchievementCount(int event) const
{
    const cAchievementEvent* entry = FindEvent(event);
    // An unknown event, one that does not count and a missing profile all give 0. The cast undoes
    // the signed storage: a stored -32768 is a count of 32768.
    return entry && entry->mCounts && mProfile ? static_cast<uint16_t>(mProfile->Get(entry->mCounter)) : 0;
}

void cPlatformManager::QueryBestScore(int board)
{
    if (mLeaderboards)
        mLeaderboards->QueryBestScore(board);
}

int cPlatformManager::GetTotalNumberOfRows() const { return mLeaderboards ? mLeaderboards->GetTotalNumberOfRows() : 0; }

const char* cPlatformManager::GetLeaderboardQueryResult(int row, int column)
{
    return mLeaderboards ? mLeaderboards->GetLeaderboardQueryResult(row, column) : "-";
}

void cPlatformManager::SetLevelIndex(const char* level, int board, int coopBoard)
{
    // Used only in the warning about a missing board, so a long name may be cut. The two board
    // numbers are taken unchecked here and tested when a score is written.
    std::snprintf(mCurrentLevel, sizeof(mCurrentLevel), "%s", level ? level : "");
    mCurrentBoard = board;
    mCurrentCoopBoard = coopBoard;
}

// The result is false on every path and tells nothing about the score; the end of the posting is
// told by the menu notice that Update sends.
bool cPlatformManager::WriteScoreToLeaderboard(int64_t score, int64_t, int64_t, int64_t)
{
    cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr;
    if (!platform)
        return false;
    const bool coop = MyGameManager::GlobalManager().GetPlayerMode() == COOP_PLAY_MODE;
    const int overall = coop ? COOP_BOARD_OFFSET : SINGLE_OVERALL_BOARD;
    const int board = coop ? mCurrentCoopBoard : mCurrentBoard;
    // The board has to belong to the set of the current mode. A co-op board in a single-player
    // game is refused, and so are an overall board and a number outside the table, for both of
    // which OverallBoardOf gives -1.
    if (OverallBoardOf(board) != overall)
    {
        VisError_cl::Get().Warning("Level '%s' has no %s leaderboard %d among the %d: its score is not kept",
                                   VPrintableText(mCurrentLevel).c_str(), coop ? "co-op" : "single-player", board,
                                   LEADERBOARD_COUNT);
        return false;
    }
    // Set before the uploads are asked for; the next Update that finds the platform no longer busy
    // clears it and tells the menus.
    mPostingScores = true;
    // Boards keep 32-bit scores: a larger one is held at the end, never cut to its low bits.
    const int32_t missionScore = static_cast<int32_t>(std::clamp<int64_t>(score, INT32_MIN, INT32_MAX));
    (void)platform->UploadScore(board, missionScore, KEEP_BEST);
    (void)platform->AddToStat("Skill", 1.0f);
    // The best known of every mission board of the set; this mission's counts before its
    // upload has been answered, so the first win already shows in the sum.
    // Stored bests may be anything: the sum stops at the ends of 64 bits instead of overflowing.
    int64_t sum = 0;
    // Example: with a stored 500 on this board, 300 on another and a new score of 700, the sum is
    // 700 + 300 = 1000. A new score of 400 would leave this board at 500 and the sum at 800.
    for (int other = 0; other < LEADERBOARD_COUNT; ++other)
        if (OverallBoardOf(other) == overall)
        {
            const int64_t best = other == board ? std::max<int64_t>(platform->GetBestScore(other), missionScore)
                                                : platform->GetBestScore(other);
            // An addition overflows only when both numbers have the same sign, so the sign of best
            // tells which end was passed. The wrapped value left in sum is replaced.
            if (__builtin_add_overflow(sum, best, &sum))
                sum = best < 0 ? INT64_MIN : INT64_MAX;
        }
    (void)platform->UploadScore(overall, sum, KEEP_BEST);
    return false;
}

void cPlatformManager::HandlePlatformMessage(const cMsgPlatformMessage* msg)
{
    cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr;
    if (!platform || !msg)
        return;
    platform->HandlePlatformMessage(msg->mBuffer.data(), static_cast<int>(msg->mBuffer.size()),
                                    static_cast<int>(msg->mSenderPeer));
}

void cPlatformManager::OnPeerConnectionLost(int peerIndex)
{
    cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr;
    cSession* session = mNetwork ? mNetwork->GetSession() : nullptr;
    if (!platform || !session)
        return;
    // The host's connection gone is the lobby owner gone; a joiner's is the user it spoke for.
    uint64_t user = 0;
    if (session->IsOwnedByLocalUser())
        user = platform->GetConnectionUser(peerIndex);
    else if (peerIndex == 0)
        user = session->mDescription.mOwner;
    // 0 means there is nobody to report: a connection that never asked to join or, for a joiner, a
    // lost peer other than the host.
    if (user != 0)
        platform->PeerDisconnected(user);
}

bool cPlatformManager::IsPeerAdmitted(int peerIndex) const
{
    const cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr;
    const cSession* session = mNetwork ? mNetwork->GetSession() : nullptr;
    // Only a session hosted through the platform admits; the developer test has no gate.
    if (!platform || !session || !session->IsOwnedByLocalUser())
        return true;
    return platform->IsPeerAdmitted(peerIndex);
}

bool cPlatformManager::IsAdmittedToSession() const
{
    const cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr;
    // A platform can come only from the network, so mNetwork needs no second test here.
    return platform && mNetwork->GetSession() && platform->IsAdmittedToSession();
}

void cPlatformManager::SessionSearchFinished(int error)
{
    if (error != 0)
        return;
    // A quick match's search is kept from the menus: the flag is all that is set inside the
    // callback, and Update creates or joins the session later.
    if (mQuickMatchPending)
    {
        mSearchFinished = true;
        return;
    }
    if (cNetworkManager* network = cNetworkManager::Instance())
        network->OnSessionsFound();
    else
        NotifyMenus(&cMenuSystem::NotifySessionsFound, "SessionsFound()");
}

void cPlatformManager::JoinSessionFinished(int error)
{
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network)
        return;
    if (error == 0)
        network->OnJoinedSession();
    else
        network->OnJoinSessionFailed();
}

// A peer index of 0 or below changes no player entry, and neither does one past the table, for
// which GetPlayerInfo gives null; the trace line is written in each of these cases.
void cPlatformManager::PeerAdmitted(uint64_t user, int peerIndex)
{
    VisError_cl::Get().SystemMessage("Platform: peer %d admitted", peerIndex);
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network)
        return;
    // The store vouched for this user on that connection: its player information says so too.
    if (peerIndex > 0)
        if (cNetworkPlayerInfo* info = network->GetSessionSettings().GetPlayerInfo(static_cast<uint32_t>(peerIndex)))
            info->mPlatformUserId = user;
    network->Trace("platform admits user=%llu peer=%d", static_cast<unsigned long long>(user), peerIndex);
}

void cPlatformManager::AdmittedToSession(const uint64_t* members, int count)
{
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network || !members)
        return;
    char list[128] = {};
    size_t used = 0;
    for (int i = 0; i < count && used < sizeof(list); ++i)
    {
        // snprintf returns the length it needed, not what it wrote, so a cut entry pushes used
        // past the buffer and ends the loop. With ids of 20 digits six take 20 + 5 * 21 = 125
        // bytes; the seventh is cut and used becomes 146. The list stays terminated.
        const int written = std::snprintf(list + used, sizeof(list) - used, "%s%llu", i ? "," : "",
                                          static_cast<unsigned long long>(members[i]));
        if (written < 0)
            break;
        used += static_cast<size_t>(written);
    }
    network->Trace("platform admitted user=%llu members=%s", static_cast<unsigned long long>(GetLocalUserId()), list);
}

void cPlatformManager::GetLocalAddressText(char* buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return;
    // Emptied first, so that a missing connection, or one that writes no address, is seen below as
    // an empty text and answered with loopback.
    buffer[0] = '\0';
    cNetworkManager* network = cNetworkManager::Instance();
    if (network && network->GetConnection())
        network->GetConnection()->GetOwnAddressText(buffer, static_cast<uint32_t>(bufferSize));
    // Sessions are hosted on loopback: the lobby directory is this machine's.
    if (buffer[0] == '\0')
        std::snprintf(buffer, static_cast<size_t>(bufferSize), "%s", "127.0.0.1");
}

void cPlatformManager::SetHostAddress(const char* address, uint16_t port)
{
    if (cNetworkManager* network = cNetworkManager::Instance())
        network->SetHostAddress(address, port);
}

void cPlatformManager::DropRefusedPeer(int peerIndex)
{
    // Peer 0 is the host and is never closed from here. The close waits for what was already sent,
    // so an answer that refuses the peer can still reach it.
    if (cNetworkManager* network = cNetworkManager::Instance())
        if (peerIndex > 0)
            network->GetPlayerManager()->ClosePeerAfterSends(static_cast<uint32_t>(peerIndex));
}

void cPlatformManager::SendPlatformMessage(bool toHost, const uint8_t* data, int size)
{
    cNetworkManager* network = cNetworkManager::Instance();
    // Data that is empty or larger than one message may carry is dropped whole, not split.
    if (!network || !data || size <= 0 || static_cast<uint32_t>(size) > cMsgPlatformMessage::MAX_BUFFER_BYTES)
        return;
    cMsgPlatformMessage* msg = CreateMsgPlatformMessage();
    if (!msg)
        return;
    // The bytes are copied into the message, so the caller's buffer is free again on return.
    msg->mBuffer.assign(data, data + size);
    network->SendSystemMessage(msg, toHost ? cNetworkManager::TARGET_HOST : cNetworkManager::TARGET_OTHERS, 0.0f);
}

void cPlatformManager::ShowText(const char* text)
{
    const char* shown = text ? text : "";
    // Printed through "%s", so a percent sign in the text is shown and not read as a format.
    VisError_cl::Get().SystemMessage("%s", shown);
    // The screen's message list: ten lines, this one in white.
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        overlay->AddDebugMessage(shown, 0);
}

// The clock is monotonic, so its values serve to measure spans and not to tell the time of day.
// Fractions are cut: 1.2345 seconds give 1234.
uint64_t cPlatformManager::GetTimeMs() { return static_cast<uint64_t>(cMonotonicClock::NowSeconds() * 1000.0); }
