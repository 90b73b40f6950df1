/*
 * Checks how the manager carries game messages from Send to execution. A message sent during a
 * step waits in the outgoing queue until Flush, which packs it for its target peers; this peer's
 * share comes back through its own packet into the command queue, and Update runs it in a later
 * frame. The probes come from a pool of 32, so a message that is not released shows up as a null
 * probe or a raised null-send count. The order inside Step, Update then the game's work then
 * Flush, is what the expected frame numbers rest on.
 */
#include "net/cNetworkManager.h"

#include "net/cNetTestPeer.h"
#include "net/cTestNetEntity.h"
#include "msggen/msGenPlatformMessage.h"
#include "msggen/msGenSetUnitServerPeer.h"
#include "net/cMsgStream.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkPlayerManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using cNetworkManagerTest = cNetTestPeer;
}

// Update raises the frame to 1 before the message is sent, Flush moves it to the command queue,
// and the Update of frame 2 runs it.
TEST_F(cNetworkManagerTest, MessageSentInPlayRunsOnceOneStepLaterHereToo)
{
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    Step([&] { mNetwork.Send(nullptr, Probe(7)); });
    EXPECT_TRUE(mExecuted.empty()) << "nothing takes effect in the step it was sent";
    EXPECT_EQ(mNetwork.GetCommandQueueCount(), 1u) << "it came back through this peer's own packet";

    Step();
    ASSERT_EQ(mExecuted.size(), 1u);
    EXPECT_EQ(mExecuted[0].frame, 2u) << "sent in frame 1, it runs in frame 2";
    EXPECT_TRUE(mExecuted[0].isLocal);
    EXPECT_EQ(mExecuted[0].kind, eMsgKind::Cmd);
    EXPECT_EQ(mExecuted[0].senderPeer, 0u);

    Step();
    Step();
    EXPECT_EQ(mExecuted.size(), 1u) << "executed once";
    EXPECT_TRUE(mLink.mPackets.empty()) << "alone, nothing goes out to the network";
}

TEST_F(cNetworkManagerTest, DelayAddsWholeSteps)
{
    struct Case
    {
        float seconds;
        uint32_t stepsLater;
    };
    // The result is one step plus the delay rounded to steps of 0.05 s: 0.074 s is 1.48 steps, so
    // 1 + 1 = 2; 0.076 s is 1.52, so 2 + 1 = 3; 0.5 s gives 10 + 1 = 11. A negative delay counts
    // as none.
    const Case cases[] = {{0.0f, 1}, {-3.0f, 1}, {0.05f, 2}, {0.074f, 2}, {0.076f, 3}, {0.5f, 11}};
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    for (uint32_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].seconds);
        mExecuted.clear();
        uint32_t sentIn = 0;
        Step([&] {
            sentIn = mNetwork.GetFrameNumber();
            mNetwork.SendDelayed(nullptr, Probe(i), cNetworkManager::TARGET_ALL, cases[i].seconds);
        });
        // The limit of 20 lies above the longest case, 11, so a message that never runs ends in a
        // failure and not in an endless loop.
        for (int step = 0; step < 20 && mExecuted.empty(); ++step)
            Step();
        ASSERT_EQ(mExecuted.size(), 1u);
        EXPECT_EQ(mExecuted[0].frame - sentIn, cases[i].stepsLater);
    }
}

TEST(cNetworkManager, SecondsBecomeRoundedWholeSteps)
{
    struct Case
    {
        float seconds;
        uint16_t frames;
    };
    // The result must fit 16 bits, so 1e9 s and infinity stop at 65535, while NaN and negative
    // times become 0. The pairs around 0.025 and 0.075 s show rounding to the nearest step.
    const Case cases[] = {
        {-3.0f, 0}, {0.0f, 0}, {0.024f, 0}, {0.026f, 1}, {0.074f, 1}, {0.076f, 2}, {5.0f, 100},
        {1.0e9f, 65535}, {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 65535},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(cNetworkManager::SecondsToFrames(c.seconds, 0.05f), c.frames);
    }
    EXPECT_EQ(cNetworkManager::SecondsToFrames(1.0f, 0.0f), 0) << "no step length, no delay";
}

TEST_F(cNetworkManagerTest, OutsideASessionSendsGiveTheMessageBackAtOnce)
{
    for (int state : {cNetworkManager::STATE_NO_SESSION, cNetworkManager::STATE_LEVEL_LOADING})
    {
        SCOPED_TRACE(state);
        mNetwork.SetState(state);
        // Twice the pool's capacity: every one must have gone back.
        for (int i = 0; i < 64; ++i)
        {
            // If Send kept even one message, the pool would run dry within the 64 rounds and a
            // probe would come back null.
            cMsgSetUnitServerPeer* msg = Probe(1);
            ASSERT_NE(msg, nullptr) << "taken " << i;
            mNetwork.Send(nullptr, msg);
        }
        EXPECT_EQ(mNetwork.GetOutgoingCount(), 0u);
    }
}

// A message for everybody would leave 1 in the command queue after its step; this one must leave
// 0, because this peer is not among its targets.
TEST_F(cNetworkManagerTest, OthersOnlyTargetReachesNobodyWhenAlone)
{
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    for (int i = 0; i < 64; ++i)
    {
        Step([&] { mNetwork.Send(nullptr, Probe(1), cNetworkManager::TARGET_OTHERS); });
        ASSERT_EQ(mNetwork.GetCommandQueueCount(), 0u);
    }
    Step();
    EXPECT_TRUE(mExecuted.empty());
    EXPECT_TRUE(mLink.mPackets.empty());
}

TEST_F(cNetworkManagerTest, BurstPastThePoolDropsTheOverflowAndCountsIt)
{
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    Step([&] {
        for (uint32_t i = 0; i < 40; ++i)
            mNetwork.Send(nullptr, Probe(i));  // the pool holds 32
    });
    // Probe returns null for tags 32 to 39, and Send counts those 8 nulls without failing. Nothing
    // returns to the pool within the step, as messages run only in the next Update.
    EXPECT_EQ(mNetwork.GetNullSendCount(), 8u);
    Step();
    ASSERT_EQ(mExecuted.size(), 32u);
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_EQ(mExecuted[i].serverPeer, i) << "in the order they were sent";

    // The other three ways of sending count a null as well: 8 + 3 = 11.
    mNetwork.SendDelayed(nullptr, nullptr, cNetworkManager::TARGET_ALL, 1.0f);
    mNetwork.SendDirect(nullptr, nullptr, cNetworkManager::TARGET_ALL);
    mNetwork.SendSystemMessage(nullptr, cNetworkManager::TARGET_ALL, 0.0f);
    EXPECT_EQ(mNetwork.GetNullSendCount(), 11u);
    EXPECT_TRUE(ProbePoolIsWhole()) << "every message went back to its pool after running";
}

// The owner follows from the id: one slot range past the start lies in peer 1's range, so that
// message goes only to GUID 0xB0B.
TEST_F(cNetworkManagerTest, EntityOwnerTargetGoesToThePeerThatOwnsTheId)
{
    AddRemote(1, 0xB0B);
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    cTestNetEntity remoteOwned;
    cTestNetEntity unnamed;
    ASSERT_TRUE(mNetwork.GetEntityTable()->SetAt(&remoteOwned, NET_ID_SLOTS_PER_PEER + 5));

    Step([&] { mNetwork.Send(&remoteOwned, Probe(1), cNetworkManager::TARGET_ENTITY_OWNER); });
    EXPECT_EQ(mNetwork.GetCommandQueueCount(), 0u) << "not for this peer";
    // One packet and not two: the message shares the packet that peer 1 gets for this step anyway.
    ASSERT_EQ(mLink.mPackets.size(), 1u);
    EXPECT_EQ(mLink.mPackets[0].guid, 0xB0Bu);
    EXPECT_TRUE(mLink.mPackets[0].reliable);

    mLink.mPackets.clear();
    Step([&] { mNetwork.Send(&unnamed, Probe(2), cNetworkManager::TARGET_ENTITY_OWNER); });
    EXPECT_EQ(mNetwork.GetCommandQueueCount(), 1u) << "an entity without id belongs to the host";
    EXPECT_TRUE(OnlyHeadersWentOut());
}

// The id is from peer 1's range, yet once the entity runs on all peers its messages no longer
// travel: those for others are dropped before they are queued, and those for all reach only this
// peer.
TEST_F(cNetworkManagerTest, NewsOfAnEntityRunningOnAllPeersStaysHere)
{
    AddRemote(1, 0xB0B);
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    cTestNetEntity shared;
    cNetEntityTable& table = *mNetwork.GetEntityTable();
    ASSERT_TRUE(table.SetAt(&shared, NET_ID_SLOTS_PER_PEER + 5));
    table.RunOnAllPeers(&shared);

    mNetwork.Send(&shared, Probe(1), cNetworkManager::TARGET_OTHERS);
    EXPECT_EQ(mNetwork.GetOutgoingCount(), 0u) << "dropped at once";
    Step([&] { mNetwork.Send(&shared, Probe(2), cNetworkManager::TARGET_ALL); });
    EXPECT_TRUE(OnlyHeadersWentOut());
    EXPECT_EQ(mNetwork.GetCommandQueueCount(), 1u);
    Step([&] { mNetwork.Send(&shared, Probe(3), cNetworkManager::TARGET_HOST); });
    EXPECT_TRUE(OnlyHeadersWentOut()) << "peer 0 is this one";
}

TEST_F(cNetworkManagerTest, LeavingLevelLoadingEmptiesTheQueuesAndTheIds)
{
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    Step([&] {
        mNetwork.Send(nullptr, Probe(1));
        mNetwork.SendDelayed(nullptr, Probe(2), cNetworkManager::TARGET_ALL, 5.0f);
    });
    // This step's Update runs probe 1. Probe 2, delayed by 100 steps, and the new probe 3 are
    // still waiting when the session ends.
    Step([&] { mNetwork.Send(nullptr, Probe(3)); });
    ASSERT_GT(mNetwork.GetCommandQueueCount() + mNetwork.GetOutgoingCount(), 0u);
    cTestNetEntity entity;
    ASSERT_EQ(mNetwork.GetEntityTable()->Register(&entity), 1u);

    mNetwork.SetState(cNetworkManager::STATE_LEVEL_LOADING);
    mNetwork.SetState(cNetworkManager::STATE_NO_SESSION);
    EXPECT_EQ(mNetwork.GetCommandQueueCount(), 0u);
    EXPECT_EQ(mNetwork.GetOutgoingCount(), 0u);
    EXPECT_EQ(mNetwork.GetFrameNumber(), 0u);
    EXPECT_EQ(mNetwork.GetEntityTable()->Get(1), nullptr);
    EXPECT_FALSE(mNetwork.GetEntityTable()->IsUnregisterEnabled());
    EXPECT_TRUE(ProbePoolIsWhole()) << "every queued message is back in its pool";
}

TEST_F(cNetworkManagerTest, FramesCountOnlyInPlay)
{
    const struct
    {
        int state;
        uint32_t frameAfterTwoSteps;
        bool running;
    } cases[] = {{cNetworkManager::STATE_NO_SESSION, 0, true},   {cNetworkManager::STATE_LEVEL_LOADING, 0, true},
                 {cNetworkManager::STATE_SCENE_LOADING, 0, false}, {cNetworkManager::STATE_LOADED_WAITING, 0, false},
                 {cNetworkManager::STATE_IN_GAME, 2, true}};
    // One manager passes through the five states, with STATE_IN_GAME last, so its 2 frames are
    // counted from 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        mNetwork.SetState(c.state);
        Step();
        Step();
        EXPECT_EQ(mNetwork.GetFrameNumber(), c.frameAfterTwoSteps);
        EXPECT_EQ(mNetwork.GetPlayStepCount(), c.frameAfterTwoSteps);
        EXPECT_EQ(mNetwork.IsGameRunning(), c.running);
    }
}

TEST(cNetworkManager, IsHostBeforeAnySession)
{
    cNetworkManager network;
    EXPECT_TRUE(network.IsHost());
    EXPECT_EQ(network.GetLocalPeerIndex(), 0u);
    EXPECT_EQ(network.GetPlayerCount(), 0u);
    EXPECT_EQ(network.GetState(), cNetworkManager::STATE_NO_SESSION);
    // Peer 0 owns the ids below 16384, so these two calls test both sides of the border.
    EXPECT_TRUE(network.IsLocallyOwnedId(16383));
    EXPECT_FALSE(network.IsLocallyOwnedId(16384));
    EXPECT_EQ(cNetworkManager::Instance(), &network);
}

// No host record is made here, so Flush has nobody to deliver to and must still release the
// messages. If it kept any, the next round would create fewer than 32 and the null-send count
// would rise.
TEST(cNetworkManager, WithoutAnyRecordFlushGivesEveryMessageBack)
{
    cNetworkManager network;
    network.SetState(cNetworkManager::STATE_IN_GAME);
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 32; ++i)
            network.Send(nullptr, CreateMsgSetUnitServerPeer());
        EXPECT_EQ(network.GetNullSendCount(), 0u) << "the last flush gave all 32 back";
        network.Flush();
        EXPECT_EQ(network.GetOutgoingCount(), 0u);
    }
}
