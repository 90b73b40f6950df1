#pragma once

#include "Sound/cSoundSystem.h"

#include <cstdint>
#include <memory>

struct cSoundWave;

// What one playing event asks of the output, gathered by the event system each update.
struct cSoundVoiceMix
{
    bool positional = false;
    cSoundVector position;
    float gain = 1.0f;
    float pitch = 1.0f;
    float gainHF = 1.0f;        // 1: no low-pass
    bool reverbSend = false;
    float minDistance = 100.0f;
    float maxDistance = 10000.0f;
};

// The OpenAL Soft output: a loopback device rendering into memory, or the default device.
// OpenAL's headers stay in its source file.
class cSoundMixer
{
public:
    [[nodiscard]] static std::unique_ptr<cSoundMixer> Open(bool loopback);
    ~cSoundMixer();

    unsigned CreateBuffer(const cSoundWave& wave);      // 0 when refused
    void DeleteBuffer(unsigned buffer);
    unsigned CreateVoice();                            // 0 when the device has no source left
    void DeleteVoice(unsigned voice);
    void Play(unsigned voice, unsigned buffer, bool loop);
    // Streams: a ring of buffers queued on a voice, refilled as the voice uses them up.
    unsigned CreateStreamBuffer();   // 0 when refused
    bool QueueSamples(unsigned voice, unsigned buffer, const int16_t* samples, int frames, int channels, int rate);
    int UnqueueProcessed(unsigned voice, unsigned* buffers, int capacity);
    // A stream voice that ran dry or has not started plays again while buffers wait in its queue.
    void KeepStreaming(unsigned voice);
    void Stop(unsigned voice);
    void Pause(unsigned voice, bool paused);
    void SetLooping(unsigned voice, bool loop);
    bool IsPlaying(unsigned voice) const;
    void SetVoice(unsigned voice, const cSoundVoiceMix& mix);
    void SetListener(const cSoundListenerState& listener);
    void SetReverb(const cSoundReverbProperties& properties);
    void Render(int16_t* out, int frames);   // loopback only
    bool IsLoopback() const { return mLoopback; }

private:
    cSoundMixer() = default;
    void* mDevice = nullptr;
    void* mContext = nullptr;
    bool mLoopback = false;
    bool mHasEfx = false;
    unsigned mReverbSlot = 0;
    unsigned mReverbEffect = 0;
    unsigned mLowPass = 0;
};
