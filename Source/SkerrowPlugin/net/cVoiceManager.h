#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

class iNetworkGame;

// Who is talking: the last time voice data arrived from each talker, on the owner's
// monotonic clock. Nothing records or sends voice yet, so incoming data is only checked
// and handed on. Owned by the platform between its Init and Shutdown.
class cVoiceManager
{
public:
    static constexpr int MAX_VOICE_BYTES = 22000;   // 16-bit samples at 11025 Hz
    static constexpr int SAMPLE_RATE = 11025;
    static constexpr uint64_t TALKING_MS = 250;
    static constexpr int RESULT_OK = 0;
    static constexpr int RESULT_BAD_DATA = 1;

    explicit cVoiceManager(iNetworkGame* owner) : mOwner(owner) {}
    // RESULT_BAD_DATA for data that is no whole 16-bit sample run of at most 22000 bytes.
    [[nodiscard]] int VoiceReceived(uint64_t sender, const uint8_t* data, int size);
    bool IsUserTalking(uint64_t user) const;
    void AddTalker(uint64_t user) { mTalkers[user] = NEVER; }
    void RemoveTalker(uint64_t user) { mTalkers.erase(user); }
    void SetLocalTalker(uint64_t user) { mLocalTalker = user; }
    size_t GetTalkerCount() const { return mTalkers.size(); }
    void StopRecording() { mRecording = false; }

private:
    // A talker who never spoke is not talking, whatever the clock reads.
    static constexpr uint64_t NEVER = UINT64_MAX;

    iNetworkGame* mOwner;
    std::map<uint64_t, uint64_t> mTalkers;
    uint64_t mLocalTalker = 0;
    uint64_t mLocalLastMs = NEVER;
    bool mRecording = false;
    uint8_t mBuffer[MAX_VOICE_BYTES] = {};
};
