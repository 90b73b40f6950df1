#include "Net/cNetPeer.h"
#include "netplay/cRawEnetClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

// Connections that come and go on the host's port, in every way a stranger can make them:
// each one has to leave the host with nothing pointing at it. The sanitizer build turns a
// use of a gone connection into a failure.
namespace
{
using Clock = std::chrono::steady_clock;
using eEvent = cNetPeer::eEvent;

constexpr auto WAIT = std::chrono::seconds(20);
constexpr uint32_t SHORT_TIMEOUT_MS = 2000;  // a silent peer is lost after this

bool WaitUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration limit = WAIT)
{
    const auto deadline = Clock::now() + limit;
    while (!done())
    {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Takes a peer's events until one of the kind; the rest go into seen.
bool WaitFor(cNetPeer& peer, eEvent kind, cNetPeer::cEvent* out = nullptr, std::vector<cNetPeer::cEvent>* seen = nullptr)
{
    return WaitUntil([&] {
        cNetPeer::cEvent event;
        while (peer.Receive(event))
        {
            if (event.mKind == kind)
            {
                if (out)
                    *out = std::move(event);
                return true;
            }
            if (seen)
                seen->push_back(std::move(event));
        }
        return false;
    });
}

void Drain(cNetPeer& peer, std::vector<cNetPeer::cEvent>& into)
{
    cNetPeer::cEvent event;
    while (peer.Receive(event))
        into.push_back(std::move(event));
}

class cUdpSocket
{
public:
    explicit cUdpSocket(uint16_t port) : mSocket(socket(AF_INET, SOCK_DGRAM, 0))
    {
        mTo.sin_family = AF_INET;
        mTo.sin_port = htons(port);
        mTo.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~cUdpSocket() { close(mSocket); }
    void Send(const std::vector<uint8_t>& bytes)
    {
        (void)sendto(mSocket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&mTo), sizeof(mTo));
    }

private:
    int mSocket;
    sockaddr_in mTo{};
};

// Datagrams for an ENet host: pure noise, and noise dressed as ENet - a header naming a
// peer slot (or none), then commands of every kind with random lengths and contents.
std::vector<uint8_t> HostileDatagram(std::mt19937& random, uint32_t slots)
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint8_t> bytes;
    const int shape = static_cast<int>(random() % 3);
    const size_t length = shape == 0 ? random() % 1500 : 4 + random() % 200;
    if (shape != 0)
    {
        // Peer id in the low 12 bits, 0xFFF is "no peer yet"; bit 15 says a sent time follows.
        const uint16_t peer = shape == 1 ? 0x0FFF : static_cast<uint16_t>(random() % (slots + 2));
        const uint16_t flags = static_cast<uint16_t>((random() % 2) << 15);
        bytes.push_back(static_cast<uint8_t>((peer | flags) >> 8));
        bytes.push_back(static_cast<uint8_t>(peer | flags));
        if (flags)
        {
            bytes.push_back(static_cast<uint8_t>(byte(random)));
            bytes.push_back(static_cast<uint8_t>(byte(random)));
        }
        // Command byte (1..12, acknowledge flag maybe), channel, reliable sequence number.
        bytes.push_back(static_cast<uint8_t>((1 + random() % 12) | (random() % 2) << 7));
        bytes.push_back(static_cast<uint8_t>(random() % 3 == 0 ? 0xFF : random() % 3));
    }
    while (bytes.size() < length)
        bytes.push_back(static_cast<uint8_t>(byte(random)));
    return bytes;
}

cNetPeer::cOptions HostOptions()
{
    cNetPeer::cOptions options;
    options.mMaxConnections = 2;
    options.mTimeoutMs = SHORT_TIMEOUT_MS;
    return options;
}

// One joiner's whole stay: in, a packet each way, out by the way given.
enum class eLeave
{
    ItCloses,
    HostCloses,
    HostRefuses,
    HostClosesAfterSends,
    ItVanishes,
};

class cHostChurnTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mHost.Start(0, "127.0.0.1")); }

    uint16_t Port() const { return mHost.GetBoundPort(); }

    // The good joiner that stays through everything and still talks at the end.
    void ExpectKeptTalking(cNetPeer& joiner)
    {
        const uint8_t bytes[] = {126, 7, 7};
        ASSERT_TRUE(joiner.Send(mHost.GetGuid(), bytes, sizeof(bytes), true));
        cNetPeer::cEvent event;
        ASSERT_TRUE(WaitFor(mHost, eEvent::Packet, &event));
        EXPECT_EQ(event.mGuid, joiner.GetGuid());
    }

    cNetPeer mHost{HostOptions()};
};
}

TEST_F(cHostChurnTest, JoinersInTurnTakeTheSameSlotOneAfterAnother)
{
    const eLeave leaves[] = {eLeave::ItCloses,  eLeave::HostCloses, eLeave::ItVanishes, eLeave::HostClosesAfterSends,
                             eLeave::ItCloses,  eLeave::HostRefuses, eLeave::ItVanishes, eLeave::ItCloses};
    std::vector<uint64_t> joined;
    uint32_t refused = 0;
    for (const eLeave leave : leaves)
    {
        SCOPED_TRACE(static_cast<int>(leave));
        std::unique_ptr<cRawEnetClient> vanishing;
        cNetPeer joiner;
        uint64_t guid = joiner.GetGuid();
        if (leave == eLeave::ItVanishes)
        {
            vanishing = std::make_unique<cRawEnetClient>(Port());
            guid = 0x5EED0000u + joined.size();
            ASSERT_TRUE(vanishing->WaitConnected());
            vanishing->Hello(guid);
        }
        else
        {
            ASSERT_TRUE(joiner.Start(0));
            ASSERT_TRUE(joiner.Connect("127.0.0.1", Port()));
            ASSERT_TRUE(WaitFor(joiner, eEvent::ConnectionAccepted));
        }
        cNetPeer::cEvent event;
        ASSERT_TRUE(WaitFor(mHost, eEvent::NewIncoming, &event));
        ASSERT_EQ(event.mGuid, guid);
        joined.push_back(guid);
        const uint8_t bytes[] = {126, 1, 2, 3};
        ASSERT_TRUE(mHost.Send(guid, bytes, sizeof(bytes), true));
        if (vanishing)
        {
            vanishing->Send({2, 126, 4, 5}, true);
        }
        else
        {
            ASSERT_TRUE(joiner.Send(mHost.GetGuid(), bytes, sizeof(bytes), true));
        }
        ASSERT_TRUE(WaitFor(mHost, eEvent::Packet, &event));

        switch (leave)
        {
        case eLeave::ItCloses:
            joiner.Shutdown();
            ASSERT_TRUE(WaitFor(mHost, eEvent::Disconnected, &event));
            break;
        case eLeave::HostCloses: mHost.CloseConnection(guid); break;
        case eLeave::HostRefuses:
            mHost.RefuseConnection(guid);
            ++refused;
            break;
        case eLeave::HostClosesAfterSends:
            mHost.CloseConnectionAfterSends(guid);
            ASSERT_TRUE(WaitFor(mHost, eEvent::Disconnected, &event));
            break;
        case eLeave::ItVanishes:
            vanishing.reset();
            ASSERT_TRUE(WaitFor(mHost, eEvent::Lost, &event)) << "the silent peer never timed out";
            break;
        }
        if (leave != eLeave::HostCloses && leave != eLeave::HostRefuses)
        {
            EXPECT_EQ(event.mGuid, guid);
        }
        EXPECT_EQ(mHost.GetConnectionCount(), 0u);
        // Nothing of it is handed over after it went: no event at all.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<cNetPeer::cEvent> after;
        Drain(mHost, after);
        EXPECT_TRUE(after.empty());
    }
    // Each stay is in the report once, under its own GUID.
    const std::vector<cNetPeer::cTraffic> traffic = mHost.GetTraffic();
    ASSERT_EQ(traffic.size(), joined.size());
    for (size_t i = 0; i < joined.size(); ++i)
    {
        EXPECT_EQ(traffic[i].mGuid, joined[i]);
        EXPECT_EQ(traffic[i].mPacketsReceived, 1u);
    }
    EXPECT_EQ(mHost.GetRefusedConnectionCount(), refused);
}

TEST_F(cHostChurnTest, StrangersOnThePortLeaveTheHostAndItsJoinerWhole)
{
    cNetPeer good;
    ASSERT_TRUE(good.Start(0));
    ASSERT_TRUE(good.Connect("127.0.0.1", Port()));
    ASSERT_TRUE(WaitFor(good, eEvent::ConnectionAccepted));
    ASSERT_TRUE(WaitFor(mHost, eEvent::NewIncoming));

    std::mt19937 random(56);
    struct cAttack
    {
        const char* name;
        std::function<void()> run;
    };
    const cAttack attacks[] = {
        {"random and ENet-shaped datagrams",
         [&] {
             cUdpSocket raw(Port());
             for (int i = 0; i < 3000; ++i)
                 raw.Send(HostileDatagram(random, 6));
         }},
        {"the same at the joiner's own port",
         [&] {
             cUdpSocket raw(good.GetBoundPort());
             for (int i = 0; i < 1000; ++i)
                 raw.Send(HostileDatagram(random, 6));
         }},
        {"protocol clients that connect and vanish, hello or not",
         [&] {
             std::vector<std::unique_ptr<cRawEnetClient>> clients;
             for (int i = 0; i < 4; ++i)
                 clients.push_back(std::make_unique<cRawEnetClient>(Port()));
             for (size_t i = 0; i < clients.size(); ++i)
             {
                 if (!clients[i]->WaitConnected())
                     continue;  // no slot free: the host never answered it
                 if (i % 3 == 0)
                     clients[i]->Hello(0xA000 + i);
                 if (i % 3 == 1)
                     clients[i]->Send({2, 126, 0, 0}, true);  // talks before its hello
                 if (i % 3 == 2)
                     clients[i]->Send({1, 'V', 'D'}, true);  // a hello cut short
                 clients[i]->Pump();
             }
             std::this_thread::sleep_for(std::chrono::milliseconds(100));
         }},
        {"more joiners than the host takes",
         [&] {
             const uint32_t refusedBefore = mHost.GetRefusedConnectionCount();
             std::vector<std::unique_ptr<cNetPeer>> crowd;
             for (int i = 0; i < 5; ++i)
             {
                 crowd.push_back(std::make_unique<cNetPeer>());
                 ASSERT_TRUE(crowd.back()->Start(0));
                 ASSERT_TRUE(crowd.back()->Connect("127.0.0.1", Port()));
             }
             // One more fits beside the good joiner; the other four are turned away, and counted.
             uint32_t admitted = 0;
             EXPECT_TRUE(WaitUntil([&] {
                 admitted = 0;
                 for (std::unique_ptr<cNetPeer>& joiner : crowd)
                 {
                     std::vector<cNetPeer::cEvent> events;
                     Drain(*joiner, events);
                     admitted += joiner->GetConnectionCount();
                 }
                 return mHost.GetRefusedConnectionCount() == refusedBefore + 4 && admitted == 1;
             }));
             EXPECT_EQ(mHost.GetRefusedConnectionCount(), refusedBefore + 4);
             EXPECT_EQ(admitted, 1u);
             EXPECT_EQ(mHost.GetConnectionCount(), 2u);
         }},
    };
    for (const cAttack& attack : attacks)
    {
        SCOPED_TRACE(attack.name);
        attack.run();
        // The strangers are gone once their hellos time out or their silence does.
        EXPECT_TRUE(WaitUntil([&] {
            std::vector<cNetPeer::cEvent> events;
            Drain(mHost, events);
            Drain(good, events);
            return mHost.GetConnectionCount() == 1;
        }, std::chrono::seconds(cNetPeer::HELLO_TIMEOUT_MS / 1000 + 10)));
        EXPECT_EQ(good.GetConnectionCount(), 1u) << "the good joiner was lost";
        ExpectKeptTalking(good);
    }

    // The slots the strangers held serve a real joiner again.
    cNetPeer late;
    ASSERT_TRUE(late.Start(0));
    ASSERT_TRUE(late.Connect("127.0.0.1", Port()));
    EXPECT_TRUE(WaitFor(late, eEvent::ConnectionAccepted));
    EXPECT_TRUE(WaitUntil([&] { return mHost.GetConnectionCount() == 2; }));
}

// A joiner whose machine is loaded answers late (ENet's measured round trip grows, and its resends
// back off from it), then falls silent for good. Its slot is free at the connection layer's limit,
// counted from the last thing it acknowledged, not when the backed-off resend of ENet's keep-alive
// next falls due (about five seconds later): the next joiner gets the slot.
TEST(cHostSlots, ASilentJoinerGivesItsSlotUpAtTheLimitAfterSlowAnswers)
{
    cNetPeer::cOptions options;
    options.mMaxConnections = 1;   // the game's limit of silence, 10 s
    cNetPeer host(options);
    ASSERT_TRUE(host.Start(0, "127.0.0.1"));
    const uint64_t guid = 0x5104;
    Clock::time_point silentSince;
    {
        cRawEnetClient slow(host.GetBoundPort());
        ASSERT_TRUE(slow.WaitConnected());
        slow.Hello(guid);
        cNetPeer::cEvent event;
        ASSERT_TRUE(WaitUntil([&] {
            slow.Pump();
            return host.Receive(event) && event.mKind == eEvent::NewIncoming;
        }));
        ASSERT_EQ(event.mGuid, guid);
        // Nine seconds in which it takes what the host sends and answers every three.
        const Clock::time_point loadEnds = Clock::now() + std::chrono::seconds(9);
        Clock::time_point nextAnswer = Clock::now();
        (void)WaitUntil([&] {
            if (Clock::now() >= nextAnswer)
            {
                slow.Pump();
                nextAnswer = Clock::now() + std::chrono::seconds(3);
            }
            std::vector<cNetPeer::cEvent> events;
            Drain(host, events);
            for (const cNetPeer::cEvent& seen : events)
                EXPECT_NE(seen.mKind, eEvent::Lost) << "a joiner that still answers was given up";
            return Clock::now() >= loadEnds;
        });
        slow.Pump();
        silentSince = Clock::now();
    }
    // Two seconds past the limit is more than any stall of the service thread; ENet alone took
    // four to five more.
    const auto deadline = silentSince + std::chrono::milliseconds(options.mTimeoutMs) + std::chrono::seconds(2);
    cNetPeer::cEvent lost;
    EXPECT_TRUE(WaitUntil([&] {
        cNetPeer::cEvent event;
        while (host.Receive(event))
            if (event.mKind == eEvent::Lost)
            {
                lost = event;
                return true;
            }
        return false;
    }, deadline - Clock::now()))
        << "the silent joiner still held its slot";
    EXPECT_EQ(lost.mGuid, guid);
    EXPECT_EQ(host.GetConnectionCount(), 0u);

    cNetPeer next;
    ASSERT_TRUE(next.Start(0));
    ASSERT_TRUE(next.Connect("127.0.0.1", host.GetBoundPort()));
    EXPECT_TRUE(WaitFor(next, eEvent::ConnectionAccepted));
    EXPECT_TRUE(WaitFor(host, eEvent::NewIncoming));
}
