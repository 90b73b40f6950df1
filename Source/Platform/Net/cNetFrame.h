#pragma once

#include <cstdint>

// One packet of the network layer as it came off a connection, read without trusting a
// byte of it: the first byte says what the rest is, and each kind has its own length.
// Nothing here keeps the bytes; a game frame's payload points into the packet read.
struct cNetFrame
{
    enum class eKind : uint8_t
    {
        Hello,     // the sender's GUID and clock
        Game,      // a payload for the owner
        Ping,      // asks for a pong carrying mTimeMs back
        Pong,      // mTimeMs is ours, echoed; mTheirTimeMs the sender's at answering
        BadHello,  // said to be a hello, but not one of ours
        Bad,       // of no kind, or a kind of the wrong length
    };

    static constexpr uint8_t FRAME_HELLO = 1;
    static constexpr uint8_t FRAME_GAME = 2;
    static constexpr uint8_t FRAME_PING = 3;
    static constexpr uint8_t FRAME_PONG = 4;
    static constexpr uint8_t PROTOCOL_VERSION = 1;
    static constexpr uint32_t HELLO_BYTES = 1 + 4 + 1 + 8 + 4;
    static constexpr uint32_t PING_BYTES = 1 + 4;
    static constexpr uint32_t PONG_BYTES = 1 + 4 + 4;

    // A game payload longer than maxPayloadBytes, or empty, is Bad.
    static cNetFrame Read(const uint8_t* data, uint32_t length, uint32_t maxPayloadBytes);
    // The hello this process says, into out (HELLO_BYTES).
    static void WriteHello(uint8_t* out, uint64_t guid, uint32_t timeMs);

    eKind mKind = eKind::Bad;
    uint64_t mGuid = 0;
    uint32_t mTimeMs = 0;
    uint32_t mTheirTimeMs = 0;
    const uint8_t* mPayload = nullptr;
    uint32_t mPayloadBytes = 0;
};
