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
    mRecentCount = 0;
}

void cNetworkPlayer::AddClockSample(uint32_t receiveTimeMs, uint32_t sentTimeMs, uint32_t nowMs, uint32_t packetFrame,
                                    float clockSpeed, uint32_t localFrame, float stepSeconds)
{
    // Unsigned differences, so a clock that wrapped between send and receive still measures.
    // The layer hands the sent time over in our clock; a stamp from our future reads as none.
    const uint32_t latencyMs = receiveTimeMs - sentTimeMs;
    mLatencySeconds = latencyMs > 0x7FFFFFFFu ? 0.0f : static_cast<float>(latencyMs) * 0.001f;
    mRemoteClockSpeed = clockSpeed;
    mSampleFrame = localFrame;
    // The header names the frame its messages execute in, one past the sender's own. It
    // travels in 16 bits: compare it with ours folded into +-32768 frames. nowMs is when
    // we were at localFrame: between the sender's packet and then, it stepped on by that
    // time in steps (fewer, or back, when our moment came first).
    const int32_t frameGap = static_cast<int16_t>(static_cast<uint16_t>(packetFrame - 1u - localFrame));
    const float sinceSentMs = static_cast<float>(static_cast<int32_t>(nowMs - sentTimeMs));
    const float transitFrames = stepSeconds > 0.0f ? sinceSentMs * 0.001f / stepSeconds : 0.0f;
    mRecentOffsets[mRecentCount++ % OFFSET_SAMPLES] = static_cast<float>(frameGap) + transitFrames;
    const uint32_t kept = mRecentCount < OFFSET_SAMPLES ? mRecentCount : OFFSET_SAMPLES;
    float sum = 0.0f;
    for (uint32_t i = 0; i < kept; ++i)
        sum += mRecentOffsets[i];
    mFrameOffset = sum / static_cast<float>(kept);
    mEstimatedRemoteFrame = static_cast<float>(localFrame) + mFrameOffset;
}
