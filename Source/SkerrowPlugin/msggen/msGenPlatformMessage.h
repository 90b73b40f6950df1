#pragma once
#include <vector>

#include "net/cMsgBase.h"

// One record of the platform's own exchange (admission, leaving), as opaque bytes.
class cMsgPlatformMessage : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgPlatformMessage, 91)

    // The system packet's whole room: no platform record can be larger.
    static constexpr uint32_t MAX_BUFFER_BYTES = 2048;

    std::vector<uint8_t> mBuffer;  // the platform's record
};

[[nodiscard]] cMsgPlatformMessage* CreateMsgPlatformMessage();
