/*
 * Runs cRakNetConnection through whole sessions between a host and a peer on loopback, and through
 * starts that have to fail. A recording listener turns the callbacks into short names and keeps
 * packets, guids, log text and the failure reason. PumpUntil calls Receive on both ends until the
 * listeners have noted what a test waits for. The guids learned from the callbacks then serve as
 * destinations for SendPacket and as expected values.
 */
#include "net/cRakNetConnection.h"

#include "net/cConnectionGameInterface.h"
#include "net/cNetGuid.h"

#include "Net/cNetPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Every call of the connection layer, in order, as text.
class cRecordingListener : public cConnectionGameInterface
{
public:
    void OnHostStarted(const char*, const cNetGuid& own) override { mOwn = own.mValue; Note("host started"); }
    void OnPeerStarted(const char*, const cNetGuid& own) override { mOwn = own.mValue; Note("peer started"); }
    void OnGamePacket(const uint8_t* data, uint32_t length, const cNetGuid& sender) override
    {
        // Copies the bytes so that tests can look at them after the callback has returned.
        mPackets.emplace_back(data, data + length);
        // Grows in step with mPackets: the same index gives a packet and its sender.
        mPacketSenders.push_back(sender.mValue);
        Note("packet");
    }
    // Holds the guid from the latest connection event; tests compare it with the other end's mOwn
    // and send to it.
    void OnNewIncomingConnection(const cNetGuid& sender) override { mOther = sender.mValue; Note("incoming"); }
    void OnConnectionAccepted(const cNetGuid& sender) override { mOther = sender.mValue; Note("accepted"); }
    void OnConnectionLost(const cNetGuid&) override { Note("lost"); }
    void OnDisconnected(const cNetGuid&) override { Note("disconnected"); }
    void OnConnectionAttemptFailed(eFailure why) override
    {
        mFailure = why;
        Note("failed");
    }
    void OnNoFreeIncomingConnections() override { Note("full"); }
    // Pieces are joined without a separator and leave no entry in mCalls, so tests search the text
    // for a part they expect.
    void OnLogText(const char* text) override { mLog += text; }

    void Note(const char* call) { mCalls.emplace_back(call); }
    // Tells whether a call came at least once. Nothing clears the record, so a repeated event has
    // to be counted in mCalls instead.
    bool Heard(const char* call) const
    {
        for (const std::string& c : mCalls)
            if (c == call)
                return true;
        return false;
    }

    std::vector<std::string> mCalls;
    std::vector<std::vector<uint8_t>> mPackets;
    std::vector<uint64_t> mPacketSenders;
    std::string mLog;
    uint64_t mOwn = 0;
    uint64_t mOther = 0;
    // Starts as a real reason, so it means something only once "failed" has been heard.
    eFailure mFailure = eFailure::NoAnswer;
};

// Pumps both ends until the condition holds; false after a generous wait.
template <class tCondition>
bool PumpUntil(cRakNetConnection& a, cRakNetConnection& b, tCondition done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before any pumping, so one that already holds returns true at once,
    // without a Receive.
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Both ends are pumped in turn, since what one waits for may depend on the other handling
        // its events.
        a.Receive();
        b.Receive();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
}

TEST(cRakNetConnection, HostAndPeerMeetAndPassGamePacketsWithTheirSender)
{
    cRecordingListener hostHears;
    cRecordingListener peerHears;
    cRakNetConnection host;
    cRakNetConnection peer;
    ASSERT_TRUE(host.StartHost(&hostHears, "127.0.0.1", 0));
    EXPECT_EQ(host.GetMode(), cRakNetConnection::MODE_HOST);
    ASSERT_TRUE(peer.StartPeer(&peerHears, "127.0.0.1", host.GetBoundPort(), 0));
    EXPECT_EQ(peer.GetMode(), cRakNetConnection::MODE_PEER);
    // Both sides must have reported: mOther on the peer is the address for the sends below and is
    // 0 until "accepted".
    ASSERT_TRUE(PumpUntil(host, peer, [&] { return hostHears.Heard("incoming") && peerHears.Heard("accepted"); }));
    EXPECT_EQ(hostHears.mOther, peerHears.mOwn);
    EXPECT_EQ(peerHears.mOther, hostHears.mOwn);

    // A stamped game packet, a plain one, and one below the game's kinds.
    const std::vector<uint8_t> stamped = {27, 0, 0, 0, 0, 126, 1, 2, 3};
    const std::vector<uint8_t> plain = {128, 1, 0, 0};
    const std::vector<uint8_t> notGame = {125, 9};
    for (const auto* bytes : {&stamped, &plain, &notGame})
        peer.SendPacket(cNetGuid{peerHears.mOther, 0}, bytes->data(), static_cast<uint32_t>(bytes->size()), true);
    // The third message never becomes a packet and shows only as log text. Waiting for two packets
    // alone could end before it is handled, and the count below would then prove nothing about it.
    ASSERT_TRUE(PumpUntil(host, peer, [&] { return hostHears.mPackets.size() >= 2 && hostHears.mLog.find("ID_USER") != std::string::npos; }));
    ASSERT_EQ(hostHears.mPackets.size(), 2u) << "kind 125 is a connection event, not a game packet";
    // Only the length and the kind in byte 5 are compared, because the four stamp bytes are
    // converted to the receiver's clock on the way. The plain packet has no stamp and must match
    // in full.
    EXPECT_EQ(hostHears.mPackets[0].size(), stamped.size());
    EXPECT_EQ(hostHears.mPackets[0][5], 126);
    EXPECT_EQ(hostHears.mPackets[1], plain);
    EXPECT_EQ(hostHears.mPacketSenders[0], peerHears.mOwn);

    peer.Shutdown();
    peer.Shutdown();
    EXPECT_EQ(peer.GetMode(), cRakNetConnection::MODE_SHUT_DOWN);
    peer.Receive();  // without a start: nothing
    // This goes on calling Receive on the peer that was shut down, so that call has to stay
    // harmless while the host learns of the close.
    ASSERT_TRUE(PumpUntil(host, peer, [&] { return hostHears.Heard("disconnected"); }));
}

TEST(cRakNetConnection, AStartOnATakenPortIsAFailedConnectionNamingThePort)
{
    // Holds the port for the whole test; it must stay in scope until StartHost has been tried.
    cNetPeer squatter;
    ASSERT_TRUE(squatter.Start(0, "127.0.0.1"));
    const uint16_t taken = squatter.GetBoundPort();
    cRecordingListener hears;
    cRakNetConnection host;
    // The failure is known when the call returns: the listener is checked straight away, without
    // any pumping.
    EXPECT_FALSE(host.StartHost(&hears, "127.0.0.1", taken));
    EXPECT_TRUE(hears.Heard("failed"));
    EXPECT_EQ(hears.mFailure, cConnectionGameInterface::eFailure::OwnPort);
    EXPECT_FALSE(hears.Heard("host started"));
    // The log must contain the port in decimal, so that a user can see which one is in use.
    EXPECT_NE(hears.mLog.find(std::to_string(taken)), std::string::npos) << hears.mLog;
    EXPECT_EQ(host.GetMode(), cRakNetConnection::MODE_SHUT_DOWN);
}

TEST(cRakNetConnection, APeerThatCannotStartSaysWhy)
{
    using eFailure = cConnectionGameInterface::eFailure;
    cNetPeer squatter;
    ASSERT_TRUE(squatter.Start(0));
    const uint16_t taken = squatter.GetBoundPort();
    struct Case
    {
        const char* name;
        const char* host;
        uint16_t hostPort;
        uint16_t ownPort;
        eFailure why;
    };
    // Each row spoils one argument and names the reason expected for it. No host needs to listen,
    // because StartPeer itself reports the failure. Names under .invalid are reserved and never
    // resolve.
    const Case cases[] = {
        {"a name that does not resolve", "no.such.host.invalid", 47311, 0, eFailure::HostAddress},
        {"an IPv4 address out of range", "999.1.1.1", 47311, 0, eFailure::HostAddress},
        {"the port written into the address", "127.0.0.1:47311", 47311, 0, eFailure::HostAddress},
        {"no host port", "127.0.0.1", 0, 0, eFailure::HostPort},
        {"its own port taken", "127.0.0.1", 47311, taken, eFailure::OwnPort},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // New objects for each row, so a "failed" left from the row before can't satisfy the
        // checks.
        cRecordingListener hears;
        cRakNetConnection peer;
        EXPECT_FALSE(peer.StartPeer(&hears, c.host, c.hostPort, c.ownPort));
        EXPECT_TRUE(hears.Heard("failed"));
        EXPECT_FALSE(hears.Heard("peer started"));
        // No row expects NoAnswer, the listener's initial value, so a reason that was never set
        // fails here.
        EXPECT_EQ(hears.mFailure, c.why);
        EXPECT_EQ(peer.GetMode(), cRakNetConnection::MODE_SHUT_DOWN);
    }
}

TEST(cRakNetConnection, TheReportKeepsTheTrafficOfASessionThatEnded)
{
    cRecordingListener hostHears;
    cRecordingListener peerHears;
    cRakNetConnection host;
    cRakNetConnection peer;
    ASSERT_TRUE(host.StartHost(&hostHears, "127.0.0.1", 0));
    ASSERT_TRUE(peer.StartPeer(&peerHears, "127.0.0.1", host.GetBoundPort(), 0));
    ASSERT_TRUE(PumpUntil(host, peer, [&] { return hostHears.Heard("incoming") && peerHears.Heard("accepted"); }));
    const std::vector<uint8_t> plain = {128, 1, 0, 0};
    peer.SendPacket(cNetGuid{peerHears.mOther, 0}, plain.data(), static_cast<uint32_t>(plain.size()), true);
    // Waits for the packet to arrive before the shutdown, so its 4 bytes are certain to have been
    // sent when the report is written.
    ASSERT_TRUE(PumpUntil(host, peer, [&] { return !hostHears.mPackets.empty(); }));

    char expected[96];
    // The guid is printed as 16 hex digits with leading zeros: 255 would read 00000000000000ff.
    // The byte counts cover the game packet alone, without the handshake.
    std::snprintf(expected, sizeof(expected), "Peer %016" PRIx64 " bytes sent: 4 received: 0\n", hostHears.mOwn);
    peer.Shutdown();
    char report[1024];
    peer.WriteTrafficReport(report, sizeof(report));
    EXPECT_STREQ(report, expected) << "the session's end leaves its traffic";
    // Back with the same host, its line goes on counting.
    ASSERT_TRUE(peer.StartPeer(&peerHears, "127.0.0.1", host.GetBoundPort(), 0));
    // The listener still has "accepted" from the first session, so Heard would be true at once;
    // only a count of 2 shows the new connection.
    ASSERT_TRUE(PumpUntil(host, peer, [&] { return std::count(peerHears.mCalls.begin(), peerHears.mCalls.end(), "accepted") == 2; }));
    peer.SendPacket(cNetGuid{peerHears.mOther, 0}, plain.data(), static_cast<uint32_t>(plain.size()), true);
    ASSERT_TRUE(PumpUntil(host, peer, [&] { return hostHears.mPackets.size() == 2; }));
    // 4 bytes from each session add up to 8 on a single line. The comparison covers the whole
    // report, so a second line for the same host would fail it.
    std::snprintf(expected, sizeof(expected), "Peer %016" PRIx64 " bytes sent: 8 received: 0\n", hostHears.mOwn);
    peer.WriteTrafficReport(report, sizeof(report));
    EXPECT_STREQ(report, expected);
}
