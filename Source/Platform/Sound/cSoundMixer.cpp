/*
 * Plays sound through OpenAL, either on the default device or, in loopback, into memory that
 * Render fills on request. Open builds device, context and the optional reverb and filter objects,
 * and the destructor takes them down in reverse. Voices are OpenAL sources and buffers are OpenAL
 * buffers, both handed out as plain numbers with 0 for failure. A voice takes either one whole
 * buffer through Play or a stream, where samples are queued, played buffers are taken back and
 * refilled, and KeepStreaming starts playback.
 */
#include "Sound/cSoundMixer.h"

#include "Sound/cSoundWave.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>

namespace
{
// 2000 millibels are a factor of ten in amplitude: 0 gives 1, -2000 gives 0.1, and the result is
// then held between lo and hi.
float FromMillibels(int mb, float lo, float hi) { return std::clamp(std::pow(10.0f, float(mb) / 2000.0f), lo, hi); }

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// A missing device is the game's to report, once and in its own words: OpenAL Soft logs its
// errors to stderr unless told otherwise, and ALSA, which it opens beneath, does too. A player
// who sets ALSOFT_LOGLEVEL himself wants both accounts, so both stay as they are then.
void QuietSoundLibraries(bool device)
{
    // Looked up once, before the setenv below: a later call would otherwise find the value set
    // here and take it for the player's.
    static const bool playerLevel = std::getenv("ALSOFT_LOGLEVEL") != nullptr;
    if (playerLevel)
        return;
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    if (!device)
        return;
    // Kept open for the process's life: OpenAL loads the same library and keeps it too.
    using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    // Where the library or the symbol is absent, ALSA's handler simply stays as it is.
    if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL))
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&IgnoreAlsaError);
}
} // namespace

// Any early return destroys the half-built mixer, whose destructor releases what it holds by then.
// Device and context are therefore stored in it as soon as they exist.
std::unique_ptr<cSoundMixer> cSoundMixer::Open(bool loopback)
{
    // Before the first call into OpenAL, which reads its log level once.
    QuietSoundLibraries(!loopback);
    std::unique_ptr<cSoundMixer> mixer(new cSoundMixer());
    mixer->mLoopback = loopback;
    ALCdevice* device = nullptr;
    if (loopback)
    {
        // Asked before a device is opened, since the loopback calls below belong to this
        // extension.
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
            return nullptr;
        device = alcLoopbackOpenDeviceSOFT(nullptr);
    }
    else
        device = alcOpenDevice(nullptr);
    if (!device)
        return nullptr;
    mixer->mDevice = device;
    // Name and value pairs ended by a zero. Loopback fills 13 of the 16 entries, so there is room
    // for one more pair but not for two.
    ALCint attributes[16];
    int n = 0;
    if (loopback)
    {
        if (!alcIsRenderFormatSupportedSOFT(device, SOUND_SAMPLE_RATE, ALC_STEREO_SOFT, ALC_SHORT_SOFT))
            return nullptr;
        attributes[n++] = ALC_FORMAT_CHANNELS_SOFT;
        attributes[n++] = ALC_STEREO_SOFT;
        attributes[n++] = ALC_FORMAT_TYPE_SOFT;
        attributes[n++] = ALC_SHORT_SOFT;
    }
    attributes[n++] = ALC_FREQUENCY;
    attributes[n++] = SOUND_SAMPLE_RATE;
    attributes[n++] = ALC_MONO_SOURCES;
    attributes[n++] = 250;
    attributes[n++] = ALC_STEREO_SOURCES;
    attributes[n++] = 6;
    attributes[n++] = ALC_HRTF_SOFT;
    attributes[n++] = ALC_FALSE;
    attributes[n++] = 0;
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context)
        return nullptr;
    mixer->mContext = context;
    // OpenAL calls name no context and act on the current one, so the calls from here on, in the
    // other methods too, depend on this.
    alcMakeContextCurrent(context);
    // Gain falls as the reference distance over the distance: with a reference of 10, a voice at
    // 40 plays at a quarter. Past the maximum distance it stays at the level reached there and
    // does not go silent.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    mixer->mHasEfx = alcIsExtensionPresent(device, "ALC_EXT_EFX");
    if (mixer->mHasEfx)
    {
        alGenAuxiliaryEffectSlots(1, &mixer->mReverbSlot);
        alGenEffects(1, &mixer->mReverbEffect);
        alEffecti(mixer->mReverbEffect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
        alGenFilters(1, &mixer->mLowPass);
        alFilteri(mixer->mLowPass, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        // Without these objects the mixer still works, only dry and unfiltered. The destructor
        // goes by the ids, not by this flag, so whatever was made is still deleted.
        if (alGetError() != AL_NO_ERROR)
            mixer->mHasEfx = false;
    }
    return mixer;
}

// Effect objects belong to the context, so it is made current to delete them. It is then released
// before it is destroyed, and the device closes last because it cannot close while it has a
// context.
cSoundMixer::~cSoundMixer()
{
    if (mContext)
    {
        alcMakeContextCurrent(static_cast<ALCcontext*>(mContext));
        if (mReverbSlot)
            alDeleteAuxiliaryEffectSlots(1, &mReverbSlot);
        if (mReverbEffect)
            alDeleteEffects(1, &mReverbEffect);
        if (mLowPass)
            alDeleteFilters(1, &mLowPass);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(mContext));
    }
    if (mDevice)
        alcCloseDevice(static_cast<ALCdevice*>(mDevice));
}

unsigned cSoundMixer::CreateBuffer(const cSoundWave& wave)
{
    if (wave.frames <= 0 || (wave.channels != 1 && wave.channels != 2))
        return 0;
    ALuint buffer = 0;
    // Clears an older error, so the check below sees only these calls.
    alGetError();
    alGenBuffers(1, &buffer);
    // OpenAL copies the samples, so the wave may be freed afterwards.
    alBufferData(buffer, wave.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, wave.samples.data(),
                 ALsizei(wave.samples.size() * sizeof(int16_t)), wave.sampleRate);
    if (alGetError() != AL_NO_ERROR)
    {
        if (buffer)
            alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

void cSoundMixer::DeleteBuffer(unsigned buffer)
{
    if (buffer)
        alDeleteBuffers(1, &buffer);
}

unsigned cSoundMixer::CreateVoice()
{
    ALuint source = 0;
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    return source;
}

void cSoundMixer::DeleteVoice(unsigned voice)
{
    if (!voice)
        return;
    // Stopping and detaching first releases the buffer, which OpenAL refuses to delete while a
    // source still uses it.
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, 0);
    alDeleteSources(1, &voice);
}

void cSoundMixer::Play(unsigned voice, unsigned buffer, bool loop)
{
    // OpenAL rejects a new buffer on a playing or paused source, so the stop has to come first.
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, ALint(buffer));
    alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(voice);
}

// Makes an empty buffer; QueueSamples gives it its samples and format.
unsigned cSoundMixer::CreateStreamBuffer()
{
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    return buffer;
}

// The buffer must not be queued anywhere: OpenAL will not refill one in use. Pass one fresh from
// CreateStreamBuffer or handed back by UnqueueProcessed.
bool cSoundMixer::QueueSamples(unsigned voice, unsigned buffer, const int16_t* samples, int frames, int channels,
                               int rate)
{
    if (!voice || !buffer || !samples || frames <= 0 || (channels != 1 && channels != 2) || rate <= 0)
        return false;
    alGetError();
    // The size is in bytes: 1024 stereo frames make 1024 x 2 x 2 = 4096.
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples,
                 ALsizei(size_t(frames) * size_t(channels) * sizeof(int16_t)), rate);
    ALuint queued = buffer;
    if (alGetError() == AL_NO_ERROR)
        alSourceQueueBuffers(voice, 1, &queued);
    return alGetError() == AL_NO_ERROR;
}

int cSoundMixer::UnqueueProcessed(unsigned voice, unsigned* buffers, int capacity)
{
    if (!voice || !buffers || capacity <= 0)
        return 0;
    ALint processed = 0;
    alGetSourcei(voice, AL_BUFFERS_PROCESSED, &processed);
    // Takes no more than the caller's array holds: with 5 played and room for 3, it returns 3 and
    // the other 2 wait for the next call.
    processed = std::clamp(processed, 0, capacity);
    if (processed == 0)
        return 0;
    alGetError();
    alSourceUnqueueBuffers(voice, processed, buffers);
    return alGetError() == AL_NO_ERROR ? processed : 0;
}

void cSoundMixer::KeepStreaming(unsigned voice)
{
    ALint state = 0, queued = 0, processed = 0;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    alGetSourcei(voice, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(voice, AL_BUFFERS_PROCESSED, &processed);
    // Starts a voice only when it has buffers not yet played. A paused one is in neither state, so
    // it stays paused until Pause releases it.
    if ((state == AL_STOPPED || state == AL_INITIAL) && queued > processed)
        alSourcePlay(voice);
}

void cSoundMixer::Stop(unsigned voice) { alSourceStop(voice); }

// Acts only on a matching state, so releasing a voice that has stopped does not start it over.
void cSoundMixer::Pause(unsigned voice, bool paused)
{
    ALint state = 0;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    if (paused && state == AL_PLAYING)
        alSourcePause(voice);
    else if (!paused && state == AL_PAUSED)
        alSourcePlay(voice);
}

void cSoundMixer::SetLooping(unsigned voice, bool loop) { alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE); }

bool cSoundMixer::IsPlaying(unsigned voice) const
{
    ALint state = 0;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    // A paused voice counts as playing, so it is not mistaken for a finished one.
    return state == AL_PLAYING || state == AL_PAUSED;
}

// Sources keep their settings between calls, so each branch also undoes what an earlier mix may
// have left, such as a filter or a reverb send.
void cSoundMixer::SetVoice(unsigned voice, const cSoundVoiceMix& mix)
{
    alSourcef(voice, AL_GAIN, std::max(0.0f, mix.gain));
    alSourcef(voice, AL_PITCH, std::clamp(mix.pitch, 0.1f, 4.0f));
    if (mix.positional)
    {
        alSourcei(voice, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(voice, AL_POSITION, mix.position.x, mix.position.y, mix.position.z);
        alSourcef(voice, AL_REFERENCE_DISTANCE, std::max(1.0f, mix.minDistance));
        // A maximum below the minimum is raised to it: 50 and 20 give 50.
        alSourcef(voice, AL_MAX_DISTANCE, std::max(mix.minDistance, mix.maxDistance));
    }
    else
    {
        // Placed at the listener's own position, the voice is neither panned nor weakened by
        // distance.
        alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(voice, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
    if (!mHasEfx)
        return;
    // EFX's low-pass is a high shelf (5 kHz reference) with a gain: the cut-off becomes that gain,
    // so lower cut-offs take more off the highs. One filter object serves every source: a
    // source copies the filter's settings when it is attached.
    const ALuint filter = mLowPass;
    if (mix.gainHF < 1.0f)
    {
        alFilterf(filter, AL_LOWPASS_GAIN, 1.0f);
        alFilterf(filter, AL_LOWPASS_GAINHF, std::clamp(mix.gainHF, 0.0f, 1.0f));
        alSourcei(voice, AL_DIRECT_FILTER, ALint(filter));
    }
    else
        alSourcei(voice, AL_DIRECT_FILTER, AL_FILTER_NULL);
    // Uses send 0 without a filter of its own; the null slot takes the voice out of the reverb.
    alSource3i(voice, AL_AUXILIARY_SEND_FILTER, mix.reverbSend ? ALint(mReverbSlot) : AL_EFFECTSLOT_NULL, 0,
               AL_FILTER_NULL);
}

void cSoundMixer::SetListener(const cSoundListenerState& listener)
{
    alListener3f(AL_POSITION, listener.position.x, listener.position.y, listener.position.z);
    alListener3f(AL_VELOCITY, listener.velocity.x, listener.velocity.y, listener.velocity.z);
    // OpenAL expects the forward vector first, then up, in one array of six.
    const ALfloat orientation[6] = {listener.forward.x, listener.forward.y, listener.forward.z,
                                    listener.up.x,      listener.up.y,      listener.up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

// The clamps hold each value in the range EFX accepts; outside it, the call would raise an error
// and leave the old value standing.
void cSoundMixer::SetReverb(const cSoundReverbProperties& p)
{
    if (!mHasEfx)
        return;
    alEffectf(mReverbEffect, AL_REVERB_DENSITY, std::clamp(p.Density / 100.0f, 0.0f, 1.0f));
    alEffectf(mReverbEffect, AL_REVERB_DIFFUSION, std::clamp(p.EnvDiffusion, 0.0f, 1.0f));
    alEffectf(mReverbEffect, AL_REVERB_GAIN, FromMillibels(p.Room, 0.0f, 1.0f));
    alEffectf(mReverbEffect, AL_REVERB_GAINHF, FromMillibels(p.RoomHF, 0.0f, 1.0f));
    alEffectf(mReverbEffect, AL_REVERB_DECAY_TIME, std::clamp(p.DecayTime, 0.1f, 20.0f));
    alEffectf(mReverbEffect, AL_REVERB_DECAY_HFRATIO, std::clamp(p.DecayHFRatio, 0.1f, 2.0f));
    alEffectf(mReverbEffect, AL_REVERB_REFLECTIONS_GAIN, FromMillibels(p.Reflections, 0.0f, 3.16f));
    alEffectf(mReverbEffect, AL_REVERB_REFLECTIONS_DELAY, std::clamp(p.ReflectionsDelay, 0.0f, 0.3f));
    alEffectf(mReverbEffect, AL_REVERB_LATE_REVERB_GAIN, FromMillibels(p.Reverb, 0.0f, 10.0f));
    alEffectf(mReverbEffect, AL_REVERB_LATE_REVERB_DELAY, std::clamp(p.ReverbDelay, 0.0f, 0.1f));
    // The slot copies the effect when it is attached, so the changes above are heard only after
    // attaching it again.
    alAuxiliaryEffectSloti(mReverbSlot, AL_EFFECTSLOT_EFFECT, ALint(mReverbEffect));
}

// Writes interleaved stereo, so out needs room for two samples a frame: 960 for 480 frames. With a
// real device the array is left untouched.
void cSoundMixer::Render(int16_t* out, int frames)
{
    if (mLoopback && frames > 0)
        alcRenderSamplesSOFT(static_cast<ALCdevice*>(mDevice), out, frames);
}
