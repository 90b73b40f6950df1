#pragma once

#include <cstdint>
#include <memory>

class cMsgStream;
class cNetworkPlayerInfo;

// One peer of the session as this peer sees it: where its packets go, the command and
// sync packets being built for it during a flush, whether it reported its level loaded,
// and the last clock sample taken from its command packets. Owned by the player manager.
class cNetworkPlayer
{
public:
    static constexpr uint32_t BUFFER_BYTES = 6000;  // packets stay at 4096; the rest is slack for a message that overflows

    cNetworkPlayer(uint32_t peerIndex, cNetworkPlayerInfo* info);
    ~cNetworkPlayer();
    cNetworkPlayer(const cNetworkPlayer&) = delete;
    cNetworkPlayer& operator=(const cNetworkPlayer&) = delete;

    uint32_t GetPeerIndex() const { return mPeerIndex; }
    uint32_t GetBit() const { return mBit; }
    cNetworkPlayerInfo* GetPlayerInfo() const { return mPlayerInfo; }
    cMsgStream& GetCommandBuffer() { return *mCommandBuffer; }
    cMsgStream& GetSyncBuffer() { return *mSyncBuffer; }

    // A command packet that travelled from this peer: how far its frame runs from ours, in
    // frames, ours being localFrame at our clock's nowMs. The caller skips packets that never
    // crossed the network: they tell nothing.
    void AddClockSample(uint32_t receiveTimeMs, uint32_t sentTimeMs, uint32_t nowMs, uint32_t packetFrame,
                        float clockSpeed, uint32_t localFrame, float stepSeconds);
    void ResetClockSample();

    bool mLoaded = false;
    float mLatencySeconds = 0.0f;
    float mFrameOffset = 0.0f;          // estimated remote frame minus the local frame
    float mEstimatedRemoteFrame = 0.0f;
    uint32_t mSampleFrame = 0xFFFFFFFFu;  // local frame of the last sample; never sampled: ages never
    float mRemoteClockSpeed = 1.0f;

private:
    // Raw offsets of the latest samples: one packet's transit jitters by tens of
    // milliseconds, their mean by far less.
    static constexpr uint32_t OFFSET_SAMPLES = 8;
    float mRecentOffsets[OFFSET_SAMPLES] = {};
    uint32_t mRecentCount = 0;

    uint32_t mPeerIndex;
    uint32_t mBit;
    cNetworkPlayerInfo* mPlayerInfo;  // the session settings' entry of this peer
    std::unique_ptr<cMsgStream> mCommandBuffer;
    std::unique_ptr<cMsgStream> mSyncBuffer;
};
