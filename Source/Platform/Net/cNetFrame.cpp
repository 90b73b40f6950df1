/*
 * Turns raw packet bytes into a typed frame and writes the hello that opens a connection. Read
 * switches on the first byte and checks the length before it reads a field, so a caller can go by
 * mKind alone. Numbers travel low byte first, through GetU32 and PutU32.
 */
#include "Net/cNetFrame.h"

#include <cstring>

namespace
{
constexpr uint8_t HELLO_MAGIC[4] = {'V', 'D', 'R', 'K'};

// Built byte by byte, so the result does not depend on the machine's byte order or on alignment:
// 78 56 34 12 reads as 0x12345678.
uint32_t GetU32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

void PutU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}
}

cNetFrame cNetFrame::Read(const uint8_t* data, uint32_t length, uint32_t maxPayloadBytes)
{
    cNetFrame frame;
    if (!data || length == 0)
        return frame;
    switch (data[0])
    {
    case FRAME_HELLO:
        // Set before the checks, so a hello that fails any of them stays BadHello, not Bad.
        frame.mKind = eKind::BadHello;
        if (length == HELLO_BYTES && memcmp(data + 1, HELLO_MAGIC, 4) == 0 && data[5] == PROTOCOL_VERSION)
        {
            frame.mGuid = static_cast<uint64_t>(GetU32(data + 6)) | static_cast<uint64_t>(GetU32(data + 10)) << 32;
            frame.mTimeMs = GetU32(data + 14);
            // GUID 0 is nobody's.
            if (frame.mGuid != 0)
                frame.mKind = eKind::Hello;
        }
        break;
    case FRAME_GAME:
        // The first test also keeps length - 1 from being zero.
        if (length > 1 && length - 1 <= maxPayloadBytes)
        {
            frame.mKind = eKind::Game;
            frame.mPayload = data + 1;
            frame.mPayloadBytes = length - 1;
        }
        break;
    case FRAME_PING:
        if (length == PING_BYTES)
        {
            frame.mKind = eKind::Ping;
            frame.mTimeMs = GetU32(data + 1);
        }
        break;
    case FRAME_PONG:
        if (length == PONG_BYTES)
        {
            frame.mKind = eKind::Pong;
            frame.mTimeMs = GetU32(data + 1);
            frame.mTheirTimeMs = GetU32(data + 5);
        }
        break;
    default: break;
    }
    return frame;
}

void cNetFrame::WriteHello(uint8_t* out, uint64_t guid, uint32_t timeMs)
{
    out[0] = FRAME_HELLO;
    memcpy(out + 1, HELLO_MAGIC, 4);
    out[5] = PROTOCOL_VERSION;
    PutU32(out + 6, static_cast<uint32_t>(guid));
    PutU32(out + 10, static_cast<uint32_t>(guid >> 32));
    PutU32(out + 14, timeMs);
}
