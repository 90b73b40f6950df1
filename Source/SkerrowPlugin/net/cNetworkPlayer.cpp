#include "net/cNetworkPlayer.h"

#include "net/cMsgStream.h"

cNetworkPlayer::cNetworkPlayer(uint32_t peerIndex, cNetworkPlayerInfo* info)
    : mPeerIndex(peerIndex),
      mBit(1u << peerIndex),
      mPlayerInfo(info),
      mCommandBuffer(std::make_unique<cMsgStream>(BUFFER_BYTES)),
      mSyncBuffer(std::make_unique<cMsgStream>(BUFFER_BYTES))
{
}

cNetworkPlayer::~cNetworkPlayer() = default;

void cNetworkPlayer::ResetClockSample()
{
    mLatencySeconds = 0.0f;
    mFrameOffset = 0.0f;
    mEstimatedRemoteFrame = 0.0f;
    mSampleFrame = 0xFFFFFFFFu;
    mRemoteClockSpeed = 1.0f;
}

void cNetworkPlayer::AddClockSample(uint32_t receiveTimeMs, uint32_t sentTimeMs, uint32_t nowMs, uint32_t packetFrame,
                                    float clockSpeed, uint32_t localFrame, float stepSeconds)
{
    if (receiveTimeMs == sentTimeMs)
        return;
    // Unsigned difference, so a clock that wrapped between send and receive still measures.
    mLatencySeconds = static_cast<float>(nowMs - sentTimeMs) * 0.001f;
    mRemoteClockSpeed = clockSpeed;
    mSampleFrame = localFrame;
    // The packet names its frame in 16 bits: compare it with ours folded into +-32768 frames.
    // While in transit the sender stepped on, by the latency in steps.
    const int32_t frameGap = static_cast<int16_t>(static_cast<uint16_t>(packetFrame - localFrame));
    const float transitFrames = stepSeconds > 0.0f ? mLatencySeconds / stepSeconds : 0.0f;
    mFrameOffset = static_cast<float>(frameGap) + transitFrames;
    mEstimatedRemoteFrame = static_cast<float>(localFrame) + mFrameOffset;
}
