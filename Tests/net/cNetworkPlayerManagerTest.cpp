/*
 * Hand-built packets go in through Receive, and messages given to Send come out as bytes recorded
 * by the fixture's link, so the player manager is tested from both directions. In between,
 * commands and sync messages wait in queues until an Update reaches their frame, and the probes
 * that ran are logged in mExecuted. A message sent inside a Step is marked for the next frame,
 * which is why a test needs one more Step before it can see the result. The player records tie
 * this together: they decide who is sent to, whose loading report is awaited and whose packets
 * pull on the clock speed.
 */
#include "net/cNetworkPlayerManager.h"

#include "net/cNetTestPeer.h"
#include "core/cWarningCounter.h"
#include "msggen/msGenLevelLoadingReady.h"
#include "msggen/msGenPlatformMessage.h"
#include "msggen/msGenSetUnitServerPeer.h"
#include "net/cMsgStream.h"
#include "net/cNetworkPlayer.h"
#include "net/cNetworkPlayerInfo.h"
#include "net/cNetworkSessionSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
using cNetworkPlayerManagerTest = cNetTestPeer;

// A command packet as a peer writes it, with the given messages (released here).
std::vector<uint8_t> CommandPacket(uint32_t sender, uint32_t frame, std::initializer_list<cMsgBase*> msgs)
{
    // The escape byte puts the stamp marker and four bytes of time in front of the kind. With
    // sender, frame and clock speed the header comes to 1 + 4 + 1 + 1 + 2 + 4 = 13 bytes, the
    // offset at which tests below split a packet.
    cMsgStream packet(6000);
    packet.WriteEscByte(cNetworkPlayerManager::PACKET_COMMAND, true);
    packet.WriteUInt(sender, 8);
    packet.WriteUInt(frame, 16);
    packet.WriteF32(1.0f);
    for (cMsgBase* msg : msgs)
    {
        // A function that returns a value cannot use ASSERT, so a message that could not be made
        // is reported here and skipped, and the remaining ones are still written and released.
        EXPECT_TRUE(msg && msg->Write(packet));
        if (msg)
            msg->Release();
    }
    return std::vector<uint8_t>(packet.GetData(), packet.GetData() + packet.GetWritePos());
}

// A sync or system packet (no time stamp) carrying one message (released here).
std::vector<uint8_t> PlainPacket(uint8_t kind, uint32_t sender, uint32_t frame, cMsgBase* msg)
{
    // This header is 1 + 1 + 2 = 4 bytes, as the clock speed is left out along with the stamp.
    cMsgStream packet(2048);
    packet.WriteU8(kind);
    packet.WriteUInt(sender, 8);
    packet.WriteUInt(frame, 16);
    EXPECT_TRUE(msg && msg->Write(packet));
    if (msg)
        msg->Release();
    return std::vector<uint8_t>(packet.GetData(), packet.GetData() + packet.GetWritePos());
}

// The tag travels in mNewServerPeer and shows up as serverPeer in mExecuted, so a test can tell
// several probes apart. The delay is in frames and is added to the frame of the packet.
cMsgBase* DelayedProbe(uint32_t tag, uint16_t delay)
{
    cMsgSetUnitServerPeer* msg = CreateMsgSetUnitServerPeer();
    if (msg)
    {
        msg->mNewServerPeer = tag;
        msg->mDelay = delay;
    }
    return msg;
}

cMsgPlatformMessage* PlatformMessage(uint32_t bytes)
{
    cMsgPlatformMessage* msg = CreateMsgPlatformMessage();
    if (msg)
        msg->mBuffer.assign(bytes, 0xAB);
    return msg;
}

uint32_t StampOf(const std::vector<uint8_t>& packet)
{
    // The stamp starts at offset 1, behind the marker, so it is copied out instead of being read
    // through a misaligned pointer. The packet must hold at least 5 bytes, and since the low byte
    // comes first the value is right on a little-endian machine.
    uint32_t stamp = 0;
    std::memcpy(&stamp, packet.data() + 1, sizeof(stamp));
    return stamp;
}
}

TEST_F(cNetworkPlayerManagerTest, HostRecordIsMadeOnceAndIsTheLocalOne)
{
    // The next test finds two records after a single join without calling this, so the host's
    // record already stands here and the call must not add a second one.
    Players().SetHostPlayer(true);
    EXPECT_EQ(Players().GetPlayerCount(), 1u);
    ASSERT_NE(Players().GetLocalPlayer(), nullptr);
    EXPECT_EQ(Players().GetLocalPlayer()->GetPeerIndex(), 0u);
    EXPECT_EQ(Players().GetLocalPlayer()->GetBit(), 1u);
    EXPECT_TRUE(mNetwork.IsHost());

    Players().SetHostPlayer(false);
    EXPECT_EQ(Players().GetPlayerCount(), 0u);
    EXPECT_EQ(Players().GetLocalPlayer(), nullptr);
    EXPECT_TRUE(mNetwork.IsHost()) << "no record: this peer counts as the host";
}

TEST_F(cNetworkPlayerManagerTest, RemotePeersGetRecordsAsTheyConnectAndLoseThemAsTheyGo)
{
    // Host side: a joiner connects, later its connection is lost.
    const cNetGuid joiner{0x1234, 3};
    // Slot 0 is the host's, so the joiner gets index 1 and with it bit 1 << 1 = 2. These bits are
    // what the target masks given to Send are made of.
    Players().OnNewIncomingConnection(joiner);
    ASSERT_NE(Players().GetPlayer(1), nullptr);
    EXPECT_EQ(Players().GetPlayerCount(), 2u);
    EXPECT_EQ(mNetwork.GetSessionSettings().mPlayerInfos[1].mGuid, joiner);
    EXPECT_EQ(Players().GetPlayer(1)->GetBit(), 2u);
    Players().OnConnectionLost(joiner);
    EXPECT_EQ(Players().GetPlayer(1), nullptr);
    EXPECT_EQ(Players().GetPlayerCount(), 1u);
    Players().OnDisconnected(cNetGuid{});
    EXPECT_EQ(Players().GetPlayerCount(), 1u) << "an unknown peer going changes nothing";

    // Joining side: its own record is peer 1 and the local one.
    Players().OnPeerStarted("", cNetGuid{0x99, 0});
    EXPECT_EQ(mNetwork.GetLocalPeerIndex(), 1u);
    EXPECT_FALSE(mNetwork.IsHost());
    EXPECT_EQ(Players().GetPlayerCount(), 2u);
    // On the joining side the record at index 0 stands for the host, and accepting the connection
    // is what gives it the host's guid.
    Players().OnConnectionAccepted(cNetGuid{0x77, 0});
    EXPECT_EQ(mNetwork.GetSessionSettings().mPlayerInfos[0].mGuid.mValue, 0x77u);
    EXPECT_TRUE(mNetwork.IsConnectionAccepted());
}

TEST_F(cNetworkPlayerManagerTest, ARefusedPeerIsClosedAfterItsSendsAndLosesItsRecordWhenTheCloseIsReported)
{
    const cNetGuid joiner{0x4321, 3};
    Players().OnNewIncomingConnection(joiner);
    ASSERT_NE(Players().GetPlayer(1), nullptr);
    Players().ClosePeerAfterSends(0);
    Players().ClosePeerAfterSends(2);
    Players().ClosePeerAfterSends(200);
    EXPECT_TRUE(mLink.mClosedAfterSends.empty()) << "the local record, an empty slot and a bad index close nothing";
    Players().ClosePeerAfterSends(1);
    ASSERT_EQ(mLink.mClosedAfterSends.size(), 1u);
    EXPECT_EQ(mLink.mClosedAfterSends[0], joiner.mValue);
    EXPECT_NE(Players().GetPlayer(1), nullptr) << "the record stays until the close is reported";
    Players().OnDisconnected(joiner);
    EXPECT_EQ(Players().GetPlayer(1), nullptr);
    // The second joiner has a different guid, so getting a record shows that slot 1 was empty and
    // not that the old peer was recognised.
    Players().OnNewIncomingConnection(cNetGuid{0x5555, 4});
    EXPECT_NE(Players().GetPlayer(1), nullptr) << "the joining slot is free for the next joiner";
}

TEST_F(cNetworkPlayerManagerTest, AllLoadedOnlyOnceEveryRecordReported)
{
    AddRemote(1, 0x51);
    // MarkLoaded tells whether the peer has a record, not whether everybody is done. The flag
    // rises only with the report of peer 1, the last of the two records.
    EXPECT_TRUE(Players().MarkLoaded(0));
    EXPECT_FALSE(Players().TakeAllLoaded());
    EXPECT_FALSE(Players().MarkLoaded(3)) << "no record for peer 3";
    EXPECT_TRUE(Players().MarkLoaded(1));
    EXPECT_TRUE(Players().TakeAllLoaded());
    EXPECT_FALSE(Players().TakeAllLoaded()) << "taking the flag clears it";
}

TEST_F(cNetworkPlayerManagerTest, OneMessageForTwoPeersTravelsAsTheSameBytes)
{
    AddRemote(1, 0xA1);
    AddRemote(2, 0xA2);
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    // The mask 2 | 4 names peers 1 and 2. Leaving out bit 1 matters for the queue check below,
    // because a message sent without a mask also comes back to this peer.
    Step([&] { mNetwork.Send(nullptr, Probe(5), 2 | 4); });
    ASSERT_EQ(mLink.mPackets.size(), 2u);
    EXPECT_EQ(mLink.mPackets[0].guid, 0xA1u);
    EXPECT_EQ(mLink.mPackets[1].guid, 0xA2u);
    EXPECT_EQ(mLink.mPackets[0].bytes, mLink.mPackets[1].bytes);
    EXPECT_EQ(mNetwork.GetCommandQueueCount(), 0u) << "bit 1, this peer, was not asked for";

    // Header: stamp marker, time, kind, sender, frame + 1, clock speed 1.0.
    const std::vector<uint8_t>& packet = mLink.mPackets[0].bytes;
    ASSERT_GE(packet.size(), 13u);
    // The time is 0x03E8 = 1000 ms with the low byte first, the frame is 2 because the Step stands
    // at frame 1, and the last four bytes are 0x3F800000, the float 1.0.
    const uint8_t header[] = {27, 0xE8, 0x03, 0x00, 0x00, 126, 0, 2, 0, 0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(std::vector<uint8_t>(packet.begin(), packet.begin() + 13), std::vector<uint8_t>(std::begin(header), std::end(header)));
}

TEST_F(cNetworkPlayerManagerTest, FullPacketIsSentAndTheRestStartsAFreshOne)
{
    AddRemote(1, 0xA1);
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    // Each message is 10 bytes of header and count, 4 of length and 300 of payload: 314.
    // A packet of 13 + 13 * 314 = 4095 bytes has no room for a fourteenth.
    mClockTickMs = 1;
    Step([&] {
        for (int i = 0; i < 40; ++i)
            mNetwork.Send(nullptr, PlatformMessage(300), 2);
    });
    ASSERT_EQ(mLink.mPackets.size(), 4u);
    // Three packets take 13 messages each, which is 39 of the 40, so the last one travels alone
    // behind its own 13-byte header.
    const size_t sizes[] = {4095, 4095, 4095, 13 + 314};
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(mLink.mPackets[i].bytes.size(), sizes[i]);
        EXPECT_EQ(mLink.mPackets[i].bytes[0], 27) << "each packet starts with its own header";
        EXPECT_EQ(mLink.mPackets[i].bytes[5], 126);
    }
    EXPECT_LT(StampOf(mLink.mPackets[0].bytes), StampOf(mLink.mPackets[1].bytes)) << "stamped when begun";
    EXPECT_EQ(Players().GetRefusedMessageCount(), 0u);
}

TEST_F(cNetworkPlayerManagerTest, MessagesOverflowingThisPeersPacketAllComeBackInOrder)
{
    const auto previous = cMsgPlatformMessage::sHandler;
    // The handler is a lambda without captures, so it can reach the list only because it is
    // static. A static list outlives the test, hence the clear before use when tests are repeated
    // in one process.
    static std::vector<uint32_t> sizes;
    sizes.clear();
    cMsgPlatformMessage::sHandler = [](cMsgPlatformMessage& msg, VisBaseEntity_cl*) {
        sizes.push_back(static_cast<uint32_t>(msg.mBuffer.size()));
    };
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    Step([&] {
        // Each message has its own size, so a lost, doubled or swapped one shows up in the
        // comparison. Together they take 11980 bytes of payload and 40 * 14 of overhead, 12540 in
        // all, far more than the 4095 that filled a packet in the test above.
        for (uint32_t i = 0; i < 40; ++i)
            mNetwork.Send(nullptr, PlatformMessage(280 + i));
    });
    Step();
    // The handler is put back before the ASSERT, which leaves the test when it fails and would
    // otherwise leave this handler in place for later tests.
    cMsgPlatformMessage::sHandler = previous;
    ASSERT_EQ(sizes.size(), 40u);
    for (uint32_t i = 0; i < 40; ++i)
        EXPECT_EQ(sizes[i], 280 + i);
}

TEST_F(cNetworkPlayerManagerTest, MessageTooLargeForAnyPacketIsRefusedOnceAndLogged)
{
    cWarningCounter warnings;
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    Step([&] {
        // With its 14 bytes of overhead this message takes 4104 bytes, too many even for an
        // otherwise empty packet. Starting a fresh packet cannot help, so it has to be given up
        // after one attempt and must not block the probe behind it.
        mNetwork.Send(nullptr, PlatformMessage(4090));
        mNetwork.Send(nullptr, Probe(1));
    });
    EXPECT_EQ(Players().GetRefusedMessageCount(), 1u);
    ASSERT_EQ(warnings.GetCount(), 1);
    EXPECT_NE(warnings.GetTexts()[0].find("mt_PlatformMessage"), std::string::npos);
    Step();
    EXPECT_EQ(mExecuted.size(), 1u) << "the message after it still arrives";

    // System packets hold 2048 bytes.
    warnings.Clear();
    // There is no Step around this call, so the refusal has to happen while sending. The count
    // goes on from 1 to 2, while the warnings were cleared and start again from 0.
    mNetwork.SendSystemMessage(PlatformMessage(2100), cNetworkManager::TARGET_ALL, 0.0f);
    EXPECT_EQ(Players().GetRefusedMessageCount(), 2u);
    EXPECT_EQ(warnings.GetCount(), 1);
}

TEST_F(cNetworkPlayerManagerTest, BrokenPacketsAreDroppedWhole)
{
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    const std::vector<uint8_t> valid = CommandPacket(0, 1, {Probe(1)});
    const std::vector<uint8_t> validMessage(valid.begin() + 13, valid.end());
    // The tail follows a message that is whole and valid. If messages were queued while the packet
    // was still being read, that first one would be left in the queue when the tail turns out to
    // be broken.
    auto withTail = [&](std::vector<uint8_t> tail) {
        std::vector<uint8_t> packet = CommandPacket(0, 1, {Probe(1)});
        packet.insert(packet.end(), tail.begin(), tail.end());
        return packet;
    };
    std::vector<uint8_t> cut = withTail(validMessage);
    cut.pop_back();
    std::vector<uint8_t> oversize = valid;
    oversize.resize(5000, 0);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Packets written out here start directly with the kind, as the stamp is optional, which makes
    // a full command header 1 + 1 + 2 + 4 = 8 bytes. The one cut short has 6 and ends inside the
    // clock speed.
    const Case cases[] = {
        {"empty", {}},
        {"kind only", {126}},
        {"stamp cut short", {27, 1, 2}},
        {"header cut short", {126, 0, 1, 0, 0, 0}},
        {"unknown kind", {125, 0, 1, 0, 0, 0, 0x80, 0x3F}},
        {"sender past the table", {126, 9, 1, 0, 0, 0, 0x80, 0x3F}},
        {"second message cut short", cut},
        {"type 0 after a message", withTail({0, 1, 2, 3})},
        {"unknown type after a message", withTail({200, 1, 2, 3})},
        {"message of another type's size", withTail({22, 0xBA, 0xBA, 0xCA, 0xC1, 0})},
        {"longer than any packet", oversize},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Receive(c.bytes);
        EXPECT_EQ(mNetwork.GetCommandQueueCount(), 0u);
    }
    EXPECT_GE(Players().GetDroppedPacketCount(), 9u);

    Receive(valid);
    EXPECT_EQ(mNetwork.GetCommandQueueCount(), 1u) << "the same bytes whole are read";
    Step();
    EXPECT_EQ(mExecuted.size(), 1u);
    // Messages built before the reader gave up must have gone back to their pool, or repeated
    // broken packets would use it up.
    EXPECT_TRUE(ProbePoolIsWhole());
}

TEST_F(cNetworkPlayerManagerTest, RandomBytesNeverCrashTheReaders)
{
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    // The fixed seed makes a failing run repeatable.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 300);
    for (int round = 0; round < 3000; ++round)
    {
        std::vector<uint8_t> packet;
        // Even rounds begin with a valid 8-byte command header so that the random bytes reach the
        // message reader, while odd rounds mostly fail at the header. Round 258, for example,
        // gives sender 258 % 4 = 2 and frame 258 & 0xFF = 2.
        if (round % 2 == 0)
            packet = {126, static_cast<uint8_t>(round % 4), static_cast<uint8_t>(round), 0, 0, 0, 0x80, 0x3F};
        const int extra = length(random);
        for (int i = 0; i < extra; ++i)
            packet.push_back(static_cast<uint8_t>(byte(random)));
        // System packets run what they carry; only queued kinds are thrown at random.
        if (!packet.empty() && (packet[0] == cNetworkPlayerManager::PACKET_SYSTEM || packet[0] == 27))
            packet[0] = cNetworkPlayerManager::PACKET_COMMAND;
        Receive(packet);
        // Random bytes can form a real message. Emptying the queues gives it back, so the pool
        // check at the end sees only what the readers themselves failed to return.
        mNetwork.ClearQueues();
    }
    EXPECT_TRUE(ProbePoolIsWhole());
}

TEST_F(cNetworkPlayerManagerTest, QueuesWaitForTheirStateAndFrame)
{
    mNetwork.SetState(cNetworkManager::STATE_LOADED_WAITING);
    const std::vector<uint8_t> sync = PlainPacket(cNetworkPlayerManager::PACKET_SYNC, 0, 1, DelayedProbe(9, 0));
    // The same bytes are received again further down once the game is in play, so the state alone
    // makes the difference between dropped and queued.
    Receive(sync);
    EXPECT_EQ(mNetwork.GetSyncQueueCount(), 0u) << "sync packets count only in play";

    Receive(CommandPacket(0, 1, {Probe(1)}));
    EXPECT_EQ(mNetwork.GetCommandQueueCount(), 1u);
    Step();
    Step();
    EXPECT_TRUE(mExecuted.empty()) << "frame 1 never comes while loading";

    // Level reports need no frame: they run while the frame stands at 0.
    Receive(CommandPacket(0, 1, {CreateMsgLevelLoadingReady()}));
    // There is only the host's record here, so this single report is enough to raise the flag.
    mNetwork.Update();
    EXPECT_TRUE(Players().TakeAllLoaded());

    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    Step();
    EXPECT_EQ(mExecuted.size(), 1u);
    Step();
    // The packet names frame 1 but arrives after the second Step in play. Being late does not drop
    // it; it runs in the next Step.
    Receive(sync);
    EXPECT_EQ(mNetwork.GetSyncQueueCount(), 1u);
    Step();
    ASSERT_EQ(mExecuted.size(), 2u);
    EXPECT_EQ(mExecuted[1].kind, eMsgKind::Sync);
}

TEST_F(cNetworkPlayerManagerTest, SystemPacketRunsOnArrivalWhateverItsDelay)
{
    AddRemote(1, 0xC1);
    // No Step follows, so the probe can only have run inside Receive. Neither the packet's frame 7
    // nor the delay of 100 holds it back.
    Receive(PlainPacket(cNetworkPlayerManager::PACKET_SYSTEM, 1, 7, DelayedProbe(4, 100)));
    ASSERT_EQ(mExecuted.size(), 1u);
    EXPECT_EQ(mExecuted[0].kind, eMsgKind::GameSys);
    EXPECT_EQ(mExecuted[0].senderPeer, 1u);
    EXPECT_FALSE(mExecuted[0].isLocal);
    EXPECT_EQ(mNetwork.GetState(), cNetworkManager::STATE_NO_SESSION) << "read in every state";
}

TEST_F(cNetworkPlayerManagerTest, DueFramesFoldAcrossTheSixteenBitWrap)
{
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    // Each Update in play moves the frame on by one. In a state where the frame stands still this
    // loop would not end.
    auto advanceTo = [&](uint32_t frame) {
        while (mNetwork.GetFrameNumber() < frame)
            mNetwork.Update();
    };
    // The result is signed so that -1 can mean that the probe has not run, which no frame number
    // can equal.
    auto ranAt = [&](uint32_t tag) -> int64_t {
        for (const cExecuted& executed : mExecuted)
            if (executed.serverPeer == tag)
                return executed.frame;
        return -1;
    };
    // Frame 3 arriving at 65533: a frame from after the wrap is far behind, so it runs at once.
    advanceTo(65533);
    Receive(CommandPacket(0, 3, {DelayedProbe(1, 0)}));
    // Packet frame 65530 with 20 steps of delay is due at 65550, 14 after the wrap.
    Receive(CommandPacket(0, 65530, {DelayedProbe(2, 20)}));
    // Frame 65535 is due at 65535.
    Receive(CommandPacket(0, 65535, {DelayedProbe(3, 0)}));
    // Packet frame 65535 is now read as two frames ago. Read as the next time the low 16 bits
    // match, it would wait until 65535 + 65536 = 131071.
    advanceTo(65537);
    // Frame 65535 arriving at 65538 (2 after the wrap) is from before it: at once.
    Receive(CommandPacket(0, 65535, {DelayedProbe(4, 0)}));
    advanceTo(65560);
    // Late messages run in the Update after they arrive: tag 1 is received at 65533 and runs at
    // 65534, tag 4 is received at 65537 and runs at 65538.
    EXPECT_EQ(ranAt(1), 65534);
    EXPECT_EQ(ranAt(3), 65535);
    EXPECT_EQ(ranAt(4), 65538);
    EXPECT_EQ(ranAt(2), 65550);
}

TEST_F(cNetworkPlayerManagerTest, ClockSpeedFollowsTheMeanFrameOffset)
{
    struct Case
    {
        float mean;
        float speed;
    };
    // Up to half a frame either way changes nothing. Beyond that, each frame adds or takes 0.1,
    // and the result stays between 0.9 and 1.1: 0.8 gives 1 + 0.3 * 0.1 = 1.03, while -3.0 would
    // give 0.75 and is held at 0.9.
    const Case cases[] = {{0.0f, 1.0f}, {0.4f, 1.0f}, {0.5f, 1.0f}, {-0.5f, 1.0f}, {1.5f, 1.1f},
                          {0.8f, 1.03f}, {-0.7f, 0.98f}, {-3.0f, 0.9f}, {9.0f, 1.1f}};
    cNetworkPlayer* remote = AddRemote(1, 0xD1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mean);
        remote->mFrameOffset = c.mean;
        // A sample taken in the current frame has no age, so the offset is used as it stands.
        remote->mSampleFrame = 100;
        Players().UpdateClockSpeed(100);
        EXPECT_NEAR(Players().GetClockSpeed(), c.speed, 1e-5f);
    }
    // Just outside the dead band, just above normal speed.
    remote->mFrameOffset = 0.5001f;
    Players().UpdateClockSpeed(100);
    EXPECT_GT(Players().GetClockSpeed(), 1.0f);

    // A peer silent for 80 frames ages past 60 frames behind: almost a halt.
    remote->mFrameOffset = 0.6f;
    remote->mSampleFrame = 20;
    Players().UpdateClockSpeed(100);
    // Of the 80 silent frames 70 are taken off the offset: 0.6 - 70 = -69.4. This goes below the
    // usual floor of 0.9 down to 0.1.
    EXPECT_NEAR(Players().GetMinFrameOffset(100), -69.4f, 1e-3f);
    EXPECT_FLOAT_EQ(Players().GetClockSpeed(), 0.1f);

    Players().RemovePlayer(remote);
    Players().UpdateClockSpeed(100);
    EXPECT_FLOAT_EQ(Players().GetClockSpeed(), 1.0f) << "alone nothing pulls";
}

TEST_F(cNetworkPlayerManagerTest, OnlyPacketsThatTravelledGiveAClockSample)
{
    cNetworkPlayer* remote = AddRemote(1, 0xD1);
    mNetwork.SetState(cNetworkManager::STATE_IN_GAME);
    for (int i = 0; i < 10; ++i)
        mNetwork.Update();
    // Sent at 900 ms with frame 12, received at 1000 ms: 0.1 s, two steps in transit.
    std::vector<uint8_t> packet = CommandPacket(1, 12, {Probe(1)});
    const uint32_t sentMs = 900;
    // The stamp is overwritten in place behind the marker byte, which gives the packet a known
    // time of travel of 1000 - 900 = 100 ms.
    std::memcpy(packet.data() + 1, &sentMs, sizeof(sentMs));
    Receive(packet);
    EXPECT_NEAR(remote->mLatencySeconds, 0.1f, 1e-5f);
    EXPECT_EQ(remote->mSampleFrame, 10u);
    // The header names the execute frame, one past the sender's own: 11 + 2 - 10.
    EXPECT_NEAR(remote->mFrameOffset, 3.0f, 1e-4f);

    cNetworkPlayer* local = Players().GetLocalPlayer();
    Step([&] { mNetwork.Send(nullptr, Probe(2)); });
    // The value 0xFFFFFFFF marks a record without a sample, as 0 would be a real frame number.
    EXPECT_EQ(local->mSampleFrame, 0xFFFFFFFFu) << "this peer's own packets are never sampled";
}
