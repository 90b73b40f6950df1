/*
 * Drives real cNetPeer objects against each other over loopback, checking the handshake, delivery
 * order, size limits, time-outs, clock conversion and closing. The peers start on port 0 and the
 * tests read the port back with GetBoundPort, so no fixed port is needed. Events are pulled from a
 * peer by polling Receive with short sleeps up to a deadline, mostly through WaitFor. Tests that
 * need an established connection build a cConnectedPair, which takes both connection events
 * itself, and must check mConnected before going on.
 */
#include "Net/cNetPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using eEvent = cNetPeer::eEvent;

// Generous: the machine may be loaded, and nothing here measures speed.
constexpr auto WAIT = std::chrono::seconds(20);

// Takes events of one peer until one of the kind arrives; the others are kept in seen.
bool WaitFor(cNetPeer& peer, eEvent kind, cNetPeer::cEvent& out, std::vector<cNetPeer::cEvent>* seen = nullptr,
             std::chrono::steady_clock::duration limit = WAIT)
{
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline)
    {
        cNetPeer::cEvent event;
        // Drains whatever is queued before sleeping. Returning at the first match leaves later
        // events in the peer, so the next call goes on from there in order.
        while (peer.Receive(event))
        {
            if (event.mKind == kind)
            {
                // out is written only on a match; after a time-out it still holds what the caller
                // put in.
                out = std::move(event);
                return true;
            }
            // Without seen, events of other kinds are dropped for good, so a test that cares about
            // them has to pass it.
            if (seen)
                seen->push_back(std::move(event));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// A listener on a free loopback port and a peer connected to it, both past their hellos.
struct cConnectedPair
{
    // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow. A failed step therefore doesn't stop the test by itself; mConnected stays false and
    // the test has to assert it.
    explicit cConnectedPair(const cNetPeer::cOptions& hostOptions = {}, const cNetPeer::cOptions& joinOptions = {})
        : mHost(hostOptions), mJoiner(joinOptions)
    {
        EXPECT_TRUE(mHost.Start(0, "127.0.0.1"));
        EXPECT_TRUE(mJoiner.Start(0));
        EXPECT_TRUE(mJoiner.Connect("127.0.0.1", mHost.GetBoundPort()));
        cNetPeer::cEvent event;
        // Taking both events here leaves the tests with queues that hold only what they cause
        // themselves. If the host hears nothing, the joiner's wait is skipped, which saves a
        // second 20 s.
        mConnected = WaitFor(mHost, eEvent::NewIncoming, event) && WaitFor(mJoiner, eEvent::ConnectionAccepted, event);
    }

    cNetPeer mHost;
    cNetPeer mJoiner;
    bool mConnected = false;
};

// A game packet without a time stamp, its index in bytes 1 to 4.
std::vector<uint8_t> Numbered(uint32_t index, uint32_t length)
{
    // The filler wraps at 256: index 40 gives 280, stored as 24. It repeats every 256 indexes, so
    // the index copied in below is what tells packets 0 and 256 apart.
    std::vector<uint8_t> bytes(length, static_cast<uint8_t>(index * 7));
    bytes[0] = 126;
    // Packets shorter than 5 bytes get only part of the index; length 3 takes 2 bytes. length must
    // be at least 1, since byte 0 is written and length - 1 is unsigned.
    memcpy(bytes.data() + 1, &index, std::min<uint32_t>(length - 1, 4));
    return bytes;
}
}

TEST(cNetPeer, ExchangesGuidsBeforeAnyEvent)
{
    cNetPeer host;
    cNetPeer joiner;
    ASSERT_TRUE(host.Start(0, "127.0.0.1"));
    ASSERT_TRUE(joiner.Start(0));
    ASSERT_NE(host.GetGuid(), joiner.GetGuid());
    ASSERT_TRUE(joiner.Connect("127.0.0.1", host.GetBoundPort()));

    // Shared by both waits, it catches anything either side reports ahead of its connection event.
    // Staying empty shows that this event is the first an owner hears.
    std::vector<cNetPeer::cEvent> before;
    cNetPeer::cEvent incoming;
    cNetPeer::cEvent accepted;
    ASSERT_TRUE(WaitFor(host, eEvent::NewIncoming, incoming, &before));
    ASSERT_TRUE(WaitFor(joiner, eEvent::ConnectionAccepted, accepted, &before));
    EXPECT_TRUE(before.empty());
    // The guids are checked crosswise: each side must name the other, not itself.
    EXPECT_EQ(incoming.mGuid, joiner.GetGuid());
    EXPECT_EQ(accepted.mGuid, host.GetGuid());
    EXPECT_EQ(host.GetConnectionCount(), 1u);
    EXPECT_EQ(joiner.GetConnectionCount(), 1u);
}

TEST(cNetPeer, DeliversReliablePacketsOnceAndInOrder)
{
    cConnectedPair pair;
    ASSERT_TRUE(pair.mConnected);
    constexpr uint32_t COUNT = 1000;
    for (uint32_t i = 0; i < COUNT; ++i)
    {
        // Lengths run from 40 to 339 and start over at i = 300, so a packet cut short or joined to
        // its neighbour can't match.
        const std::vector<uint8_t> bytes = Numbered(i, 40 + i % 300);
        ASSERT_TRUE(pair.mJoiner.Send(pair.mHost.GetGuid(), bytes.data(), static_cast<uint32_t>(bytes.size()), true));
    }
    uint32_t next = 0;
    const auto deadline = Clock::now() + WAIT;
    while (next < COUNT && Clock::now() < deadline)
    {
        cNetPeer::cEvent event;
        while (pair.mHost.Receive(event))
        {
            ASSERT_EQ(event.mKind, eEvent::Packet);
            ASSERT_EQ(event.mGuid, pair.mJoiner.GetGuid());
            // The expected bytes are rebuilt from next alone, so loss, repetition and reordering
            // all show here. If packet 5 came twice, its second copy would be compared with packet
            // 6 and its 46 bytes.
            ASSERT_EQ(event.mData, Numbered(next, 40 + next % 300)) << "packet " << next;
            ++next;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(next, COUNT);
    // The loop above can end as soon as the last packet is in; the pause gives a late duplicate
    // time to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cNetPeer::cEvent extra;
    EXPECT_FALSE(pair.mHost.Receive(extra)) << "a packet arrived twice";
}

TEST(cNetPeer, CarriesFullSizePacketsWholeAndNeverLarger)
{
    cNetPeer::cOptions loud;
    loud.mMaxPacketBytes = 70000;  // a sender that ignores the limit
    // Only the joiner gets the raised limit. The host keeps the defaults, so it is the receiving
    // side that has to enforce the size.
    cConnectedPair pair({}, loud);
    ASSERT_TRUE(pair.mConnected);

    cNetPeer plain;
    // One byte over the limit; the full packet further down is exactly at it, so the two together
    // pin the boundary.
    const std::vector<uint8_t> tooLarge = Numbered(1, cNetPeer::MAX_PACKET_BYTES + 1);
    EXPECT_FALSE(plain.Send(pair.mHost.GetGuid(), tooLarge.data(), static_cast<uint32_t>(tooLarge.size()), true));

    // Send succeeds for both lengths because they are under the joiner's 70000, which means the
    // data really goes out towards the host.
    for (uint32_t length : {5000u, 65536u})
    {
        const std::vector<uint8_t> bytes = Numbered(length, length);
        EXPECT_TRUE(pair.mJoiner.Send(pair.mHost.GetGuid(), bytes.data(), length, true));
    }
    const std::vector<uint8_t> full = Numbered(4096, cNetPeer::MAX_PACKET_BYTES);
    // Goes the other way, from host to joiner, and also shows that the connection is still usable
    // after the oversized sends.
    ASSERT_TRUE(pair.mHost.Send(pair.mJoiner.GetGuid(), full.data(), cNetPeer::MAX_PACKET_BYTES, true));
    cNetPeer::cEvent event;
    ASSERT_TRUE(WaitFor(pair.mJoiner, eEvent::Packet, event));
    EXPECT_EQ(event.mData, full);

    // The oversized ones are never put together: nothing of them reaches the host.
    std::vector<cNetPeer::cEvent> seen;
    // Here the time-out is the expected result, so the limit is cut from 20 s to 2 s. Other kinds
    // of event land in seen and don't matter.
    EXPECT_FALSE(WaitFor(pair.mHost, eEvent::Packet, event, &seen, std::chrono::seconds(2)));
}

TEST(cNetPeer, ConnectionToAClosedPortFailsAfterFiveSeconds)
{
    uint16_t closedPort = 0;
    {
        // Borrows a port the system has just handed out. The probe is gone at the closing brace,
        // before the joiner tries that number.
        cNetPeer probe;
        ASSERT_TRUE(probe.Start(0, "127.0.0.1"));
        closedPort = probe.GetBoundPort();
    }
    cNetPeer joiner;
    ASSERT_TRUE(joiner.Start(0));
    const auto started = Clock::now();
    // True means only that the attempt has begun; that nobody answers is reported later, as an
    // event.
    ASSERT_TRUE(joiner.Connect("127.0.0.1", closedPort));
    cNetPeer::cEvent event;
    ASSERT_TRUE(WaitFor(joiner, eEvent::ConnectionFailed, event));
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // The lower bound catches a failure reported too early, the upper one an attempt that hangs;
    // both are loose to allow for timer steps and load.
    EXPECT_GE(seconds, 4.5);
    EXPECT_LE(seconds, 15.0);  // 5 to 8 on an idle machine
}

TEST(cNetPeer, BlockedOwnerLosesNothing)
{
    cConnectedPair pair;
    ASSERT_TRUE(pair.mConnected);
    // Neither side takes events for 15 s - longer than the 10 s silence that ends a
    // connection - while packets keep coming: the service threads keep both alive.
    uint32_t sent = 0;
    const auto until = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < until)
    {
        // At one packet per 50 ms this makes at most about 300 packets, which the host has to keep
        // until its owner asks for them.
        const std::vector<uint8_t> bytes = Numbered(sent, 100);
        ASSERT_TRUE(pair.mJoiner.Send(pair.mHost.GetGuid(), bytes.data(), 100, true));
        ++sent;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    uint32_t received = 0;
    const auto deadline = Clock::now() + WAIT;
    while (received < sent && Clock::now() < deadline)
    {
        cNetPeer::cEvent event;
        while (pair.mHost.Receive(event))
        {
            ASSERT_EQ(event.mKind, eEvent::Packet);
            // Checking the number in each packet shows that the backlog comes out complete and in
            // the order sent, not just in the right quantity.
            ASSERT_EQ(event.mData, Numbered(received, 100));
            ++received;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(received, sent);
    cNetPeer::cEvent event;
    // The joiner's first Receive since connecting: an empty queue means that no loss or disconnect
    // was reported during the silence.
    EXPECT_FALSE(pair.mJoiner.Receive(event));
    EXPECT_EQ(pair.mJoiner.GetConnectionCount(), 1u);
}

TEST(cNetPeer, TimeStampsArriveInTheReceiversClock)
{
    cNetPeer::cOptions farOff;
    farOff.mClockSkewMs = 3LL * 3600 * 1000 + 12345;  // three hours ahead
    cConnectedPair pair({}, farOff);
    ASSERT_TRUE(pair.mConnected);
    // The skew is 10,812,345 ms and the check asks for more than 10,800,000, so 12,345 ms are left
    // for the gap between the two clock readings.
    ASSERT_GT(pair.mJoiner.GetTimeMs() - pair.mHost.GetTimeMs(), 3u * 3600 * 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // a few clock pings

    for (int i = 0; i < 5; ++i)
    {
        // Byte 0 is the marker, bytes 1 to 4 the sender's time and byte 5 the packet kind; the
        // rest stays zero.
        uint8_t packet[16] = {cNetPeer::TIME_STAMP_MARKER};
        const uint32_t stamp = pair.mJoiner.GetTimeMs();
        memcpy(packet + 1, &stamp, 4);
        packet[5] = 126;
        // before and after enclose the whole trip on the host's clock, so a correctly converted
        // stamp falls between them, give or take the error of the clock estimate.
        const uint32_t before = pair.mHost.GetTimeMs();
        ASSERT_TRUE(pair.mJoiner.Send(pair.mHost.GetGuid(), packet, sizeof(packet), true));
        cNetPeer::cEvent event;
        ASSERT_TRUE(WaitFor(pair.mHost, eEvent::Packet, event));
        const uint32_t after = pair.mHost.GetTimeMs();
        uint32_t converted = 0;
        memcpy(&converted, event.mData.data() + 1, 4);
        // Subtracting unsigned and then reading the result as signed keeps these right when the
        // millisecond counter wraps. With before 1000, after 1006 and converted 998, early is 2
        // and late is -8, both within the allowed 8. An unconverted stamp would be late by some
        // 10.8 million.
        const int32_t early = static_cast<int32_t>(before - converted);
        const int32_t late = static_cast<int32_t>(converted - after);
        const int32_t roundTrip = static_cast<int32_t>(after - before);
        EXPECT_LE(early, roundTrip + 2) << "stamp " << converted << " before " << before;
        EXPECT_LE(late, roundTrip + 2) << "stamp " << converted << " after " << after;
        EXPECT_EQ(event.mData[5], 126) << "only the stamp changes";
    }
}

TEST(cNetPeer, RefusesPeersWithoutAGoodHello)
{
    struct Case
    {
        const char* name;
        bool sendHello;
        bool duplicateGuid;
        bool junkFirst;
    };
    const Case cases[] = {
        {"no hello", false, false, false},
        {"junk before the hello", false, false, true},
        {"the guid of a connected peer", true, true, false},
    };
    cConnectedPair pair;
    ASSERT_TRUE(pair.mConnected);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cNetPeer hostile;
        // Set before Start, so it is in place before any connection exists. Only the duplicate
        // case sends a hello, carrying the joiner's guid; the other two send none.
        hostile.SetHelloForTest(c.sendHello, c.duplicateGuid ? pair.mJoiner.GetGuid() : 0);
        ASSERT_TRUE(hostile.Start(0));
        // Read before Connect so that a quick refusal can't be missed. The host is shared by all
        // cases and its count keeps growing, hence a comparison with the earlier value instead of
        // with zero.
        const uint32_t refusedBefore = pair.mHost.GetRefusedConnectionCount();
        ASSERT_TRUE(hostile.Connect("127.0.0.1", pair.mHost.GetBoundPort()));
        if (c.junkFirst)
        {
            const auto deadline = Clock::now() + WAIT;
            const uint8_t junk[] = {2, 126, 0, 1, 2, 3};
            // Connect only starts the attempt, so the send is repeated until the peer accepts it.
            while (!hostile.SendRawForTest(0, junk, sizeof(junk), true) && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto deadline = Clock::now() + WAIT;
        while (pair.mHost.GetRefusedConnectionCount() == refusedBefore && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GT(pair.mHost.GetRefusedConnectionCount(), refusedBefore);
        cNetPeer::cEvent event;
        EXPECT_FALSE(pair.mHost.Receive(event)) << "the host's owner heard of it";
        // The one connection left is the joiner's: a newcomer claiming its guid must neither
        // replace it nor be counted beside it.
        EXPECT_EQ(pair.mHost.GetConnectionCount(), 1u);
    }
    // The good connection still carries packets.
    const uint8_t bytes[] = {126, 1, 2};
    ASSERT_TRUE(pair.mJoiner.Send(pair.mHost.GetGuid(), bytes, sizeof(bytes), true));
    cNetPeer::cEvent event;
    EXPECT_TRUE(WaitFor(pair.mHost, eEvent::Packet, event));
}

TEST(cNetPeer, CutsAPeerWhoseUndeliveredDataPassesTheLimit)
{
    cConnectedPair pair;
    ASSERT_TRUE(pair.mConnected);
    const std::vector<uint8_t> bytes = Numbered(9, cNetPeer::MAX_PACKET_BYTES);
    // Enough full packets to fill the limit, plus 64 to go past it.
    const uint32_t count = cNetPeer::MAX_UNDELIVERED_BYTES / cNetPeer::MAX_PACKET_BYTES + 64;
    for (uint32_t i = 0; i < count; ++i)
        if (!pair.mJoiner.Send(pair.mHost.GetGuid(), bytes.data(), cNetPeer::MAX_PACKET_BYTES, true))
            break;  // cut already
    // Nobody takes the host's events until the flood is in.
    const auto deadline = Clock::now() + WAIT;
    // Watches the counter and leaves Receive alone, since taking events would drain the very
    // backlog that has to grow past the limit.
    while (pair.mHost.GetRefusedConnectionCount() == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    cNetPeer::cEvent event;
    std::vector<cNetPeer::cEvent> seen;
    // Lost has to be the first event: cutting the peer also discards the packets already queued
    // from it.
    ASSERT_TRUE(WaitFor(pair.mHost, eEvent::Lost, event, &seen));
    EXPECT_EQ(event.mGuid, pair.mJoiner.GetGuid());
    EXPECT_TRUE(seen.empty()) << "the flooder's packets were handed over after all";
    EXPECT_EQ(pair.mHost.GetConnectionCount(), 0u);
}

TEST(cNetPeer, ClosingIsSeenAsDisconnectedAndShutdownTwiceIsHarmless)
{
    cConnectedPair pair;
    ASSERT_TRUE(pair.mConnected);
    pair.mJoiner.Shutdown();
    pair.mJoiner.Shutdown();
    cNetPeer::cEvent event;
    ASSERT_TRUE(WaitFor(pair.mHost, eEvent::Disconnected, event));
    // The guid can still be read from a peer that was shut down, and Receive on it just finds
    // nothing.
    EXPECT_EQ(event.mGuid, pair.mJoiner.GetGuid());
    EXPECT_FALSE(pair.mJoiner.Receive(event));
    // The traffic entry outlives its connection, so totals can still be read after the other side
    // has left.
    const std::vector<cNetPeer::cTraffic> traffic = pair.mHost.GetTraffic();
    ASSERT_EQ(traffic.size(), 1u);
    EXPECT_EQ(traffic[0].mGuid, pair.mJoiner.GetGuid());
}

TEST(cNetPeer, ClosingAfterSendsDeliversWhatWasSentFirstAndReportsTheCloseOnBothSides)
{
    cConnectedPair pair;
    ASSERT_TRUE(pair.mConnected);
    const std::vector<uint8_t> last = Numbered(5, 40);
    ASSERT_TRUE(pair.mHost.Send(pair.mJoiner.GetGuid(), last.data(), static_cast<uint32_t>(last.size()), true));
    pair.mHost.CloseConnectionAfterSends(pair.mJoiner.GetGuid());
    // Asking again while the first close is pending must not cut the connection early: the packet
    // still has to arrive.
    pair.mHost.CloseConnectionAfterSends(pair.mJoiner.GetGuid());

    cNetPeer::cEvent event;
    std::vector<cNetPeer::cEvent> seen;
    ASSERT_TRUE(WaitFor(pair.mJoiner, eEvent::Disconnected, event, &seen));
    EXPECT_EQ(event.mGuid, pair.mHost.GetGuid());
    ASSERT_EQ(seen.size(), 1u) << "the packet sent before the close arrives, then the close";
    EXPECT_EQ(seen[0].mKind, eEvent::Packet);
    EXPECT_EQ(seen[0].mData, last);

    // seen still holds the joiner's packet and would spoil the check on the host.
    seen.clear();
    // The side that asked for the close gets the event too, with the other side's guid.
    ASSERT_TRUE(WaitFor(pair.mHost, eEvent::Disconnected, event, &seen));
    EXPECT_EQ(event.mGuid, pair.mJoiner.GetGuid());
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(pair.mHost.GetConnectionCount(), 0u);
}
