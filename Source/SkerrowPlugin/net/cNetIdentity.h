#pragma once

#include <cstdint>

class cNetEntityTable;

// The network identity a physics entity carries beside its engine part: the id that
// names it on every peer and, while it runs on all peers, the id it had before. Only
// the network entity table writes them; the entity class adds this as a second base.
class cNetIdentity
{
public:
    uint32_t GetNetId() const { return mNetId; }
    uint32_t GetPrevNetId() const { return mPrevNetId; }
    bool RunsOnAllPeers() const { return mPrevNetId != 0; }

protected:
    cNetIdentity() = default;
    ~cNetIdentity() = default;

private:
    friend class cNetEntityTable;

    uint32_t mNetId = 0;      // 0: not in the table
    uint32_t mPrevNetId = 0;  // 0: simulated by its owner only
};
