/*
 * Checks incoming voice data, notes when its sender was last heard and passes it to the owner to
 * play.
 */
#include "net/cVoiceManager.h"

#include "net/iNetworkGame.h"

#include <cstring>

int cVoiceManager::VoiceReceived(uint64_t sender, const uint8_t* data, int size)
{
    if (!data || size <= 0 || size > MAX_VOICE_BYTES || size % 2 != 0)
        return RESULT_BAD_DATA;
    const uint64_t now = mOwner ? mOwner->GetTimeMs() : 0;
    const auto talker = mTalkers.find(sender);
    // A sender not added by AddTalker is still played but never counts as talking.
    if (talker != mTalkers.end())
        talker->second = now;
    std::memcpy(mBuffer, data, static_cast<size_t>(size));
    if (mOwner)
        mOwner->PlayVoice(mBuffer, size);
    return RESULT_OK;
}

bool cVoiceManager::IsUserTalking(uint64_t user) const
{
    uint64_t last = NEVER;
    if (user != 0 && user == mLocalTalker)
        last = mLocalLastMs;
    else if (const auto talker = mTalkers.find(user); talker != mTalkers.end())
        last = talker->second;
    if (last == NEVER)
        return false;
    const uint64_t now = mOwner ? mOwner->GetTimeMs() : 0;
    // Testing the order first keeps the unsigned difference from wrapping; 249 ms counts as
    // talking, 250 does not.
    return now >= last && now - last < TALKING_MS;
}
