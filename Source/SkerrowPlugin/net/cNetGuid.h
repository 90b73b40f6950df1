#pragma once

#include <cstdint>

// A peer's identity in the connection layer: a 64-bit value and the connection's
// system index. A value of 0 names no peer.
struct cNetGuid
{
    static constexpr uint16_t NO_SYSTEM_INDEX = 0xFFFF;

    uint64_t mValue = 0;
    uint16_t mSystemIndex = NO_SYSTEM_INDEX;

    friend bool operator==(const cNetGuid&, const cNetGuid&) = default;
};
