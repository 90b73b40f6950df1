/*
 * Carries the game's platform services over the store client: lobbies, admission of joiners,
 * achievements, scores and voice. Requests return a call number that is kept; RunCallbacks later
 * brings the answer, which counts if its number still matches. A joiner enters the lobby, asks the
 * host for its server id, gets a ticket for that id from the store and sends it; the host has the
 * store check it, then admits or refuses. Connection users, admission flags, the member table and
 * pending checks belong to one session and are cleared together in LeaveLobby.
 */
#include "net/cPlatformSteam.h"

#include "net/cNetwork.h"
#include "net/cPeerInfo.h"
#include "net/cPlatformRecord.h"
#include "net/cPropertyList.h"
#include "net/cUserManager.h"
#include "net/cVoiceManager.h"
#include "net/iNetworkGame.h"

#include "System/cPlatformUser.h"
#include "Vision/VisError_cl.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr const char* LEADERBOARD_PAGE_VARIABLE = "VALDRAKE_LEADERBOARD_PAGE";
constexpr const char* DEFAULT_LEADERBOARD_PAGE = "https://store.valdrake.invalid/leaderboards";

// The text goes through "%s", so a percent sign in it is not read as a format.
void Debug(const char* text) { VisError_cl::Get().SystemMessage("%s", text); }

iNetworkGame* OwnerOf(cNetwork* network) { return network ? network->GetOwner() : nullptr; }
}

cPlatform* cPlatform::Create(cNetwork* network) { return new cPlatformSteam(network); }

cPlatformSteam::cPlatformSteam(cNetwork* network) : cPlatform(network) { ResetMemberTable(); }

cPlatformSteam::~cPlatformSteam() { Shutdown(); }

bool cPlatformSteam::Init()
{
    // The store is signed in once; asking again answers as the first time did.
    if (mInitRan)
        return mInitResult;
    mInitRan = true;
    VString name;
    cPlatformUser::GetSignInName(name);
    // A store that cannot be opened is a warning and no failure: the steps after it still run and
    // Init answers true.
    if (!mStore.Open(name.AsChar()))
        VisError_cl::Get().Warning("Store: statistics, achievements and scores are not kept this run: %s",
                                   mStore.GetLastError().c_str());
    mStore.SetListener(this);
    if (mNetwork)
        mNetwork->SetUserManager(std::make_unique<cUserManager>());
    mVoice = std::make_unique<cVoiceManager>(OwnerOf(mNetwork));
    mVoice->SetLocalTalker(mStore.GetUserId());
    mStore.RequestCurrentStats();
    mInitResult = true;
    return true;
}

bool cPlatformSteam::Shutdown()
{
    if (!mInitRan)
        return true;
    // Voice goes first and the listener is taken off before Close, so no answer reaches this
    // object while the store shuts. Clearing mInitRan lets Init run again, and makes the
    // destructor's call after an explicit Shutdown return at once.
    mVoice.reset();
    mStore.SetListener(nullptr);
    mStore.Close();
    mInitRan = false;
    mInitResult = false;
    return true;
}

void cPlatformSteam::RunCallbacks() { mStore.RunCallbacks(); }

// ---- overlay pages: there is no overlay; the request is logged for whoever looks

void cPlatformSteam::LogOverlay(const std::string& page)
{
    mOverlayLog.push_back(page);
    VisError_cl::Get().SystemMessage("Store overlay: %s", page.c_str());
}

void cPlatformSteam::ShowLeaderboardsOverlay()
{
    const char* page = std::getenv(LEADERBOARD_PAGE_VARIABLE);
    LogOverlay(std::string("web page ") + (page && *page ? page : DEFAULT_LEADERBOARD_PAGE));
}
void cPlatformSteam::ShowInviteOverlay() { LogOverlay("LobbyInvite"); }
void cPlatformSteam::ShowAchievementsOverlay() { LogOverlay("Achievements"); }
void cPlatformSteam::ShowUserOverlay(uint64_t user)
{
    char text[48];
    std::snprintf(text, sizeof(text), "steamid %llu", static_cast<unsigned long long>(user));
    LogOverlay(text);
}

// ---- the signed-in user

VUniString cPlatformSteam::GetUserDisplayName() const
{
    if (!mNetwork || !mNetwork->GetLocalPeer())
        return VUniString(VString("Unknown PC user"));
    VUniString full(VString(mStore.GetUserName().c_str()));
    if (full.GetLength() <= USER_NAME_CHARS)
        return full;
    // One unit longer than the copy and zero filled, so the cut name stays terminated. The cut
    // counts 16-bit units.
    char16_t cut[USER_NAME_CHARS + 1] = {};
    std::memcpy(cut, full.AsUnits(), sizeof(char16_t) * USER_NAME_CHARS);
    return VUniString(cut);
}

void cPlatformSteam::GetUserIdText(char (&buffer)[512])
{
    if (mNetwork && mNetwork->GetLocalPeer())
        std::snprintf(buffer, sizeof(buffer), "%lld", static_cast<long long>(mStore.GetUserId()));
    else
        std::snprintf(buffer, sizeof(buffer), "unknown");
}

VString cPlatformSteam::GetUserName(uint64_t user) const
{
    // The signed-in user's name comes from the store client itself; other users are looked up as
    // lobby members. User 0 skips the comparison, so it cannot match a local id of 0.
    if (user != 0 && user == mStore.GetUserId())
        return VString(mStore.GetUserName().c_str());
    return VString(mStore.GetMemberName(user).c_str());
}

// ---- lobbies

bool cPlatformSteam::SearchLobbies(const cPropertyList& settings, int filterByLevel, float skill)
{
    if (!mNetwork)
        return false;
    // A search already under way counts as started; a second request would replace mSearchCall and
    // the first answer would be dropped.
    if (mNetwork->GetState() == cNetwork::STATE_SEARCHING)
        return true;
    // The argument merely switches the filter on: the value searched around is the user's own
    // stored Skill. The clamp keeps the float within what an int can hold, as converting a larger
    // one is undefined.
    if (skill != 0.0f)
    {
        float own = 0.0f;
        if (mStore.GetStat("Skill", own))
            mStore.AddNearValueFilter("Skill", static_cast<int>(std::clamp(own, -1.0e9f, 1.0e9f)));
    }
    for (int i = 0; i < mNetwork->GetPropertyNameCount(); ++i)
    {
        const char* name = mNetwork->GetPropertyName(i);
        if (!settings.Has(name))
            continue;
        // Type and mode must match whenever the settings hold them; the map counts just when
        // filterByLevel is 1. Other properties do not narrow the search.
        const bool typeOrMode = std::strcmp(name, "gameType") == 0 || std::strcmp(name, "gameMode") == 0;
        const bool level = std::strcmp(name, "mapID") == 0 && filterByLevel == 1;
        if (typeOrMode || level)
            mStore.AddNumericalFilter(name, settings.GetInt(name));
    }
    mSearchCall = mStore.RequestLobbyList();
    return true;
}

void cPlatformSteam::OnLobbyListReceived(uint64_t call, bool ok)
{
    if (call != mSearchCall)
        return;
    mSearchCall = 0;
    mFound.clear();
    // A failed request runs the loop zero times: the list ends up empty and the search still
    // counts as done, so nobody is left waiting in the searching state.
    for (int i = 0; ok && i < mStore.GetFoundLobbyCount(); ++i)
    {
        const uint64_t lobby = mStore.GetFoundLobby(i);
        // A lobby without a game name is someone else's, or not ready: never listed.
        if (mStore.GetLobbyData(lobby, "gameName").empty())
            continue;
        cLobbyDescription description;
        description.mLobby = lobby;
        mFound.push_back(description);
    }
    if (mNetwork)
        mNetwork->SetState(cNetwork::STATE_SEARCH_DONE);
}

void cPlatformSteam::GetFoundLobbyData(int index, cPropertyList& list)
{
    if (!mNetwork || index < 0 || index >= static_cast<int>(mFound.size()))
        return;
    const uint64_t lobby = mFound[static_cast<size_t>(index)].mLobby;
    for (int i = 0; i < mNetwork->GetPropertyNameCount(); ++i)
    {
        const char* name = mNetwork->GetPropertyName(i);
        (void)list.Add(name, mStore.GetLobbyData(lobby, name).c_str(), cPropertyList::KIND_READ);
    }
    (void)list.Add("match", "1.0", cPropertyList::KIND_READ);
}

void cPlatformSteam::JoinFoundLobby(int index)
{
    if (!mNetwork || index < 0 || index >= static_cast<int>(mFound.size()))
        return;
    // Index and kind are kept until the lobby is entered, where they tell which description the
    // answer belongs to.
    mEnterCall = mStore.JoinLobby(mFound[static_cast<size_t>(index)].mLobby);
    mJoinKind = eJoin::ByIndex;
    mJoinIndex = index;
    mNetwork->SetState(cNetwork::STATE_JOINING);
}

void cPlatformSteam::JoinLobbyById()
{
    if (!mNetwork || mJoinTarget == 0)
        return;
    mById.Reset();
    mById.mLobby = mJoinTarget;
    mEnterCall = mStore.JoinLobby(mJoinTarget);
    mJoinKind = eJoin::ById;
    mNetwork->SetState(cNetwork::STATE_JOINING);
}

uint64_t cPlatformSteam::ReadLobbyInvitation(const char* text, const char** outMatch, const char** outEnd)
{
    // "+connect_lobby 1234" and "+connect 1234" both give 1234, with match at the plus and end
    // behind the last digit. Only the first "+connect" is tried, and the outputs are written on
    // success alone.
    const char* match = text ? std::strstr(text, "+connect") : nullptr;
    if (!match)
        return 0;
    const char* argument = match + std::strlen("+connect");
    if (std::strncmp(argument, "_lobby", 6) == 0)
        argument += 6;
    while (*argument == ' ' || *argument == '\t')
        ++argument;
    const char* end = argument;
    while (*end >= '0' && *end <= '9')
        ++end;
    uint64_t lobby = 0;
    // from_chars reports a number beyond 64 bits as an error, so it reads as no invitation, as
    // does an argument without digits.
    const auto [ptr, ec] = std::from_chars(argument, end, lobby);
    if (ec != std::errc() || ptr == argument)
        return 0;
    if (outMatch)
        *outMatch = match;
    if (outEnd)
        *outEnd = end;
    return lobby;
}

void cPlatformSteam::ParseCommandLine(const char* text)
{
    const uint64_t lobby = ReadLobbyInvitation(text);
    if (lobby == 0)
        return;
    // The lobby is just remembered; JoinLobbyById starts the join with it later. A text without an
    // invitation leaves an earlier target in place.
    mJoinTarget = lobby;
    if (iNetworkGame* owner = OwnerOf(mNetwork))
        owner->LobbyInviteReceived();
}

void cPlatformSteam::ForgetJoin()
{
    mJoinKind = eJoin::None;
    mJoinIndex = -1;
}

void cPlatformSteam::OnLobbyEntered(uint64_t call, uint64_t lobby, bool ok)
{
    if (call != mEnterCall || !mNetwork)
        return;
    mEnterCall = 0;
    if (mNetwork->GetState() != cNetwork::STATE_JOINING)
    {
        ForgetJoin();
        return;
    }
    uint16_t port = 0;
    uint64_t server = 0;
    // A lobby without a published game server offers nothing to connect to: it is left again, and
    // the reason tells this case from a lobby that could not be entered.
    if (!ok || !mStore.GetLobbyGameServer(lobby, port, server))
    {
        if (ok)
            mStore.LeaveLobby(lobby);
        ForgetJoin();
        mNetwork->SetState(cNetwork::STATE_JOIN_FAILED, ok ? REASON_NO_SERVER : REASON_NO_LOBBY);
        return;
    }
    if (mJoinKind == eJoin::ByIndex && mJoinIndex >= 0 && mJoinIndex < static_cast<int>(mFound.size()))
        mFound[static_cast<size_t>(mJoinIndex)].mLobby = lobby;
    else
        mById.mLobby = lobby;
    // Being in the lobby is not admission: mAdmittedHere turns true with the host's member list.
    // The host's address is handed over before the state change announces the session.
    mAdmittedHere = false;
    if (iNetworkGame* owner = OwnerOf(mNetwork))
        owner->SetHostAddress(LOOPBACK, port);
    mNetwork->SetState(cNetwork::STATE_IN_SESSION);
    UpdatePeers();
}

void cPlatformSteam::AttachJoinedLobby(cSession& session)
{
    // Copies the description picked at the join, then asks the store for the owner afresh.
    // ForgetJoin comes last, because the choice depends on the join notes.
    if (mJoinKind == eJoin::ByIndex && mJoinIndex >= 0 && mJoinIndex < static_cast<int>(mFound.size()))
        session.mDescription = mFound[static_cast<size_t>(mJoinIndex)];
    else
        session.mDescription = mById;
    session.mDescription.mOwner = mStore.GetLobbyOwner(session.mDescription.mLobby);
    session.mDescription.mActive = false;
    session.mDescription.mState = cLobbyDescription::STATE_READY;
    ForgetJoin();
}

void cPlatformSteam::UpdatePeers()
{
    cSession* session = mNetwork ? mNetwork->GetSession() : nullptr;
    if (!session)
        return;
    const uint64_t lobby = session->mDescription.mLobby;
    // Capped to the peer slots, since a member's number is used as a slot below.
    const int members = std::min(mStore.GetLobbyMemberCount(lobby), cNetwork::MAX_PEERS);
    // A developer's line: --verbose shows it; a player's output keeps to the game's own lines.
    VisError_cl::Get().SystemMessage(" UpdatePeers(), numLobbyMembers: %d", members);
    // Peers take the slot of their place in the lobby. The first pass moves those already known
    // and notes the rest; adding waits until the moves are done, so no known peer is thrown out of
    // a slot it was about to leave. Members A, C with peers A, B: A stays, C is noted for slot 1,
    // then B is removed there and C put in.
    std::map<int, uint64_t> unknown;
    for (int i = 0; i < members; ++i)
    {
        const uint64_t user = mStore.GetLobbyMember(lobby, i);
        cPeerInfo* known = nullptr;
        for (int slot = 0; slot < cNetwork::MAX_PEERS && !known; ++slot)
            if (cPeerInfo* peer = mNetwork->GetPeer(slot); peer && peer->GetUserId() == user)
                known = peer;
        if (known && known->mIndex != i)
            mNetwork->MovePeer(known, i);
        else if (!known)
            unknown[i] = user;
    }
    for (const auto& [index, user] : unknown)
    {
        // The slot may still hold a member who left: it makes room.
        mNetwork->RemovePeer(index);
        auto* peer = new cPeerInfo(mNetwork);
        peer->mIndex = index;
        (void)peer->SetUserId(user);
        mNetwork->AddPeer(peer);
    }
    // Slots from the lobby's size upwards hold members who left; the loop goes from the top down
    // and stops removing once the count fits.
    for (int slot = cNetwork::MAX_PEERS - 1; slot >= members && mNetwork->GetPeerCount() > members; --slot)
        mNetwork->RemovePeer(slot);
    mNetwork->PeersChanged();
}

void cPlatformSteam::OnLobbyMembersChanged(uint64_t lobby)
{
    cSession* session = mNetwork ? mNetwork->GetSession() : nullptr;
    if (session && session->mDescription.mLobby == lobby)
        UpdatePeers();
}

bool cPlatformSteam::CreateLobby(cSession& session)
{
    mCreateCall = mStore.CreateLobby(session.mDescription.mLobbyType, session.mDescription.mMaxMembers);
    // Our game server needs no log-on: it is this process's identity for the session.
    mServerId = cStoreClient::MakeRandomId();
    // Set before the lobby exists, so that OnLobbyCreated can publish the server at once. An id of
    // 0 stands for no server in the exchange with joiners.
    mServerLoggedOn = true;
    return true;
}

cSession* cPlatformSteam::OwnSession() const
{
    // Null for a joiner as well as without a session, so a caller that gets one is the host.
    cSession* session = mNetwork ? mNetwork->GetSession() : nullptr;
    return session && session->IsOwnedByLocalUser() ? session : nullptr;
}

void cPlatformSteam::OnLobbyCreated(uint64_t call, uint64_t lobby, bool ok)
{
    if (call != mCreateCall || !mNetwork)
        return;
    mCreateCall = 0;
    cSession* session = mNetwork->GetSession();
    if (!session)
    {
        // The session ended before the answer came; no session holds this lobby to leave it later,
        // so it is left here.
        if (ok)
            mStore.LeaveLobby(lobby);
        return;
    }
    if (!ok)
    {
        std::printf("Lobby could not be created: %s\n", mStore.GetLastError().c_str());
        mNetwork->SetState(cNetwork::STATE_CREATE_FAILED);
        return;
    }
    cLobbyDescription& description = session->mDescription;
    description.mLobby = lobby;
    char text[128];
    std::snprintf(text, sizeof(text), "LobbyID: %lld\n", static_cast<long long>(lobby));
    Debug(text);
    description.mOwner = mStore.GetLobbyOwner(lobby);
    if (const cPropertyList* settings = description.mSettings)
        for (int i = 0; i < settings->GetCount(); ++i)
            (void)mStore.SetLobbyData(lobby, settings->GetKey(i), settings->GetValue(i));
    // A missing stat is published as 0, so the lobby has a Skill value for the near filter of a
    // searching player.
    float skill = 0.0f;
    if (!mStore.GetStat("Skill", skill))
        skill = 0.0f;
    char skillText[32];
    std::snprintf(skillText, sizeof(skillText), "%f", static_cast<double>(skill));
    (void)mStore.SetLobbyData(lobby, "Skill", skillText);
    (void)mStore.SetLobbyData(lobby, "gameName", description.mName);
    (void)mStore.SetLobbyData(lobby, "gameMode", description.mMode);
    if (mServerLoggedOn)
        PublishGameServer(*session);
}

void cPlatformSteam::PublishGameServer(cSession& session)
{
    (void)mStore.SetLobbyGameServer(session.mDescription.mLobby, mGamePort, mServerId);
    // The host enters itself in the table, as no ticket record brings its entry.
    if (session.IsOwnedByLocalUser())
        AddOwnMemberEntry();
    session.mDescription.mState = cLobbyDescription::STATE_READY;
    mNetwork->SetState(cNetwork::STATE_IN_SESSION);
}

void cPlatformSteam::LeaveLobby(cSession& session)
{
    // State tied to this session goes, so that the next one starts with unbound connections.
    // Emptying the pending checks and the ticket number makes answers still under way match
    // nothing.
    mServerLoggedOn = false;
    mServerId = 0;
    ResetMemberTable();
    std::fill(std::begin(mConnectionUsers), std::end(mConnectionUsers), 0);
    std::fill(std::begin(mAdmitted), std::end(mAdmitted), false);
    mPendingChecks.clear();
    mTicketCall = 0;
    mAdmittedHere = false;
    if (session.mDescription.mLobby != 0)
        mStore.LeaveLobby(session.mDescription.mLobby);
}

// ---- achievements, statistics, leaderboards

void cPlatformSteam::RegisterAchievement(const char* name)
{
    // The place in the list is the index UnlockAchievement takes, so the order of registration
    // matters; names past the limit are dropped.
    if (name && static_cast<int>(mAchievements.size()) < MAX_ACHIEVEMENTS)
        mAchievements.emplace_back(name);
}

bool cPlatformSteam::UnlockAchievement(int index)
{
    if (index < 0 || index >= static_cast<int>(mAchievements.size()))
        return false;
    if (!mStore.SetAchievement(mAchievements[static_cast<size_t>(index)].c_str()))
        return false;
    mStore.StoreStats();
    return true;
}

bool cPlatformSteam::AddToStat(const char* name, float delta)
{
    float value = 0.0f;
    // Read, add, write back: a stat that cannot be read is not created with the delta.
    if (!mStore.GetStat(name, value) || !mStore.SetStat(name, value + delta))
        return false;
    mStore.StoreStats();
    return true;
}

void cPlatformSteam::OnUserStatsReceived(uint64_t call, uint64_t user, bool ok)
{
    char text[128];
    if (!ok)
    {
        std::snprintf(text, sizeof(text), "RequestStats - failed, %d\n", 2);
        Debug(text);
        return;
    }
    Debug("Received stats and achievements from Steam\n");
    // A host refreshes the Skill in its lobby here, because OnLobbyCreated may have published it
    // before the stats had come.
    cSession* session = OwnSession();
    float skill = 0.0f;
    if (session && mStore.GetLobbyMemberCount(session->mDescription.mLobby) > 0 && mStore.GetStat("Skill", skill))
    {
        std::snprintf(text, sizeof(text), "%f", static_cast<double>(skill));
        (void)mStore.SetLobbyData(session->mDescription.mLobby, "Skill", text);
    }
}

void cPlatformSteam::OnStatsStored(uint64_t call, bool ok)
{
    if (ok)
        Debug("StoreStats - success\n");
    else
    {
        char text[128];
        std::snprintf(text, sizeof(text), "StoreStats - failed, %d\n", 2);
        Debug(text);
    }
}

bool cPlatformSteam::RegisterLeaderboard(const char* name)
{
    if (!name || static_cast<int>(mBoards.size()) >= MAX_BOARDS)
        return false;
    // A board is listed before it is found, so indexes follow the order of registration whatever
    // order the answers come in.
    cBoard board;
    board.mFindCall = mStore.FindLeaderboard(name);
    mBoards.push_back(board);
    return true;
}

void cPlatformSteam::OnLeaderboardFound(uint64_t call, uint64_t handle, bool ok)
{
    for (cBoard& board : mBoards)
    {
        if (board.mFindCall != call)
            continue;
        board.mFindCall = 0;
        if (!ok || handle == 0)
        {
            // Not left busy: a missing board must not hold up the end of posting forever.
            std::printf("Leaderboard could not be found\n");
            return;
        }
        // Found boards go straight on to fetch the user's own entry, from which mBest is taken.
        board.mHandle = handle;
        board.mDownloadCall = mStore.DownloadOwnEntry(handle);
        return;
    }
}

void cPlatformSteam::OnScoresDownloaded(uint64_t call, uint64_t, bool ok, const cStoreScore* entries, int count)
{
    for (cBoard& board : mBoards)
    {
        if (board.mDownloadCall != call)
            continue;
        board.mDownloadCall = 0;
        if (!ok)
            return;
        // Limits the copy to the board's array, whatever count arrives.
        board.mEntryCount = std::clamp(count, 0, MAX_BOARD_ENTRIES);
        for (int i = 0; i < board.mEntryCount; ++i)
            board.mEntries[i] = entries[i];
        // With no entry on the board, mBest stays as it was.
        if (board.mEntryCount == 1)
            board.mBest = board.mEntries[0].mScore;
        return;
    }
}

bool cPlatformSteam::UploadScore(int boardIndex, int64_t score, int method)
{
    if (boardIndex < 0 || boardIndex >= static_cast<int>(mBoards.size()))
    {
        VisError_cl::Get().Warning("Store: leaderboard %d is not among its %d boards; score %lld refused", boardIndex,
                                   static_cast<int>(mBoards.size()), static_cast<long long>(score));
        return false;
    }
    cBoard& board = mBoards[static_cast<size_t>(boardIndex)];
    // Not found yet, or missing from the store: without a handle nothing can be sent.
    if (board.mHandle == 0)
        return false;
    // A board keeps 32-bit scores: a larger one (a sum of stored bests) is held at the end, never
    // cut to its low bits.
    const int32_t sent = static_cast<int32_t>(std::clamp<int64_t>(score, INT32_MIN, INT32_MAX));
    // Method 0 overwrites the stored score, 1 keeps the better one, another value is sent as no
    // method. By now a score of 5000000000 has been held at 2147483647.
    const int storeMethod = method == 0 ? cStoreClient::UPLOAD_FORCE
                          : method == 1 ? cStoreClient::UPLOAD_KEEP_BEST
                                        : cStoreClient::UPLOAD_NONE;
    board.mUploadMethod = method;
    board.mUploadCall = mStore.UploadScore(board.mHandle, storeMethod, sent);
    return true;
}

void cPlatformSteam::OnScoreUploaded(uint64_t call, uint64_t, bool ok, int32_t score, bool)
{
    for (cBoard& board : mBoards)
    {
        if (board.mUploadCall != call)
            continue;
        // With a best of 700, an accepted 500 makes it 500 under method 0 and leaves 700 under
        // method 1; a failed upload changes nothing but the call number.
        board.mUploadCall = 0;
        if (!ok)
        {
            std::printf("Score could not be uploaded to Steam\n");
            return;
        }
        // The best known rises only with a score the store took.
        if (board.mUploadMethod == 0)
            board.mBest = score;
        else if (board.mUploadMethod == 1)
            board.mBest = std::max<int64_t>(board.mBest, score);
        return;
    }
}

bool cPlatformSteam::IsLeaderboardBusy() const
{
    return std::any_of(mBoards.begin(), mBoards.end(), [](const cBoard& board) { return board.IsBusy(); });
}

int64_t cPlatformSteam::GetBestScore(int board) const
{
    if (board < 0 || board >= static_cast<int>(mBoards.size()))
        return 0;
    return mBoards[static_cast<size_t>(board)].mBest;
}

// ---- member address table

void cPlatformSteam::ResetMemberTable()
{
    for (cMemberEntry& entry : mMembers)
        entry = cMemberEntry{};
}

bool cPlatformSteam::IsMemberStored(uint64_t user) const
{
    return std::any_of(std::begin(mMembers), std::end(mMembers),
                       [user](const cMemberEntry& entry) { return entry.mUser == user; });
}

void cPlatformSteam::StoreMember(uint64_t user, uint32_t address, uint16_t port)
{
    // The first entry of a user stands: a second ticket does not change the address. User 0 marks
    // a free place and cannot be stored; with the table full, the user is left out.
    if (user == 0 || IsMemberStored(user))
        return;
    for (int i = 0; i < MEMBER_TABLE_SIZE; ++i)
        if (mMembers[i].mUser == 0)
        {
            mMembers[i] = {user, address, port, static_cast<int16_t>(i)};
            return;
        }
}

void cPlatformSteam::AddOwnMemberEntry() { StoreMember(mStore.GetUserId(), 0x7F000001u, mGamePort); }

void cPlatformSteam::RemoveMemberEntry(uint64_t user)
{
    for (int i = 0; i < MEMBER_TABLE_SIZE; ++i)
    {
        if (user == 0 || mMembers[i].mUser != user)
            continue;
        // Closes the gap, so used places stay together at the front: A, B, C without A becomes B,
        // C, free.
        for (int j = i; j + 1 < MEMBER_TABLE_SIZE; ++j)
            mMembers[j] = mMembers[j + 1];
        mMembers[MEMBER_TABLE_SIZE - 1] = cMemberEntry{};
        return;
    }
}

// ---- admission records

uint64_t cPlatformSteam::GetConnectionUser(int peerIndex) const
{
    // An index out of range reads as 0, the same as a connection not bound yet.
    return peerIndex >= 0 && peerIndex < MAX_CONNECTIONS ? mConnectionUsers[peerIndex] : 0;
}

bool cPlatformSteam::IsPeerAdmitted(int peerIndex) const
{
    if (peerIndex == 0)
        return true;   // the host, or this host itself
    return peerIndex > 0 && peerIndex < MAX_CONNECTIONS && mAdmitted[peerIndex];
}

int cPlatformSteam::FindPeerOfUser(uint64_t user) const
{
    // User 0 is ruled out because it marks the unbound connections and would match the first of
    // them.
    for (int i = 0; i < MAX_CONNECTIONS; ++i)
        if (user != 0 && mConnectionUsers[i] == user)
            return i;
    return -1;
}

void cPlatformSteam::Send(bool toHost, const cPlatformRecord& record)
{
    // Sized for the ticket record, the largest kind, so one buffer serves them all.
    uint8_t bytes[cPlatformRecord::TICKET_RECORD_BYTES];
    const size_t size = WritePlatformRecord(record, bytes, sizeof(bytes));
    if (size != 0)
        if (iNetworkGame* owner = OwnerOf(mNetwork))
            owner->SendPlatformMessage(toHost, bytes, static_cast<int>(size));
    // Tickets are secrets: nothing of them stays on the stack.
    std::memset(bytes, 0, sizeof(bytes));
}

void cPlatformSteam::SendJoinRequest()
{
    cSession* session = mNetwork ? mNetwork->GetSession() : nullptr;
    // The host has nobody to ask; a joiner's request starts the admission exchange.
    if (!session || session->IsOwnedByLocalUser())
        return;
    cPlatformRecord record;
    record.mKind = cPlatformRecord::KIND_JOIN_REQUEST;
    record.mUser = mStore.GetUserId();
    Send(true, record);
}

void cPlatformSteam::HandlePlatformMessage(const uint8_t* data, int size, int senderPeer)
{
    if (!mNetwork || size < 0)
        return;
    auto record = std::make_unique<cPlatformRecord>();
    if (!ReadPlatformRecord(data, static_cast<size_t>(size), *record))
    {
        VisError_cl::Get().Warning("Platform record from peer %d ignored: %d bytes do not read as a record",
                                   senderPeer, size);
        return;
    }
    cSession* session = mNetwork->GetSession();
    // The sender is described from this side's knowledge, not from the record. Connection 0 is the
    // host's, and at the host its own, so there mFromHost rules out peer kinds from it.
    cPlatformRecordSender sender;
    sender.mAtHost = session && session->IsOwnedByLocalUser();
    sender.mFromHost = senderPeer == 0;
    sender.mBoundUser = GetConnectionUser(senderPeer);
    if (!session || !IsPlatformRecordAllowed(*record, sender))
    {
        VisError_cl::Get().Warning("Platform record of kind %d from peer %d ignored: not this peer's to send",
                                   record->mKind, senderPeer);
        return;
    }
    const uint64_t me = mStore.GetUserId();
    iNetworkGame* owner = mNetwork->GetOwner();
    switch (record->mKind)
    {
    case cPlatformRecord::KIND_JOIN_REQUEST:
    {
        if (senderPeer > 0 && senderPeer < MAX_CONNECTIONS)
            mConnectionUsers[senderPeer] = record->mUser;
        // The answer is not sent to one connection, so it names the user it is for and other
        // joiners pass over it. A server id of 0 tells that user the join has failed.
        cPlatformRecord answer;
        answer.mKind = cPlatformRecord::KIND_SERVER_ID;
        answer.mUser = record->mUser;
        answer.mServerId = mServerLoggedOn ? mServerId : 0;
        Send(false, answer);
        break;
    }
    case cPlatformRecord::KIND_SERVER_ID:
        if (record->mUser != me)
            break;
        if (record->mServerId == 0)
            mNetwork->SetState(cNetwork::STATE_JOIN_FAILED, REASON_REFUSED);
        else
            mTicketCall = mStore.RequestTicket(record->mServerId);
        break;
    case cPlatformRecord::KIND_TICKET:
    {
        // The address is stored ahead of the check, so it is there when Admit builds the member
        // list; Refuse takes it out again.
        StoreMember(record->mUser, record->mAddress, record->mPort);
        if (!mServerLoggedOn)
        {
            Refuse(record->mUser, senderPeer);
            break;
        }
        const uint64_t check = mStore.CheckTicket(record->mUser, mServerId, record->mTicket,
                                                  static_cast<int>(record->mTicketLength));
        // The check is answered later, so connection and user are noted under its number for
        // OnTicketChecked.
        mPendingChecks[check] = {senderPeer, record->mUser};
        break;
    }
    case cPlatformRecord::KIND_MEMBER_LIST:
        if (record->mUser != me)
            break;
        // Set first: from here on a refusal sent out for another joiner no longer ends this
        // session.
        mAdmittedHere = true;
        for (int i = 0; i < record->mMemberCount; ++i)
        {
            // A later list repeats members; those already stored are passed over, so they are not
            // connected to a second time. The first place and the local user get no connection
            // either.
            const cPlatformRecord::cMember& member = record->mMembers[i];
            if (member.mUser == 0 || IsMemberStored(member.mUser))
                continue;
            StoreMember(member.mUser, member.mAddress, member.mPort);
            AddTalker(member.mUser);
            if (i != 0 && member.mUser != me && owner)
                owner->ConnectToPeer(member.mUser, i);
        }
        VisError_cl::Get().SystemMessage("Admitted to the session with %d members", record->mMemberCount);
        if (owner)
        {
            uint64_t members[cPlatformRecord::MAX_MEMBERS] = {};
            for (int i = 0; i < record->mMemberCount; ++i)
                members[i] = record->mMembers[i].mUser;
            owner->AdmittedToSession(members, record->mMemberCount);
        }
        break;
    case cPlatformRecord::KIND_REFUSED:
        // Meant for whoever is still waiting to be admitted, not for those already in.
        if (!mAdmittedHere)
            mNetwork->SetState(cNetwork::STATE_JOIN_FAILED, REASON_REFUSED);
        break;
    case cPlatformRecord::KIND_LEAVING:
    {
        // The others are told first; then table entry and connection are freed, so the same
        // connection can bind a user anew with a fresh join request.
        cPlatformRecord gone;
        gone.mKind = cPlatformRecord::KIND_PEERS_GONE;
        gone.mGoneCount = 1;
        gone.mGone[0] = record->mUser;
        Send(false, gone);
        for (int i = 0; i < mStore.GetLobbyMemberCount(session->mDescription.mLobby); ++i)
            mStore.RequestUserStats(mStore.GetLobbyMember(session->mDescription.mLobby, i));
        RemoveMemberEntry(record->mUser);
        if (senderPeer > 0 && senderPeer < MAX_CONNECTIONS)
        {
            mConnectionUsers[senderPeer] = 0;
            mAdmitted[senderPeer] = false;
        }
        if (owner)
            owner->PeerLeft(record->mUser);
        break;
    }
    case cPlatformRecord::KIND_PEERS_GONE:
        for (int i = 0; i < record->mGoneCount; ++i)
            if (record->mGone[i] != me && owner)
                owner->PeerLeft(record->mGone[i]);
        break;
    case cPlatformRecord::KIND_LEAVE_SESSION:
        mNetwork->LeaveSession();
        break;
    default:
        break;
    }
    // Reached by each accepted record, since the cases break instead of returning.
    std::memset(record->mTicket, 0, sizeof(record->mTicket));
}

void cPlatformSteam::OnTicketIssued(uint64_t call, bool ok, const uint8_t* ticket, int length)
{
    if (call != mTicketCall || !mNetwork || !mNetwork->GetSession())
        return;
    mTicketCall = 0;
    auto record = std::make_unique<cPlatformRecord>();
    record->mKind = cPlatformRecord::KIND_TICKET;
    record->mUser = mStore.GetUserId();
    record->mAddress = 0;
    record->mPort = mAuthPort;
    // Without a usable ticket the record still goes out, with length 0, and the host's side
    // decides.
    if (!ok || length <= 0 || length > static_cast<int>(cPlatformRecord::TICKET_CAPACITY))
        Debug("Warning: Looks like InitiateGameConnection didn't give us a good token\n");
    else
    {
        std::memcpy(record->mTicket, ticket, static_cast<size_t>(length));
        record->mTicketLength = static_cast<uint32_t>(length);
    }
    Send(true, *record);
    std::memset(record->mTicket, 0, sizeof(record->mTicket));
}

void cPlatformSteam::OnTicketChecked(uint64_t call, uint64_t user, bool approved)
{
    const auto pending = mPendingChecks.find(call);
    if (pending == mPendingChecks.end())
        return;
    // Copied before the erase, which destroys the entry the iterator points at.
    const cPendingCheck check = pending->second;
    mPendingChecks.erase(pending);
    cSession* session = OwnSession();
    if (!session)
        return;
    if (approved)
        Debug("Auth completed for a client\n");
    // An approval that arrives while the session is being left turns into a refusal.
    if (approved && session->mDescription.mState < cLobbyDescription::STATE_LEAVING)
        Admit(check.mUser, check.mPeer);
    else
        Refuse(check.mUser, check.mPeer);
}

void cPlatformSteam::Admit(uint64_t user, int peer)
{
    cSession* session = OwnSession();
    if (!session)
        return;
    // Marked before anything is sent or reported, so IsPeerAdmitted already answers true when the
    // owner hears of the user.
    if (peer > 0 && peer < MAX_CONNECTIONS)
    {
        mConnectionUsers[peer] = user;
        mAdmitted[peer] = true;
    }
    cPlatformRecord record;
    record.mKind = cPlatformRecord::KIND_MEMBER_LIST;
    record.mLobby = session->mDescription.mLobby;
    record.mUser = user;
    const uint64_t lobby = session->mDescription.mLobby;
    bool listed = false;
    // Stops at the 4 entries the record can hold; WritePlatformRecord would turn down a larger
    // count and nothing would be sent.
    for (int i = 0; i < mStore.GetLobbyMemberCount(lobby) && record.mMemberCount < cPlatformRecord::MAX_MEMBERS; ++i)
    {
        const uint64_t member = mStore.GetLobbyMember(lobby, i);
        listed = listed || member == user;
        const cMemberEntry& entry = mMembers[record.mMemberCount];
        record.mMembers[record.mMemberCount++] = {member, entry.mAddress, entry.mPort};
    }
    // Our view of the lobby refreshes once a beat: a joiner that quick is listed anyway.
    if (!listed && record.mMemberCount < cPlatformRecord::MAX_MEMBERS)
    {
        const cMemberEntry& entry = mMembers[record.mMemberCount];
        record.mMembers[record.mMemberCount++] = {user, entry.mAddress, entry.mPort};
    }
    Send(false, record);
    mStore.RequestUserStats(user);
    AddTalker(user);
    if (iNetworkGame* owner = OwnerOf(mNetwork))
        owner->PeerAdmitted(user, peer);
}

void cPlatformSteam::Refuse(uint64_t user, int peer)
{
    RemoveMemberEntry(user);
    // An admitted connection keeps its user and is not dropped below, even if a further ticket
    // from it is refused. The refusal goes out before the drop, while the connection can still
    // carry it.
    if (peer > 0 && peer < MAX_CONNECTIONS && !mAdmitted[peer])
        mConnectionUsers[peer] = 0;
    cPlatformRecord record;
    record.mKind = cPlatformRecord::KIND_REFUSED;
    Send(false, record);
    // Gated is not enough: a joiner that stays would hold the only joining slot.
    if (peer > 0 && peer < MAX_CONNECTIONS && !mAdmitted[peer])
        if (iNetworkGame* owner = OwnerOf(mNetwork))
            owner->DropRefusedPeer(peer);
}

void cPlatformSteam::PeerDisconnected(uint64_t user)
{
    cSession* session = mNetwork ? mNetwork->GetSession() : nullptr;
    iNetworkGame* owner = OwnerOf(mNetwork);
    const uint64_t me = mStore.GetUserId();
    if (session && session->mDescription.mState == cLobbyDescription::STATE_READY)
    {
        if (session->IsOwnedByLocalUser())
        {
            // A host that lost itself ends the session; for another user it stays and tells the
            // remaining peers.
            if (user == me)
            {
                if (owner)
                    owner->ShowText("HOST: SAJAT SteamID SZAKADT LE...");
                mNetwork->LeaveSession();
                if (owner)
                    owner->SessionLost();
            }
            else
            {
                if (owner)
                    owner->ShowText("HOST: VALAMELYIK PEER SZAKADT LE...");
                cPlatformRecord gone;
                gone.mKind = cPlatformRecord::KIND_PEERS_GONE;
                gone.mGoneCount = 1;
                gone.mGone[0] = user;
                Send(false, gone);
            }
        }
        else if (user == session->mDescription.mOwner || user == me)
        {
            // A joiner gives up the session when the host or itself is gone; the loss of a fellow
            // joiner does not end it.
            mNetwork->LeaveSession();
            if (owner)
                owner->SessionLost();
        }
    }
    // Runs whatever the session's state. The connection is looked up by user, as the caller names
    // none; if the binding is already cleared, -1 comes back and nothing more is done.
    RemoveMemberEntry(user);
    const int peer = FindPeerOfUser(user);
    if (peer >= 0)
    {
        mConnectionUsers[peer] = 0;
        mAdmitted[peer] = false;
    }
}

// ---- voice

int cPlatformSteam::VoiceReceived(uint64_t sender, const uint8_t* data, int size)
{
    // mVoice exists from Init to Shutdown; outside of that, data is answered as bad and the other
    // voice calls do nothing.
    return mVoice ? mVoice->VoiceReceived(sender, data, size) : cVoiceManager::RESULT_BAD_DATA;
}
void cPlatformSteam::StopVoiceRecording()
{
    if (mVoice)
        mVoice->StopRecording();
}
void cPlatformSteam::AddTalker(uint64_t user)
{
    if (mVoice)
        mVoice->AddTalker(user);
}
void cPlatformSteam::RemoveTalker(uint64_t user)
{
    if (mVoice)
        mVoice->RemoveTalker(user);
}
bool cPlatformSteam::IsLocalUserTalking() { return IsUserTalking(mStore.GetUserId()); }
bool cPlatformSteam::IsUserTalking(uint64_t user) { return mVoice && mVoice->IsUserTalking(user); }
