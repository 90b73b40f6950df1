/*
 * Runs several platform session objects in one process and plays the network between them by hand.
 * Each side owns a recording game that keeps outgoing records in mSent; a test carries them to the
 * other side with Deliver, or alters them first, and then looks at what both games were told.
 * Store answers arrive only when a side is pumped, so most steps are a call, a Pump and then the
 * checks. Admission runs in a fixed order: lobby joined, join request, server id, ticket, pump on
 * the host, member list. All sides share one test clock, which moves only when a test moves it.
 */
#include "net/cPlatformSteam.h"

#include "store/cStoreTestFolder.h"
#include "net/cNetwork.h"
#include "net/cPeerInfo.h"
#include "net/cPlatformRecord.h"
#include "net/cPropertyList.h"
#include "net/cSession.h"
#include "net/iNetworkGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Store time for all sides. It is global and survives a test, so SetUp puts it back before each
// one.
uint64_t gNowMs = 5000000;
uint64_t TestClock() { return gNowMs; }

// The platform's owner as a recorder: what it was told, and the records it was asked to send.
struct cRecordingGame : iNetworkGame
{
    struct cSent
    {
        bool toHost;
        std::vector<uint8_t> bytes;
    };
    std::vector<cSent> mSent;
    int mSearchFinished = 0;
    // Stays -1 until the callback comes, so a callback that never came differs from one that
    // reported success with 0.
    int mCreated = -1;
    int mJoined = -1;
    std::string mHostAddress;
    uint16_t mHostPort = 0;
    std::vector<uint64_t> mConnectTo;
    std::vector<uint64_t> mPeerLeft;
    std::vector<uint64_t> mAdmitted;
    std::vector<uint64_t> mAdmittedWith;
    std::vector<int> mDropped;
    int mInvites = 0;
    int mSessionsLost = 0;
    std::vector<std::string> mTexts;
    // Separate from gNowMs: the platform asks its game for this time, as for voice, while the
    // store clients read TestClock.
    uint64_t mClockMs = 0;

    void SessionSearchFinished(int error) override { ++mSearchFinished; }
    void SessionCreated(int failed) override { mCreated = failed; }
    void JoinSessionFinished(int error) override { mJoined = error; }
    void PeersChanged() override {}
    void ReportProgress(float) override {}
    void ConnectToPeer(uint64_t user, int) override { mConnectTo.push_back(user); }
    void PeerLeft(uint64_t user) override { mPeerLeft.push_back(user); }
    void PeerAdmitted(uint64_t user, int) override { mAdmitted.push_back(user); }
    void DropRefusedPeer(int peer) override { mDropped.push_back(peer); }
    // Replaces the previous list, so this holds the members of the latest admission only.
    void AdmittedToSession(const uint64_t* members, int count) override { mAdmittedWith.assign(members, members + count); }
    void GetLocalAddressText(char* buffer, int size) override { std::snprintf(buffer, size, "127.0.0.1"); }
    void SetHostAddress(const char* address, uint16_t port) override
    {
        mHostAddress = address;
        mHostPort = port;
    }
    void LobbyInviteReceived() override { ++mInvites; }
    void SendPlatformMessage(bool toHost, const uint8_t* data, int size) override
    {
        // Copies the bytes, so a test can read, alter or resend a record after the sender's buffer
        // is gone.
        mSent.push_back({toHost, std::vector<uint8_t>(data, data + size)});
    }
    void SessionLost() override { ++mSessionsLost; }
    void ShowText(const char* text) override { mTexts.emplace_back(text); }
    void PlayVoice(const uint8_t*, int) override {}
    uint64_t GetTimeMs() override { return mClockMs; }
};

// One process's platform session object, signed in under its own name.
struct cSide
{
    // Declared before mNetwork, which keeps a pointer to it: members are destroyed in reverse
    // order, so the network goes first and its game is still there while it shuts down.
    cRecordingGame mGame;
    std::unique_ptr<cNetwork> mNetwork;

    // Signs in and leaves the side ready to search or host. It returns void because the ASSERT
    // macros need that, and a failed one ends this helper only, not the test that called it.
    void Start(const char* userName)
    {
        // The variable belongs to the whole process, so it has to be set right before this side's
        // InitPlatform; the next side to start overwrites it.
        setenv("VALDRAKE_USER_NAME", userName, 1);
        mNetwork = std::make_unique<cNetwork>(&mGame);
        ASSERT_TRUE(mNetwork->InitPlatform());
        for (const char* name : {"gameName", "gameMode", "gameType", "mapID", "role", "difficulty"})
            mNetwork->AddPropertyName(name, 0);
        // Can only follow InitPlatform, since the store is reached through the platform. The clock
        // must be in place before lobbies or tickets are made, or their ages would not follow
        // gNowMs.
        Platform().GetStore().SetClock(&TestClock);
        Pump();
    }
    // The cast is unchecked and holds only while GetPlatform returns a cPlatformSteam.
    cPlatformSteam& Platform() { return *static_cast<cPlatformSteam*>(mNetwork->GetPlatform()); }
    uint64_t UserId() { return Platform().GetLocalUserId(); }
    void Pump() { mNetwork->Update(); }

    // The settings a ranked host writes, then the lobby.
    void Host(int levelIndex = 5)
    {
        // Drops what an earlier Search or Host left behind, so the lobby is described by the
        // settings below alone.
        mNetwork->ClearSettings();
        // Kept in a named string because the settings array stores its c_str() pointer, which has
        // to stay valid through the loop.
        const std::string level = std::to_string(levelIndex);
        const char* settings[][2] = {{"gameType", "0"}, {"gameMode", "0"}, {"mapID", level.c_str()},
                                     {"publicSlots", "2"}, {"privateSlots", "0"}, {"role", "1"},
                                     {"difficulty", "2"}};
        for (const auto& setting : settings)
            mNetwork->AddSetting(setting[0], setting[1], cPropertyList::KIND_SETTING);
        mNetwork->AddSetting("name", "SK Server", cPropertyList::KIND_READ);
        // A result of 0 means the request was accepted. The lobby itself comes with the pump, and
        // only then is the state in session and the game told.
        ASSERT_EQ(mNetwork->CreateSession(0), 0);
        Pump();
        ASSERT_EQ(mNetwork->GetState(), cNetwork::STATE_IN_SESSION);
        ASSERT_EQ(mGame.mCreated, 0);
    }
    void Search()
    {
        // The two settings added next match the gameType and gameMode that Host writes. The
        // results are there after the pump.
        mNetwork->ClearSettings();
        mNetwork->AddSetting("gameType", "0", cPropertyList::KIND_SETTING);
        mNetwork->AddSetting("gameMode", "0", cPropertyList::KIND_SETTING);
        mNetwork->SearchSessions(0, 0.0f);
        Pump();
    }
};

class PlatformStoreFixture : public ::testing::Test
{
protected:
    void SetUp() override { gNowMs = 5000000; }
    void TearDown() override { unsetenv("VALDRAKE_USER_NAME"); }

    // Hands every record `from` sent to `to`, as arriving from peer `senderPeer`.
    static void Deliver(cSide& from, cSide& to, int senderPeer)
    {
        std::vector<cRecordingGame::cSent> sent;
        // Takes the records out before handling them. The sender's list is then empty, so a later
        // size check counts only what was sent since, and anything sent during the loop cannot
        // disturb the iteration. By the tests' numbering the host is peer 0 and the joiner peer 1.
        sent.swap(from.mGame.mSent);
        for (const auto& record : sent)
            to.Platform().HandlePlatformMessage(record.bytes.data(), static_cast<int>(record.bytes.size()), senderPeer);
    }

    // Looks at the lowest byte of the kind only, which is enough for the small kinds used here. An
    // empty record gives -1, which matches none of them.
    static int32_t KindOf(const std::vector<uint8_t>& bytes) { return bytes.empty() ? -1 : bytes[0]; }

    // A record of the kind about the user, as a peer's platform writes it.
    static std::vector<uint8_t> RecordOf(int32_t kind, uint64_t user)
    {
        cPlatformRecord record;
        record.mKind = kind;
        record.mUser = user;
        // Big enough for the ticket record, then cut to what the writer used; fields other than
        // kind and user keep their defaults, so counts are 0 unless a test patches the bytes.
        std::vector<uint8_t> bytes(cPlatformRecord::TICKET_RECORD_BYTES);
        bytes.resize(WritePlatformRecord(record, bytes.data(), bytes.size()));
        return bytes;
    }

    // Host in a lobby, joiner in it too: the start of every admission.
    void Meet()
    {
        mHost.Start("host");
        mJoiner.Start("joiner");
        // Has to come before the lobby is made, so that the port is there to publish; the first
        // test checks that the joiner receives this number.
        mHost.Platform().SetGamePort(41234);
        mHost.Host();
        mJoiner.Search();
        ASSERT_EQ(mJoiner.mNetwork->GetNumFoundLobbies(), 1);
        // Only asks the store to join. The result, and with it the joiner's session, arrives with
        // the pump after it.
        mJoiner.mNetwork->JoinFoundLobby(0);
        mJoiner.Pump();
        ASSERT_EQ(mJoiner.mGame.mJoined, 0);
        ASSERT_EQ(mJoiner.mNetwork->GetState(), cNetwork::STATE_IN_SESSION);
    }

    // Join request and server id: what comes before the ticket.
    void AskForServer()
    {
        // The host answers a join request at once, without a pump, and the request ties connection
        // 1 to the joiner's user. The joiner needs a pump after the server id because the store
        // issues its ticket.
        mJoiner.Platform().SendJoinRequest();
        Deliver(mJoiner, mHost, 1);
        ASSERT_EQ(mHost.mGame.mSent.size(), 1u);
        ASSERT_EQ(KindOf(mHost.mGame.mSent[0].bytes), cPlatformRecord::KIND_SERVER_ID);
        Deliver(mHost, mJoiner, 0);
        mJoiner.Pump();
        ASSERT_EQ(mJoiner.mGame.mSent.size(), 1u);
        // The ticket is left in the joiner's mSent, undelivered. A test either delivers it or
        // takes the bytes to alter them.
        ASSERT_EQ(KindOf(mJoiner.mGame.mSent[0].bytes), cPlatformRecord::KIND_TICKET);
    }

    // Declared before the two sides, so it is set up first and removed only after both have been
    // destroyed.
    cStoreTestFolder mFolder;
    cSide mHost;
    cSide mJoiner;
};
}

// Follows one admission from lobby to member list and checks at each step which side already
// counts the joiner as admitted.
TEST_F(PlatformStoreFixture, AJoinerFindsJoinsAndIsAdmittedByItsTicket)
{
    Meet();
    EXPECT_EQ(mJoiner.mGame.mHostAddress, "127.0.0.1");
    EXPECT_EQ(mJoiner.mGame.mHostPort, 41234) << "the port the host published, not a fixed one";
    cSession* joined = mJoiner.mNetwork->GetSession();
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->mDescription.mOwner, mHost.UserId());
    EXPECT_FALSE(joined->IsOwnedByLocalUser());
    // The joiner's peer table follows the lobby: the host at 0, the joiner itself at 1.
    ASSERT_EQ(mJoiner.mNetwork->GetPeerCount(), 2);
    EXPECT_EQ(mJoiner.mNetwork->GetPeer(0)->GetUserId(), mHost.UserId());
    EXPECT_EQ(mJoiner.mNetwork->GetLocalPeer()->mIndex, 1);
    EXPECT_EQ(std::string(mJoiner.mNetwork->GetPeer(0)->GetName().AsChar()), "host");

    AskForServer();
    // Asking for the server id ties the connection to a user but does not admit it.
    EXPECT_FALSE(mHost.Platform().IsPeerAdmitted(1));
    Deliver(mJoiner, mHost, 1);
    EXPECT_TRUE(mHost.mGame.mSent.empty()) << "the ticket's answer comes through the pump";
    mHost.Pump();
    ASSERT_EQ(mHost.mGame.mSent.size(), 1u);
    // Copied because the Deliver further down empties the host's list.
    const std::vector<uint8_t> memberList = mHost.mGame.mSent[0].bytes;
    EXPECT_FALSE(mHost.mGame.mSent[0].toHost);
    EXPECT_TRUE(mHost.Platform().IsPeerAdmitted(1));
    EXPECT_EQ(mHost.Platform().GetConnectionUser(1), mJoiner.UserId());
    EXPECT_EQ(mHost.mGame.mAdmitted, std::vector<uint64_t>{mJoiner.UserId()});

    cPlatformRecord record;
    ASSERT_TRUE(ReadPlatformRecord(memberList.data(), memberList.size(), record));
    ASSERT_EQ(record.mKind, cPlatformRecord::KIND_MEMBER_LIST);
    EXPECT_EQ(record.mUser, mJoiner.UserId());
    ASSERT_EQ(record.mMemberCount, 2) << "the member list names both";
    EXPECT_EQ(record.mMembers[0].mUser, mHost.UserId());
    EXPECT_EQ(record.mMembers[1].mUser, mJoiner.UserId());

    // The host has admitted the joiner by now, but the joiner learns of it only from the member
    // list, so the two sides differ until that record arrives.
    EXPECT_FALSE(mJoiner.Platform().IsAdmittedToSession());
    Deliver(mHost, mJoiner, 0);
    EXPECT_TRUE(mJoiner.Platform().IsAdmittedToSession());
    EXPECT_EQ(mJoiner.mGame.mAdmittedWith, (std::vector<uint64_t>{mHost.UserId(), mJoiner.UserId()}));
    EXPECT_EQ(mJoiner.Platform().GetMemberEntry(0).mUser, mHost.UserId());
    EXPECT_EQ(mJoiner.Platform().GetMemberEntry(1).mUser, mJoiner.UserId());
    // With two members, leaving out the host and the joiner itself leaves nobody to connect to. A
    // third member would be the first one to show up here.
    EXPECT_TRUE(mJoiner.mGame.mConnectTo.empty()) << "never to the first member, never to itself";
}

// Feeds records that break one rule each and expects no answer, no state change and no admission.
// The untouched ticket is used at the end to show that the noise before it did not spoil the join.
TEST_F(PlatformStoreFixture, HostileRecordsAreIgnoredAndNobodyIsAdmittedWrongly)
{
    Meet();
    AskForServer();
    // Taken out without being delivered, so the host has not seen it and it can still be used
    // once.
    const std::vector<uint8_t> goodTicket = mJoiner.mGame.mSent[0].bytes;
    mJoiner.mGame.mSent.clear();

    auto make = [](int32_t kind, uint64_t user) { return RecordOf(kind, user); };
    const uint64_t other = mHost.UserId() + 1;
    std::vector<uint8_t> longTicket = goodTicket;
    // The length field is little-endian at 1042, and 2000 is 0x07D0, so the low byte D0 goes
    // first. The two bytes above it are already 0 because the real length is 32.
    longTicket[1042] = 0xD0;   // 2000
    longTicket[1043] = 0x07;
    std::vector<uint8_t> shortTicket = goodTicket;
    shortTicket.pop_back();
    std::vector<uint8_t> otherUsersTicket = goodTicket;
    // The user id takes bytes 4 to 11, lowest first. The ticket bytes stay genuine, so the record
    // fails only because it names someone other than the connection's user.
    for (int i = 0; i < 8; ++i)
        otherUsersTicket[4 + i] = static_cast<uint8_t>(other >> (8 * i));

    struct Case { const char* name; std::vector<uint8_t> bytes; int senderPeer; };
    // Connection 1 is bound to the joiner by AskForServer. Connection 2 never sent a join request,
    // so even the good ticket must do nothing there.
    const Case cases[] = {
        {"server id from the joiner", make(cPlatformRecord::KIND_SERVER_ID, mJoiner.UserId()), 1},
        {"member list from the joiner", make(cPlatformRecord::KIND_MEMBER_LIST, mJoiner.UserId()), 1},
        {"refusal from the joiner", make(cPlatformRecord::KIND_REFUSED, 0), 1},
        {"peers gone from the joiner", make(cPlatformRecord::KIND_PEERS_GONE, 0), 1},
        {"leave order from the joiner", make(cPlatformRecord::KIND_LEAVE_SESSION, 0), 1},
        {"join request naming another user", make(cPlatformRecord::KIND_JOIN_REQUEST, other), 1},
        {"leaving naming another user", make(cPlatformRecord::KIND_LEAVING, other), 1},
        {"ticket naming another user", otherUsersTicket, 1},
        {"ticket of 2000 bytes", longTicket, 1},
        {"short ticket record", shortTicket, 1},
        {"ticket from a connection that never asked", goodTicket, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mHost.Platform().HandlePlatformMessage(c.bytes.data(), static_cast<int>(c.bytes.size()), c.senderPeer);
        // A ticket is answered only through the pump. Without this one, a wrongly accepted ticket
        // would slip past the checks of its own case.
        mHost.Pump();
        // These records get silence, not a refusal: a KIND_REFUSED answer would fail here too.
        EXPECT_TRUE(mHost.mGame.mSent.empty());
        EXPECT_TRUE(mHost.mGame.mPeerLeft.empty());
        EXPECT_EQ(mHost.mNetwork->GetState(), cNetwork::STATE_IN_SESSION);
        EXPECT_FALSE(mHost.Platform().IsPeerAdmitted(1));
        EXPECT_FALSE(mHost.Platform().IsPeerAdmitted(2));
    }

    // Records only the host may send, arriving at the joiner from another peer or too big.
    std::vector<uint8_t> fiveMembers = make(cPlatformRecord::KIND_MEMBER_LIST, mJoiner.UserId());
    // Patches the low byte of the count. The record keeps its proper length, so the count is what
    // has to stop it.
    fiveMembers[20] = 5;
    std::vector<uint8_t> sixteenGone = make(cPlatformRecord::KIND_PEERS_GONE, 0);
    sixteenGone[4] = 16;
    // The first two are well formed but come from peer 2, which is not the host; the last two come
    // from the host, peer 0, with a count past the limit.
    const Case atJoiner[] = {
        {"member list from a peer", make(cPlatformRecord::KIND_MEMBER_LIST, mJoiner.UserId()), 2},
        {"refusal from a peer", make(cPlatformRecord::KIND_REFUSED, 0), 2},
        {"member list of 5", fiveMembers, 0},
        {"16 gone ids", sixteenGone, 0},
    };
    for (const Case& c : atJoiner)
    {
        SCOPED_TRACE(c.name);
        mJoiner.Platform().HandlePlatformMessage(c.bytes.data(), static_cast<int>(c.bytes.size()), c.senderPeer);
        // User 0 marks an empty entry, so no member list has been taken over.
        EXPECT_EQ(mJoiner.Platform().GetMemberEntry(0).mUser, 0u);
        EXPECT_TRUE(mJoiner.mGame.mPeerLeft.empty());
        // An accepted refusal would have moved the joiner to STATE_JOIN_FAILED.
        EXPECT_EQ(mJoiner.mNetwork->GetState(), cNetwork::STATE_IN_SESSION);
    }

    // The good ticket still admits once; the same ticket again is refused.
    mHost.Platform().HandlePlatformMessage(goodTicket.data(), static_cast<int>(goodTicket.size()), 1);
    mHost.Pump();
    ASSERT_EQ(mHost.mGame.mSent.size(), 1u);
    EXPECT_EQ(KindOf(mHost.mGame.mSent[0].bytes), cPlatformRecord::KIND_MEMBER_LIST);
    EXPECT_TRUE(mHost.Platform().IsPeerAdmitted(1));
    // Cleared so that the answer to the second use of the ticket is counted alone.
    mHost.mGame.mSent.clear();
    mHost.Platform().HandlePlatformMessage(goodTicket.data(), static_cast<int>(goodTicket.size()), 1);
    mHost.Pump();
    ASSERT_EQ(mHost.mGame.mSent.size(), 1u);
    EXPECT_EQ(KindOf(mHost.mGame.mSent[0].bytes), cPlatformRecord::KIND_REFUSED) << "replayed";
    EXPECT_EQ(mHost.mGame.mAdmitted.size(), 1u);
    EXPECT_TRUE(mHost.mGame.mDropped.empty()) << "an admitted peer's replay does not cost it its connection";
}

// Shows two ways a well-formed ticket record can fail at the store check: the ticket is too old,
// or it belongs to another user. In both cases the host answers with a refusal.
TEST_F(PlatformStoreFixture, AnExpiredOrForeignTicketIsRefusedAndTheJoinFails)
{
    Meet();
    AskForServer();
    std::vector<uint8_t> ticket = mJoiner.mGame.mSent[0].bytes;
    mJoiner.mGame.mSent.clear();
    // The ticket was issued at the old clock value, so the host now sees one that is 61 seconds
    // old.
    gNowMs += 61000;
    mHost.Platform().HandlePlatformMessage(ticket.data(), static_cast<int>(ticket.size()), 1);
    mHost.Pump();
    ASSERT_EQ(mHost.mGame.mSent.size(), 1u);
    EXPECT_EQ(KindOf(mHost.mGame.mSent[0].bytes), cPlatformRecord::KIND_REFUSED);
    EXPECT_FALSE(mHost.Platform().IsPeerAdmitted(1));
    EXPECT_EQ(mHost.mGame.mDropped, std::vector<int>{1}) << "the refused joiner's connection is closed";
    // The refusal takes effect on delivery, with no pump: the join fails and the game gets the
    // reason.
    Deliver(mHost, mJoiner, 0);
    EXPECT_EQ(mJoiner.mNetwork->GetState(), cNetwork::STATE_JOIN_FAILED);
    EXPECT_EQ(mJoiner.mGame.mJoined, cPlatformSteam::REASON_REFUSED);

    // A ticket a third user took for this host's server, sent as the joiner's.
    cSide third;
    third.Start("third");
    // The request may go out before the catcher is installed, because its answer arrives only with
    // the pump below.
    third.Platform().GetStore().RequestTicket(mHost.Platform().GetServerId());
    // Stands in for the platform as the store's listener, to get at the raw ticket bytes before
    // they are packed into a record.
    struct cTicketCatcher : iStoreListener
    {
        std::vector<uint8_t> mTicket;
        void OnTicketIssued(uint64_t, bool ok, const uint8_t* bytes, int length) override
        {
            if (ok)
                mTicket.assign(bytes, bytes + length);
        }
    } catcher;
    third.Platform().GetStore().SetListener(&catcher);
    third.Pump();
    ASSERT_EQ(catcher.mTicket.size(), 32u);
    // The catcher is destroyed before third, as it was declared later, so the store must not be
    // left pointing at it.
    third.Platform().GetStore().SetListener(&third.Platform());
    // Replaces only the 32 ticket bytes at 18. The record still names the joiner and so matches
    // the connection's user, and this ticket was issued after the clock moved, so neither the
    // sender rule nor age explains the refusal.
    std::copy(catcher.mTicket.begin(), catcher.mTicket.end(), ticket.begin() + 18);
    // The refusal unbound the connection: it asks again first.
    cPlatformRecord join;
    join.mKind = cPlatformRecord::KIND_JOIN_REQUEST;
    join.mUser = mJoiner.UserId();
    std::vector<uint8_t> joinBytes(cPlatformRecord::PLAIN_BYTES);
    ASSERT_EQ(WritePlatformRecord(join, joinBytes.data(), joinBytes.size()), joinBytes.size());
    mHost.Platform().HandlePlatformMessage(joinBytes.data(), static_cast<int>(joinBytes.size()), 1);
    // Drops the answer to the join request, so that the one record counted below is the reply to
    // the ticket.
    mHost.mGame.mSent.clear();
    mHost.Platform().HandlePlatformMessage(ticket.data(), static_cast<int>(ticket.size()), 1);
    mHost.Pump();
    ASSERT_EQ(mHost.mGame.mSent.size(), 1u);
    EXPECT_EQ(KindOf(mHost.mGame.mSent[0].bytes), cPlatformRecord::KIND_REFUSED);
    EXPECT_FALSE(mHost.Platform().IsPeerAdmitted(1));
}

// Checks that what a host writes can be read through another user's store, and that the lobby
// drops out of searches once its host goes quiet.
TEST_F(PlatformStoreFixture, AHostedLobbyCarriesItsDataAndAQuietHostDisappears)
{
    mHost.Start("host");
    mJoiner.Start("joiner");
    mHost.Host(7);

    // A lobby without a game name (not one of ours) is never listed.
    cStoreClient stranger;
    (void)stranger.Open("stranger");
    stranger.SetClock(&TestClock);
    stranger.CreateLobby(cStoreClient::LOBBY_TYPE_PUBLIC, 2);
    stranger.RunCallbacks();
    stranger.RunCallbacks();

    mJoiner.Search();
    // Two lobbies exist, but only the host's is counted; the stranger's has no game name.
    ASSERT_EQ(mJoiner.mNetwork->GetNumFoundLobbies(), 1);
    cStoreClient& store = mJoiner.Platform().GetStore();
    const uint64_t lobby = mHost.mNetwork->GetSession()->mDescription.mLobby;
    struct Key { const char* key; const char* value; };
    // The first eight are the settings Host wrote, with level 7 as mapID. Skill and gameName are
    // not set there: the session code adds them, and gameName repeats the name.
    const Key keys[] = {{"gameType", "0"}, {"gameMode", "0"}, {"mapID", "7"}, {"publicSlots", "2"},
                        {"privateSlots", "0"}, {"role", "1"}, {"difficulty", "2"}, {"name", "SK Server"},
                        {"Skill", "0.000000"}, {"gameName", "SK Server"}};
    for (const Key& key : keys)
    {
        SCOPED_TRACE(key.key);
        EXPECT_EQ(store.GetLobbyData(lobby, key.key), key.value);
    }
    const cPropertyList* info = mJoiner.mNetwork->GetFoundLobbyInfo(0);
    ASSERT_NE(info, nullptr);
    // The found entry is a shorter list than the lobby's data: seven properties, with match as the
    // last one at index 6.
    ASSERT_EQ(info->GetCount(), 7);
    EXPECT_STREQ(info->GetKey(6), "match");
    EXPECT_EQ(info->GetInt("mapID"), 7);

    // The host stops pumping: within the silence limit it is listed, past it never again.
    mJoiner.mNetwork->ClearSearch();
    // Goes one heartbeat beyond the silence limit. The host is not pumped in between, so nothing
    // renews its lobby.
    gNowMs += cStoreClient::LOBBY_SILENCE_MS + cStoreClient::HEARTBEAT_MS;
    mJoiner.Search();
    EXPECT_EQ(mJoiner.mNetwork->GetNumFoundLobbies(), 0);
}

// Puts more lobbies in the directory than the window holds, and uses pointer identity to see when
// the window is refilled and when it is only read.
TEST_F(PlatformStoreFixture, TheFoundLobbyWindowHoldsTwentyFromTheAskedIndex)
{
    mJoiner.Start("joiner");
    std::vector<std::unique_ptr<cStoreClient>> hosts;
    for (int i = 0; i < 30; ++i)
    {
        auto host = std::make_unique<cStoreClient>();
        (void)host->Open(("host" + std::to_string(i)).c_str());
        host->SetClock(&TestClock);
        hosts.push_back(std::move(host));
    }
    struct cCreated : iStoreListener
    {
        uint64_t mLobby = 0;
        void OnLobbyCreated(uint64_t, uint64_t lobby, bool) override { mLobby = lobby; }
    };
    // Each host names its game and level; data reach the directory at the next pump.
    for (int i = 0; i < 30; ++i)
    {
        // Lives for one pass of the loop, so the listener is reset to null at the end of the pass,
        // before this object goes away.
        cCreated created;
        cStoreClient& host = *hosts[static_cast<size_t>(i)];
        host.SetListener(&created);
        host.CreateLobby(cStoreClient::LOBBY_TYPE_PUBLIC, 2);
        // Delivers the new lobby's id, which the SetLobbyData calls need. The second RunCallbacks
        // publishes the data.
        host.RunCallbacks();
        ASSERT_TRUE(host.SetLobbyData(created.mLobby, "gameName", "SK Server"));
        ASSERT_TRUE(host.SetLobbyData(created.mLobby, "gameType", "0"));
        ASSERT_TRUE(host.SetLobbyData(created.mLobby, "gameMode", "0"));
        ASSERT_TRUE(host.SetLobbyData(created.mLobby, "mapID", std::to_string(i).c_str()));
        host.RunCallbacks();
        host.SetListener(nullptr);
    }
    mJoiner.Search();
    ASSERT_EQ(mJoiner.mNetwork->GetNumFoundLobbies(), 30);
    // Index 25 makes the window start there. Twenty entries would reach 44, but the list ends at
    // 29, so five are filled.
    const cPropertyList* first = mJoiner.mNetwork->GetFoundLobbyInfo(25);
    ASSERT_NE(first, nullptr);
    cPropertyList expected;
    // Reads the same lobby straight from the platform, past the window, as the value to compare
    // with. The order of the found lobbies is not assumed.
    mJoiner.Platform().GetFoundLobbyData(25, expected);
    EXPECT_STREQ(first->GetString("mapID"), expected.GetString("mapID"));
    // Entries lie next to each other in one array, so index 29 is 29 - 25 = 4 places after the
    // first, and asking for it does not move the window.
    EXPECT_EQ(mJoiner.mNetwork->GetFoundLobbyInfo(29), first + 4) << "25 to 29 came in with it";
    EXPECT_EQ(mJoiner.mNetwork->GetFoundLobbyInfo(30), nullptr);
    EXPECT_EQ(mJoiner.mNetwork->GetFoundLobbyInfo(-1), nullptr);

    // Index 3 lies before 25, so the window is refilled in the same storage. From here on the
    // pointer in first shows lobby 3: a pointer from GetFoundLobbyInfo is good only until the
    // window moves.
    const cPropertyList* third = mJoiner.mNetwork->GetFoundLobbyInfo(3);
    EXPECT_EQ(third, first) << "the window moved to start at 3";
    // The window now covers 3 to 22, so 22 is its twentieth and last entry.
    EXPECT_EQ(mJoiner.mNetwork->GetFoundLobbyInfo(22), third + 19);
    // Empties the list and passes it on in one step, so nothing read for lobby 25 can stay in it.
    mJoiner.Platform().GetFoundLobbyData(22, expected = cPropertyList());
    EXPECT_STREQ(mJoiner.mNetwork->GetFoundLobbyInfo(22)->GetString("mapID"), expected.GetString("mapID"));
    EXPECT_EQ(third->GetCount(), 7);
}

TEST_F(PlatformStoreFixture, SlotCountsNoLobbyCanHaveAreRefused)
{
    mHost.Start("host");
    struct Case { const char* publicSlots; const char* privateSlots; bool accepted; bool printed; };
    // A total of 16 is refused without a message, however it is split. 8 and 8 is mixed as well
    // but prints nothing, so the size is judged before the mixing; 2 and 2 is small enough and
    // fails with the message.
    const Case cases[] = {
        {"2", "2", false, true},
        {"16", "0", false, false},
        {"0", "16", false, false},
        {"8", "8", false, false},
        {"2", "0", true, false},
        {"0", "2", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.publicSlots) + "/" + c.privateSlots);
        cPropertyList settings;
        ASSERT_TRUE(settings.Add("publicSlots", c.publicSlots, cPropertyList::KIND_SETTING));
        ASSERT_TRUE(settings.Add("privateSlots", c.privateSlots, cPropertyList::KIND_SETTING));
        // A new session for each case, so mConfigured cannot carry over from the one before.
        cSession session(mHost.mNetwork.get());
        // Captures only what Configure prints, because the text is compared in full and any other
        // output would break the match.
        testing::internal::CaptureStdout();
        const bool accepted = session.Configure(settings);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(session.mDescription.mConfigured, c.accepted);
        if (c.printed)
            EXPECT_EQ(printed, "publicSlots>0 && privateSlots>0 : Steam doesn't allow mixed sessions.\n"
                               "publicSlots: 2  privateSlots: 2\n");
        else
            EXPECT_EQ(printed, "");
    }
    // A refused session asks for no lobby and leaves the state alone.
    mHost.mNetwork->ClearSettings();
    mHost.mNetwork->AddSetting("publicSlots", "16", cPropertyList::KIND_SETTING);
    // A refusal returns 2 instead of 0, and the network stays ready, so the caller can correct the
    // settings and try again.
    EXPECT_EQ(mHost.mNetwork->CreateSession(0), 2);
    EXPECT_EQ(mHost.mNetwork->GetSession(), nullptr);
    EXPECT_EQ(mHost.mNetwork->GetState(), cNetwork::STATE_READY);
}

TEST_F(PlatformStoreFixture, ConnectArgumentStoresALobbyToJoin)
{
    mJoiner.Start("joiner");
    struct Case { const char* line; uint64_t target; };
    // Both spellings of the argument are taken. The number must be there, must not be 0 and must
    // fit in 64 bits: the 23-digit one exceeds the largest value, about 1.8e19, and gives 0
    // instead of a clipped number. The 18-digit one would be lost in 32 bits.
    const Case cases[] = {
        {"outpost +connect 1234567", 1234567},
        {"+connect_lobby 99", 99},
        {"+connect_lobby 109775241234567890", 109775241234567890ull},
        {"+connect abc", 0},
        {"+connect", 0},
        {"+connect 0", 0},
        {"+connect 99999999999999999999999", 0},
        {"no argument here", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // A new side for each case, so the target and the invite count start from zero.
        cSide side;
        side.Start("joiner");
        side.Platform().ParseCommandLine(c.line);
        EXPECT_EQ(side.Platform().GetJoinTarget(), c.target);
        EXPECT_EQ(side.mGame.mInvites, c.target ? 1 : 0);
    }
}

TEST_F(PlatformStoreFixture, TalkersTalkForAQuarterSecondAfterTheirVoice)
{
    mHost.Start("host");
    cPlatformSteam& platform = mHost.Platform();
    const uint64_t talker = 42;
    // At clock 0 a last-heard time of 0 would look like voice from this very moment, so a talker
    // never heard needs to be told apart from one heard at 0.
    mHost.mGame.mClockMs = 0;
    platform.AddTalker(talker);
    EXPECT_FALSE(platform.IsUserTalking(talker)) << "added, never heard: silent even at clock 0";
    const std::vector<uint8_t> samples(200, 1);
    mHost.mGame.mClockMs = 10000;
    EXPECT_EQ(platform.VoiceReceived(talker, samples.data(), 200), 0);
    // 249 ms after the voice the talker still counts as talking; at 250 ms it no longer does.
    mHost.mGame.mClockMs = 10249;
    EXPECT_TRUE(platform.IsUserTalking(talker));
    mHost.mGame.mClockMs = 10250;
    EXPECT_FALSE(platform.IsUserTalking(talker));
    EXPECT_FALSE(platform.IsUserTalking(43));
    // An even number of bytes, so it is refused for its size and not as half a sample. In the same
    // way, the -2 below is even and fails only for being negative.
    const std::vector<uint8_t> tooMuch(22002, 0);
    EXPECT_NE(platform.VoiceReceived(talker, tooMuch.data(), 22002), 0);
    EXPECT_NE(platform.VoiceReceived(talker, samples.data(), 199), 0) << "half a sample";
    EXPECT_NE(platform.VoiceReceived(talker, samples.data(), -2), 0);
    platform.RemoveTalker(talker);
    EXPECT_FALSE(platform.IsUserTalking(talker));
}

// Fills the host's member table with the host and users 101 to 103, then removes one from the
// middle.
TEST_F(PlatformStoreFixture, MemberTableKeepsFourAndClosesGapsOnRemoval)
{
    Meet();
    cPlatformSteam& platform = mHost.Platform();
    EXPECT_EQ(platform.GetMemberEntry(0).mUser, mHost.UserId());
    // Fill the table through tickets of users the host hears about.
    for (int peer = 1; peer <= 3; ++peer)
    {
        const uint64_t user = 100 + static_cast<uint64_t>(peer);
        cPlatformRecord record;
        record.mKind = cPlatformRecord::KIND_JOIN_REQUEST;
        record.mUser = user;
        std::vector<uint8_t> bytes(cPlatformRecord::TICKET_RECORD_BYTES);
        bytes.resize(WritePlatformRecord(record, bytes.data(), bytes.size()));
        // The join request has to come first: it binds the connection to this user, and a ticket
        // from an unbound connection is ignored.
        platform.HandlePlatformMessage(bytes.data(), static_cast<int>(bytes.size()), peer);
        record.mKind = cPlatformRecord::KIND_TICKET;
        record.mPort = static_cast<uint16_t>(30000 + peer);
        // The join request cut the vector to its own length, so it has to grow again before the
        // longer ticket record is written.
        bytes.assign(cPlatformRecord::TICKET_RECORD_BYTES, 0);
        bytes.resize(WritePlatformRecord(record, bytes.data(), bytes.size()));
        platform.HandlePlatformMessage(bytes.data(), static_cast<int>(bytes.size()), peer);
    }
    // No pump has run since the tickets, so the entries are there before the store has answered.
    // The table is host, 101, 102, 103; the joiner from Meet never sent a request and is not in
    // it.
    EXPECT_EQ(platform.GetMemberEntry(3).mUser, 103u);
    platform.RemoveMemberEntry(101);
    // 102 moves from 2 to 1 and 103 from 3 to 2. The last entry becomes free, which is shown by
    // user 0 and index -1.
    EXPECT_EQ(platform.GetMemberEntry(1).mUser, 102u);
    EXPECT_EQ(platform.GetMemberEntry(2).mUser, 103u);
    EXPECT_EQ(platform.GetMemberEntry(3).mUser, 0u);
    EXPECT_EQ(platform.GetMemberEntry(3).mIndex, -1);
}

// Takes one hosted lobby through four endings in turn: a peer that says it leaves, a peer that is
// lost, a joiner that loses its host, and a host that orders its peers out.
TEST_F(PlatformStoreFixture, LeavingAndLostPeersReachEveryoneAndTheMemberTable)
{
    Meet();
    AskForServer();
    Deliver(mJoiner, mHost, 1);
    mHost.Pump();
    Deliver(mHost, mJoiner, 0);
    ASSERT_TRUE(mHost.Platform().IsPeerAdmitted(1));
    ASSERT_EQ(mHost.Platform().GetMemberEntry(1).mUser, mJoiner.UserId());

    // The joiner's peer says it leaves: the host tells the others and forgets it.
    mJoiner.mGame.mSent.push_back({true, RecordOf(cPlatformRecord::KIND_LEAVING, mJoiner.UserId())});
    Deliver(mJoiner, mHost, 1);
    // Handled on arrival, with no pump: the game is told, the admission ends and the member entry
    // is freed together.
    EXPECT_EQ(mHost.mGame.mPeerLeft, std::vector<uint64_t>{mJoiner.UserId()});
    EXPECT_FALSE(mHost.Platform().IsPeerAdmitted(1));
    EXPECT_EQ(mHost.Platform().GetMemberEntry(1).mUser, 0u);
    ASSERT_EQ(mHost.mGame.mSent.size(), 1u);
    cPlatformRecord gone;
    ASSERT_TRUE(ReadPlatformRecord(mHost.mGame.mSent[0].bytes.data(), mHost.mGame.mSent[0].bytes.size(), gone));
    EXPECT_EQ(gone.mKind, cPlatformRecord::KIND_PEERS_GONE);
    ASSERT_EQ(gone.mGoneCount, 1);
    EXPECT_EQ(gone.mGone[0], mJoiner.UserId());
    // The one who left hears its own name and does not mourn itself.
    Deliver(mHost, mJoiner, 0);
    EXPECT_TRUE(mJoiner.mGame.mPeerLeft.empty());
    // The lobby has two public slots, one of them the host's, so the joiner must give up its seat
    // before the second user can join.
    mJoiner.mNetwork->LeaveSession();
    mJoiner.Pump();   // its seat in the lobby is free once its store has run

    // A lost peer: the host shows it and tells the others.
    mHost.Platform().PeerDisconnected(mJoiner.UserId());
    ASSERT_EQ(mHost.mGame.mTexts.size(), 1u);
    EXPECT_EQ(mHost.mGame.mTexts[0], "HOST: VALAMELYIK PEER SZAKADT LE...");
    ASSERT_EQ(mHost.mGame.mSent.size(), 1u);
    EXPECT_EQ(KindOf(mHost.mGame.mSent[0].bytes), cPlatformRecord::KIND_PEERS_GONE);
    // Losing a peer does not end the host's own session, and the lobby stays open for the next
    // joiner.
    EXPECT_EQ(mHost.mNetwork->GetState(), cNetwork::STATE_IN_SESSION);

    // A joiner that loses its host leaves the session and hears it lost.
    cSide second;
    second.Start("second");
    second.Search();
    ASSERT_EQ(second.mNetwork->GetNumFoundLobbies(), 1);
    second.mNetwork->JoinFoundLobby(0);
    second.Pump();
    ASSERT_NE(second.mNetwork->GetSession(), nullptr);
    // The same call as on the host, but the lost user is the lobby's owner, so the session ends
    // and the side is ready for a new search.
    second.Platform().PeerDisconnected(mHost.UserId());
    EXPECT_EQ(second.mGame.mSessionsLost, 1);
    EXPECT_EQ(second.mNetwork->GetSession(), nullptr);
    EXPECT_EQ(second.mNetwork->GetState(), cNetwork::STATE_READY);

    // A host that leaves tells its peers to leave: a joiner hearing it leaves the session.
    second.Pump();   // the seat the second joiner left is free once its store has run
    cSide third;
    third.Start("third");
    third.Search();
    ASSERT_EQ(third.mNetwork->GetNumFoundLobbies(), 1);
    third.mNetwork->JoinFoundLobby(0);
    third.Pump();
    ASSERT_NE(third.mNetwork->GetSession(), nullptr);
    const std::vector<uint8_t> leave = RecordOf(cPlatformRecord::KIND_LEAVE_SESSION, mHost.UserId());
    // Sent as peer 0, the host, since the order counts only from there. The session is gone as
    // soon as the call returns, without a pump.
    third.Platform().HandlePlatformMessage(leave.data(), static_cast<int>(leave.size()), 0);
    EXPECT_EQ(third.mNetwork->GetSession(), nullptr);
}
