#pragma once

#include <cstdint>

// What the platform layer reports back to the game: search and join results, the host's
// address, records to send, text to show. The platform manager implements it; every call
// arrives from the platform's callback pump on the main thread.
class iNetworkGame
{
public:
    virtual ~iNetworkGame() = default;
    virtual void SessionSearchFinished(int error) = 0;
    virtual void SessionCreated(int failed) = 0;
    virtual void JoinSessionFinished(int error) = 0;
    virtual void PeersChanged() = 0;
    virtual void ReportProgress(float progress) = 0;
    virtual void ConnectToPeer(uint64_t user, int memberIndex) = 0;
    virtual void PeerLeft(uint64_t user) = 0;
    virtual void PeerAdmitted(uint64_t user, int peerIndex) = 0;
    // The host refused the joiner on that connection: close it once the refusal is delivered.
    virtual void DropRefusedPeer(int peerIndex) = 0;
    // A joiner: the host admitted us; the members it names, in lobby order.
    virtual void AdmittedToSession(const uint64_t* members, int count) {}
    // The connection layer's own address as dotted text, without the port.
    virtual void GetLocalAddressText(char* buffer, int bufferSize) = 0;
    virtual void SetHostAddress(const char* address, uint16_t port) = 0;
    virtual void LobbyInviteReceived() = 0;
    virtual void SendPlatformMessage(bool toHost, const uint8_t* data, int size) = 0;
    virtual void SessionLost() = 0;
    virtual void ShowText(const char* text) = 0;
    virtual void PlayVoice(const uint8_t* data, int size) = 0;
    virtual uint64_t GetTimeMs() = 0;
};
