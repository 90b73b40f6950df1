/*
 * Drives one network manager through joining a session, loading a level and starting play, without
 * a real connection. Messages enter through SendSystemMessage or as bytes built by SystemPacket
 * and passed to Receive; the answers land in mLink, where a test compares their types or raw
 * bytes. System messages take effect on arrival, while the host's automatic start and a requested
 * leave wait for the flush inside Step, so some checks are made on both sides of a Step. The
 * fixture begins as the host, and a test turns it into a joiner by calling OnPeerStarted.
 */
#include "net/cNetworkManager.h"

#include "states/cGameState.h"
#include "net/cNetTestPeer.h"
#include "net/cTestNetEntity.h"
#include "core/cWarningCounter.h"
#include "entities/cRefTargetEntity.h"
#include "msggen/msGenAllPlayerNetworkInfoFromHost.h"
#include "msggen/msGenChangeNetEntityID.h"
#include "msggen/msGenGunnerSettingsChanged.h"
#include "msggen/msGenLevelLoadingReady.h"
#include "msggen/msGenMultiGameSettings.h"
#include "msggen/msGenPeerReady.h"
#include "msggen/msGenPilotSettingsChanged.h"
#include "msggen/msGenPlayerNetworkInfo.h"
#include "msggen/msGenStartGame.h"
#include "msggen/msGenStartLevelLoading.h"
#include "msggen/msGenStringTableCheck.h"
#include "msggen/msGenUnregisterEntityID.h"
#include "net/cMsgStream.h"
#include "net/cNetEntityTable.h"
#include "net/cNetStringTable.h"
#include "net/cNetworkPlayerInfo.h"
#include "net/cNetworkSessionSettings.h"

#include "Vision/VString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A peer taking part in the level start; the game state it requests is put back after.
class cHandshakeTest : public cNetTestPeer
{
protected:
    // The requested game state and the string table's flag live outside the fixture and would
    // carry over into the next test, so both are read before the test body can change them.
    void SetUp() override
    {
        cNetTestPeer::SetUp();
        mRequested = cGameState::GetRequestedGameState();
        mStringTableChecked = GetNetStringTable().mChecked;
    }
    void TearDown() override
    {
        // Put back before the base class empties the queues and gives up the clock and the message
        // handler.
        cGameState::RequestGameState(mRequested);
        GetNetStringTable().mChecked = mStringTableChecked;
        cNetTestPeer::TearDown();
    }

    // A system packet from `sender` carrying one message (released here).
    static std::vector<uint8_t> SystemPacket(uint32_t sender, cMsgBase* msg)
    {
        // The header takes 4 bytes: the packet kind, the sender and a 16-bit 1. Receive finds the
        // sender at byte 1, and the message's own type byte follows at offset 4, where SentTypes
        // looks for it.
        cMsgStream packet(2048);
        packet.WriteU8(cNetworkPlayerManager::PACKET_SYSTEM);
        packet.WriteUInt(sender, 8);
        packet.WriteUInt(1, 16);
        // EXPECT and not ASSERT, because gtest's fatal checks return without a value and cannot be
        // used in a function that returns the bytes. The message is also still released after a
        // failed write.
        EXPECT_TRUE(msg && msg->Write(packet));
        if (msg)
            msg->Release();
        return Bytes(packet);
    }

    // The message type of each packet that went out to the network, in order.
    std::vector<int> SentTypes() const
    {
        // Packets of another kind are skipped, and the size test keeps the read of byte 4 inside
        // the packet.
        std::vector<int> types;
        for (const cRecordingLink::cPacket& packet : mLink.mPackets)
            if (packet.bytes.size() > 4 && packet.bytes[0] == cNetworkPlayerManager::PACKET_SYSTEM)
                types.push_back(packet.bytes[4]);
        return types;
    }

    // The platform id is ten times the GUID, so a mix-up of the two fields would show: GUID 0x20
    // is 32, which gives 320, or 0x140.
    static cNetworkPlayerInfo Info(uint64_t guid, const char* name)
    {
        cNetworkPlayerInfo info;
        info.mGuid.mValue = guid;
        info.mPlatformUserId = guid * 10;
        info.mName = name;
        return info;
    }

    cWarningCounter mWarnings;

private:
    eGameState mRequested = cGameState::NONE;
    bool mStringTableChecked = false;
};
}

// With no remote record the manager does not start the game by itself after loading; it stays in
// STATE_LOADED_WAITING until a StartGame message is sent.
TEST_F(cHandshakeTest, SinglePlayerLevelStartWalksTheNetworkStatesToPlay)
{
    mNetwork.SetState(cNetworkManager::STATE_SCENE_LOADING);
    Step();
    EXPECT_FALSE(mNetwork.IsGameRunning());

    mNetwork.OnLevelLoaded();
    EXPECT_EQ(mNetwork.GetState(), cNetworkManager::STATE_LOADED_WAITING);
    Step();
    // Taking the flag also clears it, so false here means that the flush in Step had already
    // consumed it.
    EXPECT_FALSE(Players().TakeAllLoaded()) << "the report came straight back and the flush took it";
    EXPECT_EQ(mNetwork.GetState(), cNetworkManager::STATE_LOADED_WAITING) << "alone, the game waits for the player";
    EXPECT_EQ(mNetwork.GetFrameNumber(), 0u);

    // The level-loading state once the player continues.
    mNetwork.SendSystemMessage(CreateMsgStartGame(), cNetworkManager::TARGET_ALL, 0.5f);
    // No Step lies between the send and this check, so the 0.5 s passed along does not hold the
    // state change back.
    EXPECT_EQ(mNetwork.GetState(), cNetworkManager::STATE_IN_GAME) << "system messages run on arrival";
    EXPECT_EQ(cGameState::GetRequestedGameState(), cGameState::PLAY);
    EXPECT_TRUE(mNetwork.IsGameRunning());
    Step();
    EXPECT_EQ(mNetwork.GetFrameNumber(), 1u) << "every peer counts frames from 0";
    EXPECT_TRUE(mLink.mPackets.empty());
    EXPECT_EQ(mWarnings.GetCount(), 0);
}

// With a remote record present, the host itself sends StartGame, in the first flush after the last
// peer has reported.
TEST_F(cHandshakeTest, HostStartsTheGameOnceEveryPeerLoaded)
{
    AddRemote(1, 0xF1);
    mNetwork.SetState(cNetworkManager::STATE_SCENE_LOADING);
    mNetwork.OnLevelLoaded();
    Step();
    EXPECT_EQ(mNetwork.GetState(), cNetworkManager::STATE_LOADED_WAITING) << "peer 1 has not loaded yet";

    Receive(SystemPacket(1, CreateMsgLevelLoadingReady()));
    // The report alone changes nothing yet: it is noted on arrival, and the Step below acts on it.
    EXPECT_EQ(mNetwork.GetState(), cNetworkManager::STATE_LOADED_WAITING);
    Step();
    EXPECT_EQ(mNetwork.GetState(), cNetworkManager::STATE_IN_GAME);
    EXPECT_EQ(cGameState::GetRequestedGameState(), cGameState::PLAY);

    // Peer 1 got the same StartGame, with its 5 s as 100 steps it does not wait for.
    ASSERT_EQ(mLink.mPackets.size(), 1u);
    // Multi-byte values travel low byte first. After the 4 header bytes come type 22, the marker
    // 0xC1CABABA, a 1 and the delay: 5 s at 0.05 s a step is 100, sent as 100, 0.
    const std::vector<uint8_t> expected = {128, 0, 1, 0, 22, 0xBA, 0xBA, 0xCA, 0xC1, 1, 100, 0, 8, 0, 0, 0};
    EXPECT_EQ(mLink.mPackets[0].bytes, expected);
    EXPECT_TRUE(mLink.mPackets[0].reliable);

    // A peer without a record has no connection of its own: its packet is dropped whole.
    const uint32_t dropped = Players().GetDroppedPacketCount();
    // Receive finds no record for peer 2 and therefore passes GUID 0 as the connection.
    Receive(SystemPacket(2, CreateMsgLevelLoadingReady()));
    EXPECT_EQ(Players().GetDroppedPacketCount(), dropped + 1) << "a peer without a record cannot report";
}

TEST_F(cHandshakeTest, StringTableCheckReleasesTheJoinersReport)
{
    // Cleared by hand, so that a true flag at the end can only come from what happens below.
    GetNetStringTable().mChecked = false;
    Players().OnPeerStarted("", cNetGuid{0x20, 0});
    Receive(SystemPacket(0, CreateMsgStringTableCheck()));
    EXPECT_TRUE(GetNetStringTable().mChecked);
}

// The order of the two types matters as well as their presence: 20 tells peer 1 to load the level
// and 67 is the string table check. The host also runs the loading message itself, which accounts
// for the warning.
TEST_F(cHandshakeTest, HostStartGameSendsTheLevelThenTheStringTableCheck)
{
    AddRemote(1, 0xF1);
    mNetwork.HostStartGame();
    EXPECT_EQ(SentTypes(), (std::vector<int>{20, 67}));
    EXPECT_EQ(mWarnings.GetCount(), 1) << "this peer was told to load level 0, which the empty table lacks";
}

TEST_F(cHandshakeTest, LevelIndexNoLevelHasStartsNothing)
{
    // A known request is set first, so that a state change caused by the bad index would be
    // noticed.
    cGameState::RequestGameState(cGameState::MENU_MAIN);
    cMsgStartLevelLoading* msg = CreateMsgStartLevelLoading();
    ASSERT_NE(msg, nullptr);
    msg->mLevelIndex = 0xFFFFFFFFu;
    mNetwork.SendSystemMessage(msg, cNetworkManager::TARGET_ALL, 0.0f);
    EXPECT_EQ(cGameState::GetRequestedGameState(), cGameState::MENU_MAIN);
    EXPECT_EQ(mWarnings.GetCount(), 1);
}

// An entity takes a new id while its old one stays valid for a short time. Three refused changes
// come first, then an accepted one, followed through the steps until the old id is gone.
TEST_F(cHandshakeTest, ChangeNetEntityIdMovesOnlyAPhysicsEntity)
{
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    cNetEntityTable& table = *mNetwork.GetEntityTable();
    cTestNetEntity entity;
    cRefTargetEntity plain;
    ASSERT_EQ(table.Register(&entity), 1u);
    ASSERT_EQ(table.Register(&plain), 2u);
    // The header id names the entity to change and the payload holds its new id. Calling Execute
    // directly skips the queues, so the effect can be checked at once.
    auto change = [](uint32_t headerId, uint32_t newId) {
        cMsgChangeNetEntityID* msg = CreateMsgChangeNetEntityID();
        ASSERT_NE(msg, nullptr);
        msg->mNetId = headerId;
        msg->mNewNetID = newId;
        msg->Execute();
        msg->Release();
    };
    // Three refusals: id 9 was not registered, id 2 belongs to the plain entity, and NET_ID_COUNT
    // is one past the last valid id.
    change(9, 20);
    change(2, 21);
    change(1, NET_ID_COUNT);
    EXPECT_EQ(table.Get(20), nullptr) << "the id names no entity";
    EXPECT_EQ(table.Get(21), nullptr) << "not a physics entity";
    EXPECT_EQ(entity.GetNetId(), 1u) << "an id outside the table is refused";

    // Run between Update and Flush, as game code would be, so both ids can be checked before the
    // next step begins.
    Step([&] { change(1, 5); });
    EXPECT_EQ(entity.GetNetId(), 5u);
    EXPECT_EQ(table.Get(5), &entity);
    EXPECT_EQ(table.Get(1), &entity) << "messages on their way under the old id still arrive";
    Step();
    Step();
    EXPECT_EQ(table.Get(1), nullptr) << "the old id is dropped a step later";
    // The one still counted is id 2 of the plain entity. Id 5 was chosen by the message and not
    // handed out by Register, so it does not count.
    EXPECT_EQ(table.GetAllocatedCount(), 1u) << "and its slot is free again";
}

// The entity starts with an id from peer 1's range. Running on all peers gives it the local id 1
// for the time being, and returning it to its owner brings the first id back.
TEST_F(cHandshakeTest, BackToItsOwnerTheTemporaryIdIsDroppedAndFreed)
{
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    cNetEntityTable& table = *mNetwork.GetEntityTable();
    cTestNetEntity entity;
    ASSERT_TRUE(table.SetAt(&entity, NET_ID_SLOTS_PER_PEER + 5));
    table.RunOnAllPeers(&entity);
    ASSERT_EQ(entity.GetNetId(), 1u);

    Step([&] { table.RunOnOwnerOnly(&entity); });
    EXPECT_EQ(entity.GetNetId(), NET_ID_SLOTS_PER_PEER + 5);
    Step();
    Step();
    EXPECT_EQ(table.Get(1), nullptr);
    EXPECT_EQ(table.Get(NET_ID_SLOTS_PER_PEER + 5), &entity);
    // Zero, because id 1 has been given back and an id placed with SetAt is not counted as
    // allocated.
    EXPECT_EQ(table.GetAllocatedCount(), 0u);
}

// The connection first makes entry 1 for GUID 0x20, and the introduction then fills in that same
// entry, which is why entry 2 must stay free. The host answers with the player table, type 93,
// followed by the settings, type 94.
TEST_F(cHandshakeTest, HostTakesTheJoinersInfoAndAnswersWithTableAndSettings)
{
    cNetworkSessionSettings& settings = mNetwork.GetSessionSettings();
    settings.mPlayerInfos[0] = Info(0x10, "Host");
    settings.mRole = cNetworkSessionSettings::ROLE_DRIVER;
    settings.mLevelIndex = 4;
    settings.mDifficulty = 3;
    settings.mGameType = 1;
    Players().OnNewIncomingConnection(cNetGuid{0x20, 1});

    Receive(SystemPacket(1, [&] {
        cMsgPlayerNetworkInfo* msg = CreateMsgPlayerNetworkInfo();
        msg->mPlayerInfo = Info(0x20, "Gunner");
        return msg;
    }()));
    EXPECT_EQ(AsText(settings.mPlayerInfos[1].mName), "Gunner") << "the entry its connection made";
    EXPECT_EQ(settings.mPlayerInfos[1].mPlatformUserId, 0x140u);
    EXPECT_TRUE(settings.mPlayerInfos[2].IsFree());
    EXPECT_EQ(SentTypes(), (std::vector<int>{93, 94}));

    // The settings as the joiner reads them.
    ASSERT_EQ(mLink.mPackets.size(), 2u);
    // The second packet is the settings. Its 4 header bytes are skipped because Read expects to
    // begin at the message's type byte.
    cMsgStream packet(mLink.mPackets[1].bytes.data(), static_cast<uint32_t>(mLink.mPackets[1].bytes.size()));
    uint8_t skipped[4];
    ASSERT_TRUE(packet.ReadRaw(skipped, 4));
    cMsgMultiGameSettings* read = CreateMsgMultiGameSettings();
    ASSERT_TRUE(read->Read(packet));
    EXPECT_EQ(read->mGameType, 1);
    EXPECT_EQ(read->mGameMode, 1);
    EXPECT_EQ(read->mMapId, 4);
    // The host sends its own role unchanged; the joiner picks the opposite one when the message
    // arrives.
    EXPECT_EQ(read->mRole, cNetworkSessionSettings::ROLE_DRIVER);
    EXPECT_EQ(read->mDifficulty, 3);
    read->Release();
}

// Four entries are the whole table. GUID 0x99 matches none of 0x10 to 0x13, so the newcomer would
// need a fifth; it gets a warning, no answer goes out and nobody is overwritten.
TEST_F(cHandshakeTest, FullSessionTurnsANewPlayerAway)
{
    cNetworkSessionSettings& settings = mNetwork.GetSessionSettings();
    for (uint64_t i = 0; i < 4; ++i)
        settings.mPlayerInfos[i] = Info(0x10 + i, "Taken");
    cMsgPlayerNetworkInfo* msg = CreateMsgPlayerNetworkInfo();
    msg->mPlayerInfo = Info(0x99, "Fifth");
    // This peer is the host, so the message runs here during the call and needs no Step.
    mNetwork.SendSystemMessage(msg, cNetworkManager::TARGET_HOST, 0.0f);
    EXPECT_EQ(mWarnings.GetCount(), 1);
    EXPECT_TRUE(mLink.mPackets.empty());
    for (const cNetworkPlayerInfo& info : settings.mPlayerInfos)
        EXPECT_EQ(AsText(info.mName), "Taken");
}

// OnPeerStarted makes this peer a joiner. It then copies the host's table entry by entry and takes
// whichever role the host did not choose.
TEST_F(cHandshakeTest, JoinerTakesTheHostsTableAndTheOtherRole)
{
    Players().OnPeerStarted("", cNetGuid{0x20, 0});
    ASSERT_FALSE(mNetwork.IsHost());
    cNetworkSessionSettings& settings = mNetwork.GetSessionSettings();

    Receive(SystemPacket(0, [&] {
        cMsgAllPlayerNetworkInfoFromHost* msg = CreateMsgAllPlayerNetworkInfoFromHost();
        const cNetworkPlayerInfo infos[] = {Info(0x10, "Host"), Info(0x20, "Gunner")};
        msg->SetPlayerInfos(infos, 2);
        return msg;
    }()));
    EXPECT_EQ(AsText(settings.mPlayerInfos[0].mName), "Host");
    EXPECT_EQ(settings.mPlayerInfos[0].mGuid.mValue, 0x10u);
    EXPECT_EQ(AsText(settings.mPlayerInfos[1].mName), "Gunner");
    EXPECT_TRUE(settings.mPlayerInfos[2].IsFree());

    // The settings persist between the two rounds, so a role left over from the first would fail
    // the second.
    for (const int hostRole : {cNetworkSessionSettings::ROLE_DRIVER, cNetworkSessionSettings::ROLE_GUNNER})
    {
        SCOPED_TRACE(hostRole);
        Receive(SystemPacket(0, [&] {
            cMsgMultiGameSettings* msg = CreateMsgMultiGameSettings();
            msg->mRole = hostRole;
            msg->mMapId = 6;
            msg->mDifficulty = 2;
            msg->mGameType = 2;
            return msg;
        }()));
        EXPECT_EQ(settings.mRole, hostRole == cNetworkSessionSettings::ROLE_DRIVER ? cNetworkSessionSettings::ROLE_GUNNER
                                                                                : cNetworkSessionSettings::ROLE_DRIVER);
        EXPECT_EQ(settings.mLevelIndex, 6);
        EXPECT_EQ(mNetwork.GetLevelIndex(), 6);
        EXPECT_EQ(settings.mDifficulty, 2);
        EXPECT_EQ(settings.mGameType, 2);
    }
}

TEST_F(cHandshakeTest, OnlyTheHostActsOnPlayerInfoAndOnlyJoinersOnTheHostsAnswers)
{
    cNetworkSessionSettings& settings = mNetwork.GetSessionSettings();
    // This peer is the host: a table or settings from anyone else change nothing.
    cMsgAllPlayerNetworkInfoFromHost* table = CreateMsgAllPlayerNetworkInfoFromHost();
    const cNetworkPlayerInfo intruder = Info(0x66, "Intruder");
    table->SetPlayerInfos(&intruder, 1);
    Receive(SystemPacket(1, table));
    cMsgMultiGameSettings* rules = CreateMsgMultiGameSettings();
    rules->mMapId = 9;
    Receive(SystemPacket(1, rules));
    EXPECT_TRUE(settings.mPlayerInfos[0].IsFree());
    EXPECT_EQ(settings.mLevelIndex, -1);

    // As a joiner, a player's introduction is not for this peer.
    Players().OnPeerStarted("", cNetGuid{0x20, 0});
    // A host would store this player and answer with types 93 and 94. A joiner must leave the
    // entry free and send nothing.
    cMsgPlayerNetworkInfo* info = CreateMsgPlayerNetworkInfo();
    info->mPlayerInfo = Info(0x30, "Other");
    Receive(SystemPacket(0, info));
    EXPECT_TRUE(settings.mPlayerInfos[2].IsFree());
    EXPECT_TRUE(mLink.mPackets.empty());
}

// The session has room for 4 players and this table claims 5. The packet is refused as a whole, so
// not even the first four names may reach the settings.
TEST_F(cHandshakeTest, TableOfMoreThanFourPlayersIsDroppedWhole)
{
    Players().OnPeerStarted("", cNetGuid{0x20, 0});
    // Written field by field to control the count: header, type 93, the marker, a false where a
    // delay would be announced, the count of 5 and then the records.
    cMsgStream packet(2048);
    packet.WriteU8(cNetworkPlayerManager::PACKET_SYSTEM);
    packet.WriteUInt(0, 8);
    packet.WriteUInt(1, 16);
    packet.WriteU8(93);
    packet.WriteUInt(0xc1cababa, 32);
    packet.WriteBool(false);
    packet.WriteU8(5);
    for (uint64_t i = 1; i <= 5; ++i)
        packet.WritePeerRecord(i, i, VString("P"));
    packet.WriteUInt(0, 32);
    const uint32_t dropped = Players().GetDroppedPacketCount();
    Receive(Bytes(packet));
    EXPECT_EQ(Players().GetDroppedPacketCount(), dropped + 1);
    for (const cNetworkPlayerInfo& info : mNetwork.GetSessionSettings().mPlayerInfos)
        EXPECT_NE(AsText(info.mName), "P");
}

// SetReady sends right away, without a Step, and only to the remote peer.
TEST_F(cHandshakeTest, ReadyGoesToTheOtherPeer)
{
    AddRemote(1, 0xF1);
    mNetwork.SetReady(true);
    ASSERT_EQ(SentTypes(), (std::vector<int>{97}));
    EXPECT_EQ(mLink.mPackets[0].guid, 0xF1u);
    EXPECT_TRUE(mExecuted.empty());
}

// Each setting is first given a value that differs from its reset value, so the reset is visible.
// The level index goes back to -1 and not to 0, because 0 can name a level.
TEST_F(cHandshakeTest, LeavingTheSessionForgetsItsSettingsButNotItsPlayers)
{
    cNetworkSessionSettings& settings = mNetwork.GetSessionSettings();
    settings.mPlayerInfos[0] = Info(0x10, "Host");
    settings.mRole = 2;
    settings.mLevelIndex = 3;
    settings.mDifficulty = 1;
    settings.mGameType = 1;
    mNetwork.SetHostAddress("192.168.0.4", 60000);
    mNetwork.RequestLeaveSession();
    // The request is only noted here; the flush at the end of the next Step carries it out.
    EXPECT_EQ(settings.mLevelIndex, 3) << "served at the next flush";
    Step();
    EXPECT_EQ(settings.mRole, 0);
    EXPECT_EQ(settings.mLevelIndex, -1);
    EXPECT_EQ(settings.mDifficulty, 0);
    EXPECT_EQ(settings.mGameType, 0);
    EXPECT_STREQ(mNetwork.GetHostAddress(), "");
    EXPECT_EQ(AsText(settings.mPlayerInfos[0].mName), "Host");
}

TEST(cNetworkHandshakeMessages, PlayerRecordsSurviveTheWireAndDumpAsPlaceholders)
{
    cMsgAllPlayerNetworkInfoFromHost* sent = CreateMsgAllPlayerNetworkInfoFromHost();
    ASSERT_NE(sent, nullptr);
    cNetworkPlayerInfo infos[2];
    // The bytes all differ, so a lost or repeated part of either 64-bit number would show. System
    // index 7 is there to prove that it is left behind.
    infos[0].mGuid = cNetGuid{0x0102030405060708u, 7};
    infos[0].mPlatformUserId = 0x1112131415161718u;
    infos[0].mName = "Pilot";
    infos[1].mName = "";
    sent->SetPlayerInfos(infos, 2);
    cMsgStream stream(2048);
    ASSERT_TRUE(sent->Write(stream));

    cMsgAllPlayerNetworkInfoFromHost* read = CreateMsgAllPlayerNetworkInfoFromHost();
    // The same stream is read without rewinding, since reading keeps a position apart from the
    // write position.
    ASSERT_TRUE(read->Read(stream));
    ASSERT_EQ(read->mPlayerInfoCount, 2u);
    EXPECT_EQ(read->mPlayerInfo[0].mGuid.mValue, 0x0102030405060708u);
    EXPECT_EQ(read->mPlayerInfo[0].mGuid.mSystemIndex, cNetGuid::NO_SYSTEM_INDEX) << "the index does not travel";
    EXPECT_EQ(read->mPlayerInfo[0].mPlatformUserId, 0x1112131415161718u);
    EXPECT_STREQ(read->mPlayerInfo[0].mName.AsChar(), "Pilot");
    EXPECT_STREQ(read->mPlayerInfo[1].mName.AsChar(), "");

    VString text;
    // Set by hand because Dump prints the kind in brackets and this message was never sent.
    read->mKind = eMsgKind::GameSys;
    read->Dump(&text, true);
    const std::string dump = text.AsChar();
    EXPECT_NE(dump.find("[GameSys]: mt_AllPlayerNetworkInfoFromHost: "), std::string::npos);
    // One placeholder for each of the two records; the single-player message further down prints
    // just one.
    EXPECT_NE(dump.find("\n\tmPlayerInfo = <TODO> <TODO> \n"), std::string::npos) << dump;
    sent->Release();
    read->Release();

    cMsgPlayerNetworkInfo* one = CreateMsgPlayerNetworkInfo();
    ASSERT_NE(one, nullptr);
    EXPECT_STREQ(one->mPlayerInfo.mName.AsChar(), "Unknown player");
    one->Dump(&text, false);
    EXPECT_NE(std::string(text.AsChar()).find("\n\tmPlayerInfo = <TODO>\n"), std::string::npos);
    one->Release();
}

// Uses a bare manager, so the host record that the fixture would make is set up here. Both
// messages run, and the session state must be the same afterwards.
TEST(cNetworkHandshakeMessages, SettingsNoticesRunWithoutEffect)
{
    cNetworkManager network;
    network.GetPlayerManager()->SetHostPlayer(true);
    cMsgPilotSettingsChanged* pilot = CreateMsgPilotSettingsChanged();
    cMsgGunnerSettingsChanged* gunner = CreateMsgGunnerSettingsChanged();
    ASSERT_NE(pilot, nullptr);
    ASSERT_NE(gunner, nullptr);
    pilot->mToDo = "x";
    network.SendSystemMessage(pilot, cNetworkManager::TARGET_ALL, 0.0f);
    network.SendSystemMessage(gunner, cNetworkManager::TARGET_ALL, 0.0f);
    EXPECT_EQ(network.GetState(), cNetworkManager::STATE_NO_SESSION);
}
