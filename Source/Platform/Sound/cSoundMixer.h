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
