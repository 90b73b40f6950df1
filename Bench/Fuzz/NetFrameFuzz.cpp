#include "Net/cNetFrame.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The network layer's reading of a received packet under libFuzzer (clang's -fsanitize=fuzzer):
// the one part of the receive path that stands alone. The game's part runs under the
// test build's own driver (the netplay test HostReceiveFuzz), whose libraries GCC builds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr uint32_t MAX_PAYLOAD = 4096;
    const uint32_t length = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
    const cNetFrame frame = cNetFrame::Read(data, length, MAX_PAYLOAD);
    switch (frame.mKind)
    {
    case cNetFrame::eKind::Game:
    {
        // The payload is the packet after its frame byte, never beyond it or the limit.
        if (frame.mPayload != data + 1 || frame.mPayloadBytes != length - 1 || frame.mPayloadBytes > MAX_PAYLOAD)
            __builtin_trap();
        uint8_t sum = 0;
        for (uint32_t i = 0; i < frame.mPayloadBytes; ++i)
            sum ^= frame.mPayload[i];
        volatile uint8_t keep = sum;
        (void)keep;
        break;
    }
    case cNetFrame::eKind::Hello:
    {
        // A hello read is the hello written: nothing of it was made up.
        uint8_t again[cNetFrame::HELLO_BYTES];
        cNetFrame::WriteHello(again, frame.mGuid, frame.mTimeMs);
        if (frame.mGuid == 0 || length != cNetFrame::HELLO_BYTES || memcmp(again, data, sizeof(again)) != 0)
            __builtin_trap();
        break;
    }
    case cNetFrame::eKind::Ping:
        if (length != cNetFrame::PING_BYTES)
            __builtin_trap();
        break;
    case cNetFrame::eKind::Pong:
        if (length != cNetFrame::PONG_BYTES)
            __builtin_trap();
        break;
    default: break;
    }
    return 0;
}
