/*
 * Runs an ENet host on its own thread and turns its traffic into a queue of events. ThreadMain
 * waits on the socket and calls Service, which passes packets through OnReceive to the handler for
 * their frame kind; the handlers queue events and the owner takes them with Receive. Send goes the
 * other way, straight to ENet. A connection has a GUID and counts as established once its hello is
 * accepted. One mutex, mLock, guards the state shared by the thread and the owner's calls. Start
 * must succeed before Connect or Send can, and Shutdown joins the thread before it destroys the
 * host.
 */
#include "Net/cNetPeer.h"

#include "Net/cNetFrame.h"

#include <enet/enet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <time.h>

namespace
{
using eFrameKind = cNetFrame::eKind;
constexpr uint8_t FRAME_GAME = cNetFrame::FRAME_GAME;
constexpr uint8_t FRAME_PING = cNetFrame::FRAME_PING;
constexpr uint8_t FRAME_PONG = cNetFrame::FRAME_PONG;
constexpr uint32_t PING_BYTES = cNetFrame::PING_BYTES;
constexpr uint32_t PONG_BYTES = cNetFrame::PONG_BYTES;
constexpr uint8_t CHANNEL_RELIABLE = 0;
constexpr uint8_t CHANNEL_UNRELIABLE = 1;
constexpr uint32_t CHANNEL_COUNT = 2;
constexpr uint32_t NOTICE_CLOSED = 0x5644;   // a deliberate close; anything else reads as lost
constexpr uint32_t NOTICE_REFUSED = 0x5645;
constexpr uint32_t NOTICE_SILENT = 0x5646;   // cut for silence past the limit
constexpr uint32_t PING_INTERVAL_MS = 1000;
// At one ping a second, eight samples cover about the last eight seconds of answered pings.
constexpr uint32_t CLOCK_SAMPLES = 8;
constexpr uint32_t SERVICE_WAIT_MS = 5;
constexpr uint32_t MAX_EVENTS_PER_SERVICE = 4096;  // a flood must not hold the lock for ever
constexpr uint32_t HANDSHAKE_SLOTS = 4;
// 63 entries for single connections and one for the sum of the rest; KeepTraffic counts on this
// split.
constexpr size_t MAX_CLOSED_TRAFFIC = 64;

std::mutex gEnetInitLock;
// ENet is set up once per process, so the peers share a count: the first one initialises it and
// the last one shuts it down.
int gEnetUsers = 0;

bool AcquireEnet()
{
    std::lock_guard<std::mutex> lock(gEnetInitLock);
    // A failed start leaves the count at 0, so the next peer tries again.
    if (gEnetUsers == 0 && enet_initialize() != 0)
        return false;
    ++gEnetUsers;
    return true;
}

void ReleaseEnet()
{
    std::lock_guard<std::mutex> lock(gEnetInitLock);
    if (gEnetUsers > 0 && --gEnetUsers == 0)
        enet_deinitialize();
}

// Low byte first, the order cNetFrame reads: 0x12345678 is stored as 78 56 34 12.
void PutU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// Two draws fill the high and low halves. Zero is drawn again, because 0 stands for no GUID in the
// hello check and in the traffic report.
uint64_t DrawGuid()
{
    std::random_device device;
    uint64_t guid = 0;
    while (guid == 0)
        guid = static_cast<uint64_t>(device()) << 32 | device();
    return guid;
}

void FormatAddress(const ENetAddress& address, char (&out)[64])
{
    char host[48] = "?";
    if (enet_address_get_host_ip(&address, host, sizeof(host)) != 0)
        snprintf(host, sizeof(host), "?");
    snprintf(out, sizeof(out), "%s:%u", host, static_cast<unsigned>(address.port));
}
}

struct cNetPeer::cImpl
{
    // Lives from Adopt to Forget. Until mHelloDone is set it has no GUID, Find passes over it and
    // the owner does not hear of it, save for an outgoing attempt that fails.
    struct cConnection
    {
        ENetPeer* mPeer = nullptr;
        bool mOutgoing = false;
        bool mHelloDone = false;
        uint64_t mGuid = 0;
        uint32_t mStartMs = 0;
        char mAddress[64] = {};
        uint32_t mLastPingMs = 0;
        // Kept apart from mLastPingMs because 0 is a valid clock value; while false, the first
        // ping goes out without waiting for the interval.
        bool mPinged = false;
        uint32_t mLastHeardMs = 0;       // when it last acknowledged anything or sent a frame
        uint32_t mLastAckTime = 0;       // ENet's clock at its last acknowledgement, to see a new one
        // Their clock minus ours, so subtracting it from one of their times gives ours.
        int32_t mClockOffsetMs = 0;
        uint32_t mSampleRtt[CLOCK_SAMPLES] = {};
        int32_t mSampleOffset[CLOCK_SAMPLES] = {};
        uint32_t mSampleCount = 0;
        // Payload bytes of this sender still waiting in mQueue: OnGame adds them and Receive takes
        // them off.
        uint64_t mUndeliveredBytes = 0;
        // Set while ENet still sends what was queued before a close we began. Game frames that
        // arrive meanwhile are dropped, and the end is reported as Disconnected.
        bool mClosingHere = false;
        cTraffic mTraffic;
    };

    explicit cImpl(const cOptions& options) : mOptions(options) {}

    // The skew is added in 64 bits and the sum cut to 32, so a negative skew works too. The value
    // wraps after about 49.7 days, which is why ages are taken as unsigned differences.
    uint32_t NowMs() const { return static_cast<uint32_t>(static_cast<int64_t>(ProcessTimeMs()) + mOptions.mClockSkewMs); }

    // Matches established connections only. The caller holds mLock and must keep it while using
    // the pointer.
    cConnection* Find(uint64_t guid)
    {
        for (std::unique_ptr<cConnection>& connection : mConnections)
            if (connection->mHelloDone && connection->mGuid == guid)
                return connection.get();
        return nullptr;
    }

    // The connection an ENet peer stands for. ENet hands a slot to the next connection with
    // its user data as the last one left it, so the pointer counts only when it is one of
    // ours and that connection still holds this very slot.
    cConnection* Lookup(ENetPeer* peer)
    {
        if (!peer || !peer->data)
            return nullptr;
        for (std::unique_ptr<cConnection>& connection : mConnections)
            if (connection.get() == peer->data && connection->mPeer == peer)
                return connection.get();
        // The stale pointer is cleared, so the slot looks unowned from here on, also to the
        // half-made connection check in Service.
        peer->data = nullptr;
        return nullptr;
    }

    uint32_t CountEstablished() const
    {
        return static_cast<uint32_t>(
            std::count_if(mConnections.begin(), mConnections.end(), [](const auto& c) { return c->mHelloDone; }));
    }

    cConnection* Adopt(ENetPeer* peer, bool outgoing)
    {
        auto connection = std::make_unique<cConnection>();
        connection->mPeer = peer;
        connection->mOutgoing = outgoing;
        connection->mStartMs = NowMs();
        FormatAddress(peer->address, connection->mAddress);
        // The raw pointer stays good when mConnections grows, as the vector moves the unique_ptr
        // and not the connection.
        peer->data = connection.get();
        mConnections.push_back(std::move(connection));
        return mConnections.back().get();
    }

    // What it sent and nobody took yet goes with it, unless it closed in order: its last
    // words (a refusal, a goodbye) were meant to be heard.
    void Forget(cConnection* connection, bool keepDelivered = false)
    {
        // The counters are saved first, because the erase at the end frees the connection. Callers
        // must not touch it after Forget returns.
        if (connection->mHelloDone)
            KeepTraffic(*connection);
        if (connection->mHelloDone && !keepDelivered)
            std::erase_if(mQueue, [&](const cEvent& event) {
                return event.mKind == eEvent::Packet && event.mGuid == connection->mGuid;
            });
        // OnDisconnect has already set mPeer to null, and then the slot is left alone.
        if (connection->mPeer)
            connection->mPeer->data = nullptr;
        std::erase_if(mConnections, [&](const std::unique_ptr<cConnection>& c) { return c.get() == connection; });
    }

    // Joiners that come and go without end must not grow the report without end: past
    // the limit the rest add up under GUID 0.
    void KeepTraffic(const cConnection& connection)
    {
        // With 62 entries the next connection still gets its own, the 63rd. The one after finds
        // 63, adds an empty entry as the 64th and is summed into it, as are all later ones.
        if (mClosedTraffic.size() + 1 < MAX_CLOSED_TRAFFIC)
        {
            mClosedTraffic.push_back(connection.mTraffic);
            mClosedTraffic.back().mGuid = connection.mGuid;
            return;
        }
        if (mClosedTraffic.size() + 1 == MAX_CLOSED_TRAFFIC)
            mClosedTraffic.push_back(cTraffic{});
        cTraffic& rest = mClosedTraffic.back();
        rest.mPayloadBytesSent += connection.mTraffic.mPayloadBytesSent;
        rest.mPayloadBytesReceived += connection.mTraffic.mPayloadBytesReceived;
        rest.mPacketsSent += connection.mTraffic.mPacketsSent;
        rest.mPacketsReceived += connection.mTraffic.mPacketsReceived;
    }

    void Report(eEvent kind, const cConnection& connection)
    {
        cEvent event;
        event.mKind = kind;
        event.mGuid = connection.mGuid;
        // 0xFFFF marks a connection whose slot is already gone, which is the case for events
        // reported from OnDisconnect.
        event.mSystemIndex = connection.mPeer ? static_cast<uint16_t>(connection.mPeer->incomingPeerID) : 0xFFFF;
        memcpy(event.mAddress, connection.mAddress, sizeof(event.mAddress));
        mQueue.push_back(std::move(event));
    }

    // Closed without a word to our owner: it never counted as a connection, or the owner asked.
    void CloseSilently(cConnection* connection, uint32_t notice)
    {
        // ENet sends the notice at once and raises no disconnect event on this side for it, so the
        // record has to be forgotten here.
        if (connection->mPeer)
            enet_peer_disconnect_now(connection->mPeer, notice);
        Forget(connection);
    }

    void Refuse(cConnection* connection)
    {
        ++mRefused;
        // Reported before the close, which frees the connection. An incoming stranger gets no
        // event, since the owner never knew of it.
        if (connection->mOutgoing && !connection->mHelloDone)
            Report(eEvent::ConnectionFailed, *connection);
        CloseSilently(connection, NOTICE_REFUSED);
    }

    // Allocates one byte more than the data and puts the frame kind in front, so callers pass what
    // follows that byte. The data is copied and may be reused on return.
    bool SendFramed(ENetPeer* peer, uint8_t frame, const uint8_t* data, uint32_t length, bool reliable)
    {
        ENetPacket* packet = enet_packet_create(nullptr, length + 1, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (!packet)
            return false;
        packet->data[0] = frame;
        if (length)
            memcpy(packet->data + 1, data, length);
        // ENet owns the packet once the send succeeds; after a failure it is still ours and has to
        // be destroyed.
        if (enet_peer_send(peer, reliable ? CHANNEL_RELIABLE : CHANNEL_UNRELIABLE, packet) != 0)
        {
            enet_packet_destroy(packet);
            return false;
        }
        return true;
    }

    void SendHello(cConnection& connection)
    {
        if (!mSendHello)
            return;
        uint8_t hello[cNetFrame::HELLO_BYTES];
        cNetFrame::WriteHello(hello, mHelloGuid, NowMs());
        (void)SendFramed(connection.mPeer, hello[0], hello + 1, sizeof(hello) - 1, true);
    }

    void OnHello(cConnection& connection, const cNetFrame& frame)
    {
        if (connection.mHelloDone)
        {
            ++mDropped;  // said twice: the first one counts
            return;
        }
        // A BadHello becomes GUID 0 and falls to the same refusal as our own GUID, which means we
        // reached ourselves, and a GUID already connected.
        const uint64_t guid = frame.mKind == eFrameKind::Hello ? frame.mGuid : 0;
        if (guid == 0 || guid == mOwnGuid || Find(guid))
        {
            Refuse(&connection);
            return;
        }
        if (CountEstablished() >= mOptions.mMaxConnections)
        {
            Refuse(&connection);  // ENet keeps spare slots for handshakes; players stop here
            return;
        }
        connection.mGuid = guid;
        connection.mHelloDone = true;
        connection.mLastHeardMs = NowMs();
        // A first guess until the pings measure it: their clock at sending against ours at arrival.
        connection.mClockOffsetMs = static_cast<int32_t>(frame.mTimeMs - NowMs());
        // ENet may give the peer up from half the limit onward, depending on its resends, and does
        // so at the full limit: with 10000 ms, somewhere between 5000 and 10000.
        enet_peer_timeout(connection.mPeer, 32, mOptions.mTimeoutMs / 2, mOptions.mTimeoutMs);
        // Comes after mGuid is set, because Report copies it into the event.
        Report(connection.mOutgoing ? eEvent::ConnectionAccepted : eEvent::NewIncoming, connection);
    }

    void OnGame(cConnection& connection, const cNetFrame& frame)
    {
        const uint32_t payload = frame.mPayloadBytes;
        cEvent event;
        event.mKind = eEvent::Packet;
        event.mGuid = connection.mGuid;
        event.mSystemIndex = static_cast<uint16_t>(connection.mPeer->incomingPeerID);
        event.mData.assign(frame.mPayload, frame.mPayload + payload);
        // Bytes 1 to 4 of a marked payload hold a time on the sender's clock. It is rewritten to
        // ours before the owner sees it: 5000 with an offset of 800 becomes 4200. A marked payload
        // under five bytes has no full time and stays as it is.
        if (event.mData[0] == TIME_STAMP_MARKER && payload >= 5)
            PutU32(event.mData.data() + 1, GetU32(event.mData.data() + 1) - static_cast<uint32_t>(connection.mClockOffsetMs));
        connection.mTraffic.mPayloadBytesReceived += payload;
        ++connection.mTraffic.mPacketsReceived;
        connection.mUndeliveredBytes += payload;
        mQueue.push_back(std::move(event));
        // Tested after the packet is queued, so the one that crosses the limit is counted too.
        if (connection.mUndeliveredBytes > MAX_UNDELIVERED_BYTES)
        {
            // It sends faster than we take: cut it before it eats our memory.
            ++mRefused;
            // Lost stays in the queue while the close removes this sender's waiting packets. The
            // connection is freed by then, so nothing may use it afterwards.
            Report(eEvent::Lost, connection);
            CloseSilently(&connection, NOTICE_REFUSED);
        }
    }

    void OnPong(cConnection& connection, const cNetFrame& frame)
    {
        const uint32_t now = NowMs();
        const uint32_t sent = frame.mTimeMs;
        // The unsigned difference stays right across a clock wrap, and a send time that lies ahead
        // of now turns into a huge value that the next test rejects.
        const uint32_t rtt = now - sent;
        if (rtt > 60000)
            return;  // not an answer to anything we asked recently
        // Takes their time as read halfway through the round trip. Sent at 1000, back at 1040 with
        // their clock at 5020: rtt is 40 and the offset 5020 + 20 - 1040 = 4000.
        const int32_t offset = static_cast<int32_t>(frame.mTheirTimeMs + rtt / 2 - now);
        // The ring overwrites the oldest sample: the ninth goes into slot 0.
        const uint32_t slot = connection.mSampleCount++ % CLOCK_SAMPLES;
        connection.mSampleRtt[slot] = rtt;
        connection.mSampleOffset[slot] = offset;
        // The quickest recent round trip says the most: its two legs were the most alike.
        const uint32_t kept = std::min(connection.mSampleCount, CLOCK_SAMPLES);
        // The search stops at the filled slots; an empty one has a round trip of 0 and would win.
        uint32_t best = 0;
        for (uint32_t i = 1; i < kept; ++i)
            if (connection.mSampleRtt[i] < connection.mSampleRtt[best])
                best = i;
        connection.mClockOffsetMs = connection.mSampleOffset[best];
    }

    // The frame points into the packet, which Service destroys after this returns, so anything
    // kept has to be copied.
    void OnReceive(ENetPeer* peer, ENetPacket* packet)
    {
        cConnection* connection = Lookup(peer);
        if (!connection || packet->dataLength == 0)
        {
            ++mDropped;
            return;
        }
        // Any packet that is not empty counts as a sign of life, even if its frame turns out to be
        // bad.
        connection->mLastHeardMs = NowMs();
        const cNetFrame frame =
            cNetFrame::Read(packet->data, static_cast<uint32_t>(packet->dataLength), MAX_PACKET_BYTES);
        // Hellos are handled first, because they are the one kind allowed before mHelloDone is
        // set.
        if (frame.mKind == eFrameKind::Hello || frame.mKind == eFrameKind::BadHello)
        {
            OnHello(*connection, frame);
            return;
        }
        if (connection->mClosingHere)
        {
            ++mDropped;
            return;
        }
        if (!connection->mHelloDone)
        {
            // Nothing counts before the hello: whoever talks first is not one of ours.
            ++mDropped;
            Refuse(connection);
            return;
        }
        // OnGame can free the connection when its sender is over the limit, so nothing after the
        // switch may use it.
        switch (frame.mKind)
        {
        case eFrameKind::Game: OnGame(*connection, frame); break;
        case eFrameKind::Ping:
        {
            // One byte short of the full frame, as SendFramed adds the kind. The asker's time goes
            // back unchanged, followed by our clock at the moment of answering.
            uint8_t pong[PONG_BYTES - 1];
            PutU32(pong, frame.mTimeMs);
            PutU32(pong + 4, NowMs());
            (void)SendFramed(peer, FRAME_PONG, pong, sizeof(pong), false);
            break;
        }
        case eFrameKind::Pong: OnPong(*connection, frame); break;
        default: ++mDropped; break;
        }
    }

    void OnDisconnect(ENetPeer* peer, uint32_t notice)
    {
        // Looked up before the slot is cleared, since Lookup goes by the pointer stored there.
        cConnection* connection = Lookup(peer);
        // The slot goes back to ENet for the next connection: nothing of this one may stay on it.
        peer->data = nullptr;
        if (!connection)
            return;
        // From here the slot is no longer ours: Report writes 0xFFFF for it and Forget leaves it
        // untouched.
        connection->mPeer = nullptr;
        if (!connection->mHelloDone)
        {
            if (connection->mOutgoing)
                Report(eEvent::ConnectionFailed, *connection);
        }
        else
            Report(notice == NOTICE_CLOSED || connection->mClosingHere ? eEvent::Disconnected : eEvent::Lost, *connection);
        // Only a close notice from the other side keeps its undelivered packets. Any other ending
        // drops them, even one reported as Disconnected because we were closing.
        Forget(connection, notice == NOTICE_CLOSED);
    }

    // ENet gives a silent peer up only when a resend falls due, and its resends back off from
    // the measured round trip: on a loaded link that came many seconds past the limit, the peer
    // holding its slot all the while. The limit counts from the last thing the peer said or
    // acknowledged (ENet pings whenever nothing of ours waits for an acknowledgement).
    bool IsSilentPastLimit(cConnection& connection, uint32_t now)
    {
        if (!connection.mPeer)
            return false;
        // Compared for change only. ENet's time comes from another clock than NowMs, so the two
        // values are never subtracted from each other.
        if (connection.mPeer->lastReceiveTime != connection.mLastAckTime)
        {
            connection.mLastAckTime = connection.mPeer->lastReceiveTime;
            connection.mLastHeardMs = now;
        }
        return now - connection.mLastHeardMs >= mOptions.mTimeoutMs;
    }

    // One round of work, with mLock held by the caller: ENet's events first, then the limits on
    // half-made connections, then hello and silence timeouts and pings, and last the flush that
    // sends what the round produced.
    void Service()
    {
        ENetEvent event;
        // A wait of 0 makes ENet return at once when it has nothing, so the lock is not held while
        // idle.
        for (uint32_t handled = 0; handled < MAX_EVENTS_PER_SERVICE && mHost && enet_host_service(mHost, &event, 0) > 0;
             ++handled)
        {
            switch (event.type)
            {
            case ENET_EVENT_TYPE_CONNECT:
            {
                // An outgoing connection was adopted in Connect and is found here; a peer without
                // a record is an incoming one.
                cConnection* connection = Lookup(event.peer);
                if (!connection)
                    connection = Adopt(event.peer, false);
                // Replaces the connect limit with the longer-term one now that the handshake is
                // through.
                enet_peer_timeout(event.peer, 32, mOptions.mTimeoutMs / 2, mOptions.mTimeoutMs);
                SendHello(*connection);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE:
                OnReceive(event.peer, event.packet);
                // Destroyed on every path of OnReceive; OnGame has copied the payload by then.
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT: OnDisconnect(event.peer, event.data); break;
            default: break;
            }
        }
        // A stranger's half-made connection holds an ENet slot for ENet's own half minute
        // unless told otherwise: a burst of forged connects would lock real joiners out.
        for (size_t i = 0; mHost && i < mHost->peerCount; ++i)
        {
            ENetPeer& peer = mHost->peers[i];
            // Peers with a record have data set and are skipped. The test on timeoutMaximum leaves
            // alone the slots that already have the connect limit.
            if (!peer.data && peer.state != ENET_PEER_STATE_DISCONNECTED && peer.state != ENET_PEER_STATE_CONNECTED &&
                peer.timeoutMaximum != mOptions.mConnectTimeoutMs)
                enet_peer_timeout(&peer, 32, mOptions.mConnectTimeoutMs, mOptions.mConnectTimeoutMs);
        }
        // Read after the events were handled. A time taken before them could be older than a fresh
        // mLastHeardMs, and the unsigned difference would look like a huge silence.
        const uint32_t now = NowMs();
        // Refuse and CloseSilently erase the entry, and the next one moves into its place, so the
        // index advances only when the connection stays.
        for (size_t i = 0; i < mConnections.size();)
        {
            cConnection* connection = mConnections[i].get();
            if (!connection->mHelloDone && now - connection->mStartMs > HELLO_TIMEOUT_MS)
            {
                Refuse(connection);
                continue;
            }
            if (connection->mHelloDone && IsSilentPastLimit(*connection, now))
            {
                // Queued before the close, while the connection and its slot can still be read.
                Report(eEvent::Lost, *connection);
                CloseSilently(connection, NOTICE_SILENT);
                continue;
            }
            if (connection->mHelloDone && (!connection->mPinged || now - connection->mLastPingMs >= PING_INTERVAL_MS))
            {
                uint8_t ping[PING_BYTES - 1];
                // The peer sends this time back in its pong, so OnPong can work out the round trip
                // without a list of open pings. Pings and pongs go unreliable: a lost one costs a
                // sample, while a resent one would stretch the measured trip.
                PutU32(ping, now);
                (void)SendFramed(connection->mPeer, FRAME_PING, ping, sizeof(ping), false);
                connection->mPinged = true;
                connection->mLastPingMs = now;
            }
            ++i;
        }
        if (mHost)
            enet_host_flush(mHost);
    }

    // Waits without the lock, so the owner's calls get through meanwhile. Reading mHost there is
    // sound because Start sets it before the thread begins and Shutdown destroys it after the
    // join.
    void ThreadMain()
    {
        while (!mStop.load())
        {
            // Set anew each time round, as ENet writes the outcome of the wait back into it.
            enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
            (void)enet_socket_wait(mHost->socket, &condition, SERVICE_WAIT_MS);
            std::lock_guard<std::mutex> lock(mLock);
            Service();
        }
    }

    cOptions mOptions;
    mutable std::mutex mLock;
    ENetHost* mHost = nullptr;
    std::thread mThread;
    // Atomic because the thread reads it outside mLock.
    std::atomic<bool> mStop{false};
    std::vector<std::unique_ptr<cConnection>> mConnections;
    std::deque<cEvent> mQueue;
    std::vector<cTraffic> mClosedTraffic;  // connections that went, for the exit report
    // Packets handed out since Receive last returned false; other events are not counted.
    uint32_t mDeliveredThisRound = 0;
    uint64_t mOwnGuid = 0;
    // The GUID our hello carries. It equals mOwnGuid unless SetHelloForTest changed it, and
    // mOwnGuid remains the one used to spot a connection to ourselves.
    uint64_t mHelloGuid = 0;
    bool mSendHello = true;
    uint32_t mDropped = 0;
    uint32_t mRefused = 0;
    bool mEnetAcquired = false;
};

cNetPeer::cNetPeer() : cNetPeer(cOptions{}) {}

cNetPeer::cNetPeer(const cOptions& options) : mImpl(std::make_unique<cImpl>(options)), mGuid(DrawGuid())
{
    mImpl->mOwnGuid = mGuid;
    mImpl->mHelloGuid = mGuid;
    mImpl->mEnetAcquired = AcquireEnet();
}

// The host goes before ENet itself is released, and a peer whose own start of ENet failed does not
// lower the shared count.
cNetPeer::~cNetPeer()
{
    Shutdown();
    if (mImpl->mEnetAcquired)
        ReleaseEnet();
}

// Milliseconds of the monotonic clock, which does not jump when the wall clock is set. 5 s and
// 250000000 ns give 5250; the sum is made in 64 bits and then cut to 32.
uint32_t cNetPeer::ProcessTimeMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

uint32_t cNetPeer::GetTimeMs() const { return mImpl->NowMs(); }

bool cNetPeer::Start(uint16_t port, const char* bindAddress)
{
    // IsStarted takes mLock itself, so it has to be called before the lock further down; the mutex
    // is not recursive.
    if (!mImpl->mEnetAcquired || IsStarted())
        return false;
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (bindAddress && bindAddress[0] != '\0' && enet_address_set_host_ip(&address, bindAddress) != 0)
        return false;
    // Spare slots let strangers that never finish their hello wait out their time without
    // keeping a real joiner out; the limit itself is held at the hello.
    const uint32_t slots = std::max<uint32_t>(mImpl->mOptions.mMaxConnections, 1) + HANDSHAKE_SLOTS;
    // A limit of 8 connections makes 12 slots. The two zeros leave the bandwidth unlimited in both
    // directions.
    ENetHost* host = enet_host_create(&address, slots, CHANNEL_COUNT, 0, 0);
    if (!host)
        return false;
    // One framing byte rides on every packet; nothing beyond the limit is ever reassembled.
    host->maximumPacketSize = std::max<uint32_t>(mImpl->mOptions.mMaxPacketBytes, MAX_PACKET_BYTES) + 1;
    host->maximumWaitingData = MAX_UNDELIVERED_BYTES;
    std::lock_guard<std::mutex> lock(mImpl->mLock);
    mImpl->mHost = host;
    mImpl->mStop = false;
    // The thread holds a plain pointer to the implementation, so it must be joined before that is
    // freed; the destructor sees to it through Shutdown.
    mImpl->mThread = std::thread([impl = mImpl.get()] { impl->ThreadMain(); });
    return true;
}

bool cNetPeer::IsStarted() const
{
    std::lock_guard<std::mutex> lock(mImpl->mLock);
    return mImpl->mHost != nullptr;
}

uint16_t cNetPeer::GetBoundPort() const
{
    std::lock_guard<std::mutex> lock(mImpl->mLock);
    return mImpl->mHost ? mImpl->mHost->address.port : 0;
}

// True means the attempt has begun, not that it worked. The outcome arrives through Receive as
// ConnectionAccepted or ConnectionFailed.
bool cNetPeer::Connect(const char* host, uint16_t port)
{
    std::lock_guard<std::mutex> lock(mImpl->mLock);
    if (!mImpl->mHost || !host || port == 0)
        return false;
    ENetAddress address{};
    if (enet_address_set_host(&address, host) != 0)
        return false;
    address.port = port;
    ENetPeer* peer = enet_host_connect(mImpl->mHost, &address, CHANNEL_COUNT, 0);
    if (!peer)
        return false;
    const uint32_t limit = mImpl->mOptions.mConnectTimeoutMs;
    // Equal lower and upper limits leave ENet one fixed span for the attempt; Service sets the
    // running limits once it connects.
    enet_peer_timeout(peer, 32, limit, limit);
    mImpl->Adopt(peer, true);
    enet_host_flush(mImpl->mHost);
    return true;
}

// Touches no member state and takes no lock, so it works before Start. It blocks for as long as
// the resolver does.
cNetPeer::eHostLookup cNetPeer::LookUpHost(const char* host)
{
    if (!host || host[0] == '\0')
        return eHostLookup::Nothing;
    const auto resolves = [host](int family)
    {
        addrinfo hints{};
        hints.ai_family = family;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        const bool any = getaddrinfo(host, nullptr, &hints, &found) == 0 && found;
        if (found)
            freeaddrinfo(found);
        return any;
    };
    // IPv4 is asked first because ENet's addresses are IPv4. A name with both kinds gives Ipv4,
    // and Ipv6Only means it exists but Connect cannot use it.
    if (resolves(AF_INET))
        return eHostLookup::Ipv4;
    return resolves(AF_INET6) ? eHostLookup::Ipv6Only : eHostLookup::Nothing;
}

// True means ENet took the packet, not that it arrived. Without an established connection for the
// GUID it returns false, and so it does after CloseConnectionAfterSends, when ENet accepts no more
// packets for that peer.
bool cNetPeer::Send(uint64_t guid, const uint8_t* data, uint32_t length, bool reliable)
{
    if (!data || length == 0 || length > mImpl->mOptions.mMaxPacketBytes)
        return false;
    std::lock_guard<std::mutex> lock(mImpl->mLock);
    cImpl::cConnection* connection = mImpl->mHost ? mImpl->Find(guid) : nullptr;
    if (!connection || !connection->mPeer || !mImpl->SendFramed(connection->mPeer, FRAME_GAME, data, length, reliable))
        return false;
    connection->mTraffic.mPayloadBytesSent += length;
    ++connection->mTraffic.mPacketsSent;
    enet_host_flush(mImpl->mHost);
    return true;
}

// Sends the bytes as given, with no frame kind in front and no entry in the traffic counters.
bool cNetPeer::SendRawForTest(uint64_t guid, const uint8_t* data, uint32_t length, bool reliable)
{
    std::lock_guard<std::mutex> lock(mImpl->mLock);
    if (!mImpl->mHost || !data || length == 0)
        return false;
    for (std::unique_ptr<cImpl::cConnection>& connection : mImpl->mConnections)
    {
        // GUID 0 takes the first connection with a slot, even one whose hello is not done; another
        // GUID must match.
        if (!connection->mPeer || (guid != 0 && connection->mGuid != guid))
            continue;
        ENetPacket* packet = enet_packet_create(data, length, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (!packet)
            return false;
        if (enet_peer_send(connection->mPeer, reliable ? CHANNEL_RELIABLE : CHANNEL_UNRELIABLE, packet) != 0)
        {
            enet_packet_destroy(packet);
            return false;
        }
        enet_host_flush(mImpl->mHost);
        return true;
    }
    return false;
}

// GUID 0 goes back to the peer's own. The change affects hellos sent later, not one already out.
void cNetPeer::SetHelloForTest(bool sendHello, uint64_t guid)
{
    std::lock_guard<std::mutex> lock(mImpl->mLock);
    mImpl->mSendHello = sendHello;
    mImpl->mHelloGuid = guid != 0 ? guid : mGuid;
}

bool cNetPeer::Receive(cEvent& out)
{
    std::lock_guard<std::mutex> lock(mImpl->mLock);
    // A round ends when the queue is empty or a round's worth went out: a flood waits
    // in the queue, where it counts against its sender, instead of stalling our frame.
    if (mImpl->mQueue.empty() || mImpl->mDeliveredThisRound >= mImpl->mOptions.mMaxDeliveredPerRound)
    {
        // False ends the round and opens the next one. With a limit of 2 and three packets
        // waiting, the calls give true, true, false, and then true for the third.
        mImpl->mDeliveredThisRound = 0;
        return false;
    }
    out = std::move(mImpl->mQueue.front());
    mImpl->mQueue.pop_front();
    if (out.mKind == eEvent::Packet)
    {
        ++mImpl->mDeliveredThisRound;
        // An event can outlast its connection, and then no entry matches. The min keeps the
        // unsigned count from wrapping below zero.
        for (std::unique_ptr<cImpl::cConnection>& connection : mImpl->mConnections)
            if (connection->mHelloDone && connection->mGuid == out.mGuid)
                connection->mUndeliveredBytes -= std::min<uint64_t>(connection->mUndeliveredBytes, out.mData.size());
    }
    return true;
}

// Closes at once: the owner gets no event, and packets from this GUID that it has not taken yet
// are dropped. An unknown GUID does nothing.
void cNetPeer::CloseConnection(uint64_t guid)
{
    std::lock_guard<std::mutex> lock(mImpl->mLock);
    if (cImpl::cConnection* connection = mImpl->Find(guid))
    {
        mImpl->CloseSilently(connection, NOTICE_CLOSED);
        if (mImpl->mHost)
            enet_host_flush(mImpl->mHost);
    }
}

// Works like CloseConnection but also adds to the refused count.
void cNetPeer::RefuseConnection(uint64_t guid)
{
    std::lock_guard<std::mutex> lock(mImpl->mLock);
    if (cImpl::cConnection* connection = mImpl->Find(guid))
    {
        // Told as a close: it is the owner's answer, not a fault of the layer's.
        ++mImpl->mRefused;
        mImpl->CloseSilently(connection, NOTICE_CLOSED);
        if (mImpl->mHost)
            enet_host_flush(mImpl->mHost);
    }
}

// Lets ENet deliver what is already queued before the close. The record stays until ENet reports
// the end, so here the owner does get a Disconnected event; a second call changes nothing.
void cNetPeer::CloseConnectionAfterSends(uint64_t guid)
{
    std::lock_guard<std::mutex> lock(mImpl->mLock);
    cImpl::cConnection* connection = mImpl->Find(guid);
    if (!connection || connection->mClosingHere)
        return;
    if (!connection->mPeer)
    {
        mImpl->CloseSilently(connection, NOTICE_CLOSED);
        return;
    }
    connection->mClosingHere = true;
    enet_peer_disconnect_later(connection->mPeer, NOTICE_CLOSED);
    if (mImpl->mHost)
        enet_host_flush(mImpl->mHost);
}

// Stops and joins the thread before taking mLock. The thread needs that lock for its round, so
// joining while holding it would wait for ever.
void cNetPeer::Shutdown()
{
    mImpl->mStop = true;
    if (mImpl->mThread.joinable())
        mImpl->mThread.join();
    std::lock_guard<std::mutex> lock(mImpl->mLock);
    if (!mImpl->mHost)
        return;
    for (std::unique_ptr<cImpl::cConnection>& connection : mImpl->mConnections)
        if (connection->mPeer)
        {
            // The notice goes out before the host is destroyed, so the other side can tell a close
            // from a loss.
            enet_peer_disconnect_now(connection->mPeer, NOTICE_CLOSED);
            connection->mPeer->data = nullptr;
        }
    enet_host_flush(mImpl->mHost);
    enet_host_destroy(mImpl->mHost);
    // A null host makes IsStarted false and a second Shutdown return early. Events not yet taken
    // are dropped along with the connections.
    mImpl->mHost = nullptr;
    mImpl->mConnections.clear();
    mImpl->mQueue.clear();
    mImpl->mDeliveredThisRound = 0;
}

// Positive when their clock is ahead of ours. Zero also comes back for an unknown GUID, so it does
// not prove the clocks agree.
int32_t cNetPeer::GetClockOffsetMs(uint64_t guid) const
{
    std::lock_guard<std::mutex> lock(mImpl->mLock);
    const cImpl::cConnection* connection = mImpl->Find(guid);
    return connection ? connection->mClockOffsetMs : 0;
}

uint32_t cNetPeer::GetConnectionCount() const
{
    std::lock_guard<std::mutex> lock(mImpl->mLock);
    return static_cast<uint32_t>(std::count_if(mImpl->mConnections.begin(), mImpl->mConnections.end(),
                                               [](const auto& connection) { return connection->mHelloDone; }));
}

// Closed connections come first, then the open ones. A GUID that left and came back can appear
// more than once, and an entry with GUID 0 is the sum KeepTraffic made.
std::vector<cNetPeer::cTraffic> cNetPeer::GetTraffic() const
{
    std::lock_guard<std::mutex> lock(mImpl->mLock);
    std::vector<cTraffic> traffic = mImpl->mClosedTraffic;
    for (const std::unique_ptr<cImpl::cConnection>& connection : mImpl->mConnections)
        if (connection->mHelloDone)
        {
            traffic.push_back(connection->mTraffic);
            traffic.back().mGuid = connection->mGuid;
        }
    return traffic;
}

// ENet's own total for the host, with its headers and resends, so it exceeds the payload counts in
// GetTraffic. It reads 0 when no host is running.
uint64_t cNetPeer::GetWireBytesSent() const
{
    std::lock_guard<std::mutex> lock(mImpl->mLock);
    return mImpl->mHost ? mImpl->mHost->totalSentData : 0;
}

uint64_t cNetPeer::GetWireBytesReceived() const
{
    std::lock_guard<std::mutex> lock(mImpl->mLock);
    return mImpl->mHost ? mImpl->mHost->totalReceivedData : 0;
}

uint32_t cNetPeer::GetDroppedPacketCount() const
{
    std::lock_guard<std::mutex> lock(mImpl->mLock);
    return mImpl->mDropped;
}

// Counts refused handshakes, senders cut for too much waiting data, and the owner's calls to
// RefuseConnection.
uint32_t cNetPeer::GetRefusedConnectionCount() const
{
    std::lock_guard<std::mutex> lock(mImpl->mLock);
    return mImpl->mRefused;
}
