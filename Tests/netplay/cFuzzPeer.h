#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A peer of a session in play - the host with a joiner, or the joiner with its host - that
// takes bytes as they come off the other side's connection. LLVMFuzzerTestOneInput feeds
// the active one (a host made on first use when none is).
class cFuzzPeer
{
public:
    explicit cFuzzPeer(bool host);
    ~cFuzzPeer();
    cFuzzPeer(const cFuzzPeer&) = delete;
    cFuzzPeer& operator=(const cFuzzPeer&) = delete;

    static cFuzzPeer* Active();

    // One received datagram payload, then one step.
    void Receive(const uint8_t* data, size_t size);
    // Well-formed packets of every message type from the other side, for mutation.
    std::vector<std::vector<uint8_t>> Seeds() const;
    uint32_t GetFrame() const;
    uint32_t GetDroppedPacketCount() const;

private:
    struct cState;
    void Rejoin();

    bool mHost;
    std::unique_ptr<cState> mState;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
