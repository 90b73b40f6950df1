/*
 * Wraps one cNetPeer at a time for the game: a start makes a fresh layer, Receive turns its queued
 * events into listener calls, and Shutdown folds its traffic totals into a list that outlives it.
 * Whether mPeer is set decides whether a connection is running; sends, closes and queries test it
 * and do nothing or give an empty answer without it. Both starts end any earlier run first and
 * route their failures through FailStart.
 */
#include "net/cRakNetConnection.h"

#include "net/cConnectionGameInterface.h"
#include "net/cMsgStream.h"
#include "net/cNetGuid.h"

#include "Net/cNetPeer.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace
{
// Packets with a lower kind byte never reach OnGamePacket; Receive only logs them.
constexpr uint8_t FIRST_GAME_PACKET_KIND = 126;

cNetGuid ToGuid(const cNetPeer::cEvent& event) { return cNetGuid{event.mGuid, event.mSystemIndex}; }

// The kind is byte 0, or byte 5 when a time stamp leads the packet. A stamped packet of 5 bytes is
// therefore turned down before data[5] is read, while one of 6 bytes with 126 in the last passes.
bool IsGamePacket(const std::vector<uint8_t>& data)
{
    if (data.empty())
        return false;
    if (data[0] == cNetPeer::TIME_STAMP_MARKER)
        return data.size() >= 6 && data[5] >= FIRST_GAME_PACKET_KIND;
    return data[0] >= FIRST_GAME_PACKET_KIND;
}
}

// The clock is installed only when none is set, so one chosen earlier stays in place.
cRakNetConnection::cRakNetConnection()
{
    // Packet time stamps and clock samples read the layer's clock.
    if (!cMsgStream::sCurrentTimeMs)
        cMsgStream::sCurrentTimeMs = &cNetPeer::ProcessTimeMs;
}

// With a layer still running, Shutdown logs to the listener, so the listener must still exist here
// unless Shutdown was called before.
cRakNetConnection::~cRakNetConnection() { Shutdown(); }

bool cRakNetConnection::StartHost(cConnectionGameInterface* listener, const char* bindAddress, uint16_t port)
{
    // Runs before mListener is replaced, so the shutdown text of an earlier run goes to the
    // listener of that run.
    Shutdown();
    mListener = listener;
    mMode = MODE_HOST;
    // Cut to 63 characters and terminated; GetOwnAddressText reads this copy later, so the
    // caller's text need not live on.
    snprintf(mBindAddress, sizeof(mBindAddress), "%s", bindAddress ? bindAddress : "");
    cNetPeer::cOptions options;
    options.mMaxConnections = MAX_CONNECTIONS;
    mPeer = std::make_unique<cNetPeer>(options);
    if (!mPeer->Start(port, mBindAddress))
    {
        char text[160];
        snprintf(text, sizeof(text), "Connection failed: cannot listen on %s port %u (in use?)\n",
                 mBindAddress[0] ? mBindAddress : "*", static_cast<unsigned>(port));
        return FailStart(cConnectionGameInterface::eFailure::OwnPort, text);
    }
    const cNetGuid own{mPeer->GetGuid(), cNetGuid::NO_SYSTEM_INDEX};
    char address[80];
    // The port is asked of the layer, since a requested port of 0 lets it pick one.
    snprintf(address, sizeof(address), "%s:%u", mBindAddress[0] ? mBindAddress : "0.0.0.0",
             static_cast<unsigned>(mPeer->GetBoundPort()));
    if (listener)
    {
        listener->OnHostStarted(address, own);
        char text[256];
        snprintf(text, sizeof(text), "Connection initialized as HOST, listening to port: %u\n   Internal IP: %s\tGUID: %016" PRIx64 "\n",
                 static_cast<unsigned>(mPeer->GetBoundPort()), address, own.mValue);
        listener->OnLogText(text);
    }
    return true;
}

bool cRakNetConnection::StartPeer(cConnectionGameInterface* listener, const char* host, uint16_t hostPort,
                                  uint16_t ownPort)
{
    Shutdown();
    mListener = listener;
    mMode = MODE_PEER;
    // Without this, GetOwnAddressText would still give the address of an earlier StartHost.
    mBindAddress[0] = '\0';
    cNetPeer::cOptions options;
    options.mMaxConnections = MAX_CONNECTIONS;
    mPeer = std::make_unique<cNetPeer>(options);
    const char* target = host && host[0] ? host : "127.0.0.1";
    using eFailure = cConnectionGameInterface::eFailure;
    // The failure texts cut the host name to 120 characters; the longest, the IPv6 one, then takes
    // 172 and fits.
    char text[200];
    // Tested before Start, so no port is opened for an attempt that has nowhere to go.
    if (hostPort == 0)
    {
        snprintf(text, sizeof(text), "Connection failed: no port to reach %.120s on\n", target);
        return FailStart(eFailure::HostPort, text);
    }
    if (!mPeer->Start(ownPort))
    {
        snprintf(text, sizeof(text), "Connection failed: cannot open port %u (in use?)\n", static_cast<unsigned>(ownPort));
        return FailStart(eFailure::OwnPort, text);
    }
    // With its own port open and a port to reach, a connect fails only on the address.
    if (!mPeer->Connect(target, hostPort))
    {
        // The lookup only picks the wording; both cases reach the listener as HostAddress.
        const bool ipv6Only = cNetPeer::LookUpHost(target) == cNetPeer::eHostLookup::Ipv6Only;
        snprintf(text, sizeof(text), ipv6Only ? "Connection failed: %.120s resolves only to IPv6 addresses\n"
                                              : "Connection failed: %.120s does not resolve to an address\n", target);
        return FailStart(eFailure::HostAddress, text);
    }
    if (listener)
    {
        char address[32];
        snprintf(address, sizeof(address), "0.0.0.0:%u", static_cast<unsigned>(mPeer->GetBoundPort()));
        listener->OnPeerStarted(address, cNetGuid{mPeer->GetGuid(), cNetGuid::NO_SYSTEM_INDEX});
        snprintf(text, sizeof(text), "Connection initialized as PEER, connecting to: %s:%u\n", target,
                 static_cast<unsigned>(hostPort));
        listener->OnLogText(text);
    }
    // True means only that the attempt has begun. Its outcome comes later through Receive, as
    // ConnectionAccepted or ConnectionFailed.
    return true;
}

bool cRakNetConnection::FailStart(cConnectionGameInterface::eFailure why, const char* text)
{
    // The layer and mode are cleared before the listener is told, so a callback that asks for the
    // mode already sees MODE_SHUT_DOWN. mListener stays set, but Receive does nothing without
    // mPeer.
    mPeer.reset();
    mMode = MODE_SHUT_DOWN;
    if (mListener)
    {
        mListener->OnLogText(text);
        mListener->OnConnectionAttemptFailed(why);
    }
    return false;
}

// Needs a listener; Receive has tested for one before it calls this.
void cRakNetConnection::Report(const char* eventName, const char* address, const cNetGuid& guid)
{
    char text[256];
    snprintf(text, sizeof(text), "%s\tIP: %s\tGUID: %016" PRIx64 "\n", eventName, address, guid.mValue);
    mListener->OnLogText(text);
}

void cRakNetConnection::Receive()
{
    // The loop condition repeats both tests, because an event callback may call Shutdown, which
    // clears the two pointers.
    if (!mPeer || !mListener)
        return;
    // One event object serves the whole loop, so the bytes handed to OnGamePacket are valid only
    // during that call.
    cNetPeer::cEvent event;
    // One round a frame: a peer that sends more than a frame's worth waits, and is cut
    // by the layer if it keeps it up.
    while (mPeer && mListener && mPeer->Receive(event))
    {
        const cNetGuid sender = ToGuid(event);
        switch (event.mKind)
        {
        case cNetPeer::eEvent::Packet:
            if (IsGamePacket(event.mData))
                mListener->OnGamePacket(event.mData.data(), static_cast<uint32_t>(event.mData.size()), sender);
            else
                Report("ID_USER_PACKET_ENUM", event.mAddress, sender);
            break;
        case cNetPeer::eEvent::NewIncoming:
            Report("ID_NEW_INCOMING_CONNECTION", event.mAddress, sender);
            mListener->OnNewIncomingConnection(sender);
            break;
        case cNetPeer::eEvent::ConnectionAccepted:
            Report("ID_CONNECTION_REQUEST_ACCEPTED", event.mAddress, sender);
            mListener->OnConnectionAccepted(sender);
            break;
        // Unlike FailStart, this leaves the layer and mMode as they are until Shutdown or the next
        // start.
        case cNetPeer::eEvent::ConnectionFailed:
            Report("ID_CONNECTION_ATTEMPT_FAILED", event.mAddress, sender);
            mListener->OnConnectionAttemptFailed(cConnectionGameInterface::eFailure::NoAnswer);
            break;
        case cNetPeer::eEvent::Disconnected:
            Report("ID_DISCONNECTION_NOTIFICATION", event.mAddress, sender);
            mListener->OnDisconnected(sender);
            break;
        case cNetPeer::eEvent::Lost:
            Report("ID_CONNECTION_LOST", event.mAddress, sender);
            mListener->OnConnectionLost(sender);
            break;
        }
    }
}

void cRakNetConnection::SendPacket(const cNetGuid& to, const uint8_t* data, uint32_t length, bool reliable)
{
    // The result is dropped, so a caller does not learn of a failed send. Only the GUID's value
    // picks the receiver; its system index is not used.
    if (mPeer)
        (void)mPeer->Send(to.mValue, data, length, reliable);
}

void cRakNetConnection::CloseConnection(const cNetGuid& peer)
{
    // The game closes a connection only to turn its peer away.
    if (mPeer)
        mPeer->RefuseConnection(peer.mValue);
}

void cRakNetConnection::CloseConnectionAfterSends(const cNetGuid& peer)
{
    if (mPeer)
        mPeer->CloseConnectionAfterSends(peer.mValue);
}

void cRakNetConnection::Shutdown()
{
    if (!mPeer)
        return;
    // During this call GetMode still gives the mode of the run that is ending.
    if (mListener)
        mListener->OnLogText("Connection Shutdown\n");
    mMode = MODE_SHUT_DOWN;
    // A session's end leaves its report: the traffic outlives the layer.
    for (const cNetPeer::cTraffic& traffic : mPeer->GetTraffic())
        AddTraffic(mEndedTraffic, traffic.mGuid, traffic.mPayloadBytesSent, traffic.mPayloadBytesReceived);
    // The totals above have to be read before this point, as the reset destroys the layer that
    // holds them.
    mPeer->Shutdown();
    mPeer.reset();
    // Cleared last; a start sets its own listener after its call to Shutdown.
    mListener = nullptr;
}

// Merges by GUID, so a peer seen in several runs keeps one line. With 16 peers listed, a 17th GUID
// opens the line for GUID 0 and an 18th adds to it, while the listed 16 still add to their own.
// The list thus never exceeds 17 lines.
void cRakNetConnection::AddTraffic(std::vector<cPeerTraffic>& lines, uint64_t guid, uint64_t bytesSent,
                                   uint64_t bytesReceived)
{
    const auto find = [&lines](uint64_t key) -> cPeerTraffic* {
        for (cPeerTraffic& line : lines)
            if (line.mGuid == key)
                return &line;
        return nullptr;
    };
    // Past the peers listed one by one, the rest add up under GUID 0.
    const uint64_t key = find(guid) || lines.size() < MAX_LISTED_PEERS ? guid : 0;
    cPeerTraffic* line = find(key);
    if (!line)
        line = &lines.emplace_back(cPeerTraffic{key, 0, 0});
    line->mBytesSent += bytesSent;
    line->mBytesReceived += bytesReceived;
}

uint16_t cRakNetConnection::GetBoundPort() const { return mPeer ? mPeer->GetBoundPort() : 0; }

void cRakNetConnection::GetOwnAddressText(char* buffer, uint32_t size) const
{
    if (!buffer || size == 0)
        return;
    // An empty bind address, as after StartPeer or for a host on every interface, is given as
    // 127.0.0.1.
    snprintf(buffer, size, "%s", !mPeer ? "" : (mBindAddress[0] ? mBindAddress : "127.0.0.1"));
}

void cRakNetConnection::WriteTrafficReport(char* buffer, uint32_t size) const
{
    if (!buffer || size == 0)
        return;
    buffer[0] = '\0';
    // Works on a copy: adding the running layer's totals to mEndedTraffic itself would count them
    // again at the next report and at Shutdown.
    std::vector<cPeerTraffic> lines = mEndedTraffic;
    if (mPeer)
        for (const cNetPeer::cTraffic& traffic : mPeer->GetTraffic())
            AddTraffic(lines, traffic.mGuid, traffic.mPayloadBytesSent, traffic.mPayloadBytesReceived);
    uint32_t used = 0;
    for (const cPeerTraffic& traffic : lines)
    {
        const int written =
            traffic.mGuid != 0
                ? snprintf(buffer + used, size - used,
                           "Peer %016" PRIx64 " bytes sent: %" PRIu64 " received: %" PRIu64 "\n", traffic.mGuid,
                           traffic.mBytesSent, traffic.mBytesReceived)
                : snprintf(buffer + used, size - used, "Other peers bytes sent: %" PRIu64 " received: %" PRIu64 "\n",
                           traffic.mBytesSent, traffic.mBytesReceived);
        // snprintf returns the length it wanted to write. With 50 bytes left, a line of 50 or more
        // characters is cut to 49 and ends the report, which stays terminated. Going on only below
        // that keeps used under size, so size - used cannot wrap.
        if (written < 0 || static_cast<uint32_t>(written) >= size - used)
            break;
        used += static_cast<uint32_t>(written);
    }
}

// Read from the running layer alone, so unlike the traffic it is not carried over from earlier
// starts.
uint32_t cRakNetConnection::GetRefusedConnectionCount() const { return mPeer ? mPeer->GetRefusedConnectionCount() : 0; }
