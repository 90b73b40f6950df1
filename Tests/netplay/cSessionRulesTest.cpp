/*
 * Checks the rules of a session seen from a host in play with one joiner: whose packets count, who
 * may send which message, how frame offsets steer the clock, and what a refused or lost peer
 * leaves behind. The fixture adds the joiner's record and enters play. A test then feeds bytes in
 * through Receive, steps the network manager and reads the outcome from mExecuted, the drop and
 * refusal counters, or the packets and closed connections kept in mLink. Clock tests also write a
 * player record's fields directly to set up a given history.
 */
#include "msggen/msGenAllPlayerNetworkInfoFromHost.h"
#include "msggen/msGenChangeNetEntityID.h"
#include "msggen/msGenMultiGameSettings.h"
#include "msggen/msGenPlayerNetworkInfo.h"
#include "msggen/msGenSetUnitRunsOnAll.h"
#include "msggen/msGenStartGame.h"
#include "msggen/msGenStartLevelLoading.h"
#include "msggen/msGenStringTableCheck.h"
#include "msggen/msGenUnregisterEntityID.h"
#include "net/cLobbyInfo.h"
#include "net/cMsgStream.h"
#include "net/cNetEntityTable.h"
#include "net/cNetTestPeer.h"
#include "net/cNetworkPlayer.h"
#include "net/cNetworkPlayerInfo.h"
#include "net/cNetworkSessionSettings.h"
#include "net/cPlatformManager.h"
#include "core/iGameAppFrame.h"
#include "states/cGameState.h"
#include "ui/cGuiOverlay.h"
#include "ui/cMenuSystem.h"
#include "mission/cLevelTable.h"

#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"
#include "netplay/cGamePacketBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr uint64_t JOINER_GUID = 0xD1;
constexpr uint8_t SYSTEM = PACKET_SYSTEM_KIND;

// A host in play with a joiner's record as peer 1.
class cSessionRulesTest : public cNetTestPeer
{
protected:
    // The record goes in before play starts, and one update has run by the time a test begins.
    // That is why the tests ask GetFrameNumber for the current frame instead of assuming a count.
    void SetUp() override
    {
        cNetTestPeer::SetUp();
        AddRemote(1, JOINER_GUID);
        mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
        mNetwork.Update();
    }

    // Null passes through, so a message that could not be created can still sit in a case table.
    // The id set here is the entity the message is about, which the ownership check looks at.
    static cMsgBase* WithNetId(cMsgBase* msg, uint32_t id)
    {
        if (msg)
            msg->mNetId = id;
        return msg;
    }
};

// Hands its own fields out by reference, so whatever the network code writes to the application
// can be read straight from the object.
class cAppFrame : public VisionApp_cl, public iGameAppFrame
{
public:
    bool& GamePaused() override { return mPaused; }
    uint32_t& PlayStepCount() override { return mSteps; }
    bool& QuitRequested() override { return mQuit; }
    bool& ClampFrameTime() override { return mClamp; }
    bool mPaused = false;
    uint32_t mSteps = 0;
    bool mQuit = false;
    bool mClamp = true;
};

// The entity is named in the message's own field, not in mNetId, so the rights check has to look
// inside the message to refuse a foreign id.
cMsgBase* Unregister(uint32_t id)
{
    cMsgUnregisterEntityID* msg = CreateMsgUnregisterEntityID();
    if (msg)
        msg->mUnregisterID = id;
    return msg;
}

// Fills in only the id to change to. The entity that is to change is named by mNetId, which the
// callers add through WithNetId.
cMsgBase* ChangeId(uint32_t newId)
{
    cMsgChangeNetEntityID* msg = CreateMsgChangeNetEntityID();
    if (msg)
        msg->mNewNetID = newId;
    return msg;
}
}

// The sender in the header has to agree with the record of the connection the packet came on. Each
// packet carries two probes, and it either runs both or runs neither and adds exactly one to the
// drop count, so a packet is taken or dropped as a whole.
TEST_F(cSessionRulesTest, APacketCountsOnlyFromTheRecordItsHeaderNames)
{
    struct Case
    {
        const char* name;
        uint32_t headerSender;
        uint64_t connection;
        bool counts;
    };
    const Case cases[] = {
        {"the joiner as itself", 1, JOINER_GUID, true},
        {"the joiner as the host", 0, JOINER_GUID, false},
        {"the joiner as peer 3, who has no record", 3, JOINER_GUID, false},
        {"the joiner as peer 9, beyond the table", 9, JOINER_GUID, false},
        {"a connection without a record", 1, 0xEE, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mExecuted.clear();
        const uint32_t droppedBefore = Players().GetDroppedPacketCount();
        // The packet is meant for the frame after the current one, so it is still ahead when it
        // arrives, and the two steps below carry the game past it.
        Receive(GamePacketBytes(cNetworkPlayerManager::PACKET_COMMAND, c.headerSender, mNetwork.GetFrameNumber() + 1,
                       {Probe(1), Probe(2)}),
                c.connection);
        Step();
        Step();
        EXPECT_EQ(mExecuted.size(), c.counts ? 2u : 0u);
        EXPECT_EQ(Players().GetDroppedPacketCount(), droppedBefore + (c.counts ? 0u : 1u));
        for (const cExecuted& executed : mExecuted)
            EXPECT_FALSE(executed.isLocal) << "a packet that travelled is never our own";
    }
    // Asked once after all the cases, so it covers the probes of the dropped packets as well as
    // those that ran.
    EXPECT_TRUE(ProbePoolIsWhole());
}

// Each packet here comes from the joiner under its proper index, so a refusal can rest only on the
// message type or on the entity id it names. A refused message adds one to the count and an
// allowed one leaves it alone.
TEST_F(cSessionRulesTest, EachTypeComesOnlyFromWhoMaySendIt)
{
    struct Case
    {
        const char* name;
        uint8_t kind;
        cMsgBase* msg;
        bool refused;
    };
    constexpr uint32_t HOST_ID = 5;            // an id peer 0 handed out
    // Peer 1's ids start at 16384, so this is 16389, slot 5 of its range.
    constexpr uint32_t JOINER_ID = 16384 + 5;  // one of peer 1
    // A change of id needs both ends in the sender's range: 16389 to 16390 is allowed, while 5 to
    // 16390 and 16389 to 6 are refused. 16384 is refused too, although it lies in the range,
    // because it is slot 0.
    const Case cases[] = {
        {"StartLevelLoading", SYSTEM, CreateMsgStartLevelLoading(), true},
        {"StartGame", SYSTEM, CreateMsgStartGame(), true},
        {"StringTableCheck", SYSTEM, CreateMsgStringTableCheck(), true},
        {"AllPlayerNetworkInfoFromHost", SYSTEM, CreateMsgAllPlayerNetworkInfoFromHost(), true},
        {"MultiGameSettings", SYSTEM, CreateMsgMultiGameSettings(), true},
        {"UnregisterEntityID of the host's id", cNetworkPlayerManager::PACKET_COMMAND, Unregister(HOST_ID), true},
        {"UnregisterEntityID of its own id", cNetworkPlayerManager::PACKET_COMMAND, Unregister(JOINER_ID), false},
        {"SetUnitRunsOnAll of the host's entity", cNetworkPlayerManager::PACKET_COMMAND,
         WithNetId(CreateMsgSetUnitRunsOnAll(), HOST_ID), true},
        {"SetUnitRunsOnAll of its own entity", cNetworkPlayerManager::PACKET_COMMAND,
         WithNetId(CreateMsgSetUnitRunsOnAll(), JOINER_ID), false},
        {"ChangeNetEntityID of the host's entity", cNetworkPlayerManager::PACKET_COMMAND,
         WithNetId(ChangeId(JOINER_ID + 1), HOST_ID), true},
        {"ChangeNetEntityID into the host's range", cNetworkPlayerManager::PACKET_COMMAND,
         WithNetId(ChangeId(HOST_ID + 1), JOINER_ID), true},
        {"ChangeNetEntityID into slot 0", cNetworkPlayerManager::PACKET_COMMAND, WithNetId(ChangeId(16384), JOINER_ID),
         true},
        {"ChangeNetEntityID of its own, into its own range", cNetworkPlayerManager::PACKET_COMMAND,
         WithNetId(ChangeId(JOINER_ID + 1), JOINER_ID), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t refusedBefore = mNetwork.GetRefusedMessageCount();
        Receive(GamePacketBytes(c.kind, 1, mNetwork.GetFrameNumber() + 1, {c.msg}), JOINER_GUID);
        Step();
        Step();
        EXPECT_EQ(mNetwork.GetRefusedMessageCount(), refusedBefore + (c.refused ? 1u : 0u));
        EXPECT_EQ(mNetwork.GetState(), cNetworkManager::STATE_IN_GAME) << "nothing the joiner may not send ran";
    }
}

// A message sent from inside one step has run by the end of the next, marked as local. It takes
// the same road as the travelled ones but must not be counted as refused.
TEST_F(cSessionRulesTest, ThisPeersOwnPacketsAreLocalAndKeepTheirRights)
{
    Step([&] { mNetwork.Send(nullptr, Probe(7)); });
    Step();
    ASSERT_EQ(mExecuted.size(), 1u);
    EXPECT_TRUE(mExecuted[0].isLocal);
    EXPECT_EQ(mNetwork.GetRefusedMessageCount(), 0u);
}

// The header holds only the low 16 bits of the frame, so the offset has to survive one side
// passing 65535 before the other. With 65534 local frames and a sender 3 ahead, the header says
// (65534 + 3 + 1) & 0xFFFF = 2, and the offset must still come out as 3, not as some 65000 frames
// behind.
TEST_F(cSessionRulesTest, PeersInStepReadNoOffsetAcrossTheSixteenBitFold)
{
    cNetworkPlayer* joiner = Players().GetPlayer(1);
    struct Case
    {
        uint32_t localFrames;  // steps run before the packet arrives
        uint32_t remoteAhead;  // frames the sender runs ahead
        float offset;
    };
    const Case cases[] = {{10, 0, 0.0f}, {10, 2, 2.0f}, {65540, 0, 0.0f}, {65534, 3, 3.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.localFrames);
        // Leaving play and coming back starts the frame count again, which the header frame worked
        // out below depends on. It also has to clear the previous case's samples, or the offset
        // would be a mean over several cases.
        mNetwork.SetState(cNetworkManager::STATE_LOADED_WAITING);
        mNetwork.Update();
        mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
        for (uint32_t i = 0; i < c.localFrames; ++i)
            mNetwork.Update();
        // The header names the frame its messages run in: the sender's own plus one.
        const uint32_t headerFrame = (c.localFrames + c.remoteAhead + 1) & 0xFFFFu;
        std::vector<uint8_t> packet = GamePacketBytes(cNetworkPlayerManager::PACKET_COMMAND, 1, headerFrame, {});
        const uint32_t sentMs = mClockMs;  // no time in transit
        // The send time sits right after the packet's first byte. Setting it to the receiver's own
        // clock makes the transit zero, so the offset measured is frames alone.
        std::memcpy(packet.data() + 1, &sentMs, 4);
        Receive(packet, JOINER_GUID);
        EXPECT_NEAR(joiner->mFrameOffset, c.offset, 1e-4f);
        Players().UpdateClockSpeed(mNetwork.GetFrameNumber());
        // Only the cases in step promise normal speed; for a sender that is ahead the speed is
        // left unchecked.
        if (c.offset == 0.0f)
        {
            EXPECT_FLOAT_EQ(Players().GetClockSpeed(), 1.0f);
        }
    }
}

// Old samples speak of frames from a count that has ended, so they must not steer the next one.
// The sample frame goes to 0xFFFFFFFF and not to 0, since 0 is a frame a sample can really have.
TEST_F(cSessionRulesTest, SamplesGoWhenFramesStartAgain)
{
    cNetworkPlayer* joiner = Players().GetPlayer(1);
    joiner->mFrameOffset = 30.0f;
    joiner->mSampleFrame = 1;
    mNetwork.SetState(cNetworkManager::STATE_NO_SESSION);
    mNetwork.Update();
    EXPECT_EQ(joiner->mFrameOffset, 0.0f);
    EXPECT_EQ(joiner->mSampleFrame, 0xFFFFFFFFu);
}

// An idle step in play has to send one reliable packet made of the header alone, because the
// joiner takes its clock samples from those headers. The list is cleared first so that only this
// step's packet is counted.
TEST_F(cSessionRulesTest, EveryOtherPeerHearsFromUsEachStepInPlay)
{
    mLink.mPackets.clear();
    Step();
    ASSERT_EQ(mLink.mPackets.size(), 1u) << "an idle step still tells the joiner our frame";
    EXPECT_EQ(mLink.mPackets[0].guid, JOINER_GUID);
    EXPECT_EQ(mLink.mPackets[0].bytes.size(), cNetworkPlayerManager::COMMAND_HEADER_BYTES);
    EXPECT_TRUE(mLink.mPackets[0].reliable);

    mLink.mPackets.clear();
    mNetwork.SetState(cNetworkManager::STATE_LOADED_WAITING);
    Step();
    EXPECT_TRUE(mLink.mPackets.empty()) << "out of play nothing needs a clock";
}

// 0xBAD knocks while slot 1 is taken, so its connection is closed and the joiner's entry stays as
// it was. When the joiner is lost, the player count, its record, its settings entry and the lobby
// text must all follow, or the slot could not be given to the next one.
TEST_F(cSessionRulesTest, ASecondJoinerIsRefusedAndALostOneLeavesItsSlot)
{
    mNetwork.GetSessionSettings().GetPlayerInfo(1)->mName = "joiner";
    Players().OnNewIncomingConnection(cNetGuid{0xBAD, 3});
    ASSERT_EQ(mLink.mClosed.size(), 1u);
    EXPECT_EQ(mLink.mClosed[0], 0xBADu);
    EXPECT_EQ(mNetwork.GetPlayerCount(), 2u);
    EXPECT_EQ(mNetwork.GetSessionSettings().GetPlayerInfo(1)->mGuid.mValue, JOINER_GUID);

    Players().OnConnectionLost(cNetGuid{JOINER_GUID, 0});
    EXPECT_EQ(mNetwork.GetPlayerCount(), 1u);
    EXPECT_EQ(Players().GetPlayer(1), nullptr);
    EXPECT_TRUE(mNetwork.GetSessionSettings().GetPlayerInfo(1)->IsFree());
    // The platform manager may be absent; the expected text then stands on both sides.
    EXPECT_STREQ(mNetwork.GetPlatformManager() ? mNetwork.GetPlatformManager()->GetLobbyInfo().mOther
                                               : "-= NOT CONNECTED =-",
                 "-= NOT CONNECTED =-");
    Players().UpdateClockSpeed(mNetwork.GetFrameNumber());
    EXPECT_FLOAT_EQ(Players().GetClockSpeed(), 1.0f);

    // The slot is free again: the next joiner takes it.
    Players().OnNewIncomingConnection(cNetGuid{0xD2, 4});
    EXPECT_EQ(mNetwork.GetPlayerCount(), 2u);
    // Still the single close of 0xBAD: the new joiner was let in.
    EXPECT_EQ(mLink.mClosed.size(), 1u);
}

// The wait for everyone to load must not hang on a peer that has gone. Peer 0 is loaded and peer 1
// is not, so the first answer is no; once peer 1 disconnects, the answer turns to yes without
// another MarkLoaded.
TEST_F(cSessionRulesTest, AllLoadedIsTestedAgainWhenAPeerGoes)
{
    mNetwork.SetState(cNetworkManager::STATE_LOADED_WAITING);
    ASSERT_TRUE(Players().MarkLoaded(0));
    EXPECT_FALSE(Players().TakeAllLoaded()) << "the joiner has not loaded";
    Players().OnDisconnected(cNetGuid{JOINER_GUID, 0});
    EXPECT_TRUE(Players().TakeAllLoaded());
}

// OnPeerStarted puts this peer at index 1, as a joiner. Starting a level from the menu must not
// carry that over: it has to end with one record, index 0 and the host's role.
TEST_F(cSessionRulesTest, LeavingDropsEveryRecordAndALevelAfterIsPeerZeroAlone)
{
    mNetwork.LeaveSession();
    EXPECT_EQ(mNetwork.GetPlayerCount(), 0u);

    // A level of its own, even from a joiner's records that were never left.
    Players().OnPeerStarted("", cNetGuid{0x20, 0});
    ASSERT_EQ(mNetwork.GetLocalPeerIndex(), 1u);
    cLevelInfo level;
    snprintf(level.mName, sizeof(level.mName), "%s", "outpost");
    ASSERT_TRUE(cLevelTable::SetLevels(&level, 1));
    cMenuSystem menus;
    EXPECT_TRUE(menus.StartLevel(0));
    EXPECT_EQ(mNetwork.GetPlayerCount(), 1u);
    EXPECT_EQ(mNetwork.GetLocalPeerIndex(), 0u);
    EXPECT_TRUE(mNetwork.IsHost());
    // Current level and level table are reached through static calls and outlive the fixture, so
    // both are reset for the tests that follow.
    cGameState::SetCurrentLevel(nullptr);
    cLevelTable::Clear();
}

// The clamp is off only while two players are in play. It has to change within SetState and
// OnConnectionLost themselves, as no update runs between those calls and the checks.
TEST_F(cSessionRulesTest, PeersInPlayCatchUpAndHiddenOverlaysHoldPlaySteps)
{
    cAppFrame frame;
    Vision::SetApplication(&frame);
    mNetwork.SetState(cNetworkManager::STATE_LOADED_WAITING);
    mNetwork.Update();
    EXPECT_TRUE(frame.mClamp);
    EXPECT_EQ(frame.mSteps, 0u);
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    EXPECT_FALSE(frame.mClamp) << "two players in play: a slow frame's time is caught up";
    Players().OnConnectionLost(cNetGuid{JOINER_GUID, 0});
    EXPECT_TRUE(frame.mClamp) << "alone again: one step a frame at most";

    cGuiOverlay overlay;
    // Each update in play adds one play step, so two make 2. A hidden overlay puts the count back
    // to 0, and after it is shown again counting starts from 1.
    mNetwork.Update();
    mNetwork.Update();
    EXPECT_EQ(frame.mSteps, 2u);
    overlay.SetHidden(true);
    mNetwork.Update();
    EXPECT_EQ(frame.mSteps, 0u);
    overlay.SetHidden(false);
    mNetwork.Update();
    EXPECT_EQ(frame.mSteps, 1u);
    // The frame lives on this function's stack, so the global pointer to it must go before the
    // test returns.
    Vision::SetApplication(nullptr);
}

// A silent peer is treated as falling behind, but only once a grace has passed. At frame 600 with
// the last sample at 100, the minimum offset sinks from 0.4 to below -60, while the clock stays at
// 1.0 because the speed's dead band is judged by the mean of 0.4 and not by the aged value.
TEST_F(cSessionRulesTest, QuietPeersAgeOnlyPastTheGraceAndOnlyOutsideTheDeadBand)
{
    cNetworkPlayer* joiner = Players().GetPlayer(1);
    // At local frame 5 the grace reaches back before frame 0: nothing ages.
    joiner->mFrameOffset = 0.0f;
    joiner->mSampleFrame = 0;
    EXPECT_FLOAT_EQ(Players().GetMinFrameOffset(5), 0.0f);
    // Silent for 500 frames with a mean inside the dead band: normal speed all the same.
    joiner->mFrameOffset = 0.4f;
    joiner->mSampleFrame = 100;
    Players().UpdateClockSpeed(600);
    EXPECT_FLOAT_EQ(Players().GetClockSpeed(), 1.0f);
    EXPECT_LT(Players().GetMinFrameOffset(600), -60.0f);
}

TEST_F(cSessionRulesTest, OneJitteryTransitMovesTheOffsetByAFractionOnly)
{
    cNetworkPlayer* joiner = Players().GetPlayer(1);
    // Seven packets exactly in step, then one 40 ms late: the mean moves by 0.8 / 8.
    for (int i = 0; i < 8; ++i)
        joiner->AddClockSample(1000, i < 7 ? 1000 : 960, 1000, 11, 1.0f, 10, 0.05f);
    EXPECT_NEAR(joiner->mFrameOffset, 0.1f, 1e-4f);
}

// The GUID inside the message has to be that of the connection it came on. A forged one must
// change nothing: not the entry it names, not the sender's own, and no free entry may be filled.
TEST_F(cSessionRulesTest, AJoinersPlayerInfoSpeaksOnlyForItsOwnConnection)
{
    cNetworkSessionSettings& settings = mNetwork.GetSessionSettings();
    settings.mPlayerInfos[0].mGuid.mValue = 0x10;
    settings.mPlayerInfos[0].mName = "Host";
    auto infoFrom = [&](uint64_t guid, const char* name) {
        cMsgPlayerNetworkInfo* info = CreateMsgPlayerNetworkInfo();
        if (info)
        {
            info->mPlayerInfo.mGuid.mValue = guid;
            info->mPlayerInfo.mName = name;
        }
        // The header is honest, so only the GUID in the message is forged. No step follows, yet
        // the last case finds its name taken over: this message acts on arrival and does not wait
        // for the frame in its header.
        Receive(GamePacketBytes(SYSTEM, 1, mNetwork.GetFrameNumber() + 1, {info}), JOINER_GUID);
    };
    const struct
    {
        const char* name;
        uint64_t guid;
    } forged[] = {{"the host's GUID", 0x10}, {"a GUID of no connection", 0x77}, {"GUID 0", 0}};
    for (const auto& c : forged)
    {
        SCOPED_TRACE(c.name);
        infoFrom(c.guid, "Forger");
        EXPECT_EQ(AsText(settings.mPlayerInfos[0].mName), "Host");
        EXPECT_EQ(settings.mPlayerInfos[0].mGuid.mValue, 0x10u);
        EXPECT_EQ(settings.mPlayerInfos[1].mGuid.mValue, JOINER_GUID);
        EXPECT_NE(AsText(settings.mPlayerInfos[1].mName), "Forger");
        EXPECT_TRUE(settings.mPlayerInfos[2].IsFree());
        EXPECT_TRUE(settings.mPlayerInfos[3].IsFree());
    }
    // Its own, under its connection's GUID, is taken into its own entry.
    infoFrom(JOINER_GUID, "Gunner");
    EXPECT_EQ(AsText(settings.mPlayerInfos[1].mName), "Gunner");
    EXPECT_TRUE(settings.mPlayerInfos[2].IsFree());
}
