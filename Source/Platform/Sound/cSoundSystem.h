#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The sound event system: one JSON event project maps event paths to waves, categories,
// parameters, looping, 3D and volume. Every object is reached by a handle (slot + serial):
// a stale or stolen handle answers SOUND_ERR_INVALID_HANDLE, never crashes. Main thread only;
// file and event callbacks are called from the calling thread (Init, Load, EventStart, Update).
//
// Backends: recording (state on a simulated clock, no device), loopback (OpenAL Soft renders into
// memory at 48 kHz stereo: tests, CI, --audio-out) and device (OpenAL Soft's default output).

enum eSoundResult : int
{
    SOUND_OK = 0,
    SOUND_ERR_FILE_EOF = 22,
    SOUND_ERR_FILE_NOTFOUND = 23,
    SOUND_ERR_FORMAT = 25,
    SOUND_ERR_INVALID_HANDLE = 36,
    SOUND_ERR_INVALID_PARAM = 37,
    SOUND_ERR_INITIALIZED = 38,
    SOUND_ERR_UNINITIALIZED = 39,
    SOUND_ERR_EVENT_NOTFOUND = 60,
    SOUND_ERR_OUTPUT_INIT = 61,
    SOUND_ERR_EVENT_FAILED = 62,
    SOUND_ERR_MEMORY = 63,
};
const char* SoundResultText(int result);

enum eSoundBackend : int
{
    SOUND_BACKEND_RECORDING = 0,
    SOUND_BACKEND_LOOPBACK = 1,
    SOUND_BACKEND_DEVICE = 2,
};

// The file layer: every file the system opens (project, waves, voice lines) goes through these.
using SoundFileOpenFn = int (*)(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
using SoundFileCloseFn = int (*)(void* handle, void* userData);
using SoundFileReadFn = int (*)(void* handle, void* buffer, unsigned sizeBytes, unsigned* bytesRead, void* userData);
using SoundFileSeekFn = int (*)(void* handle, unsigned position, void* userData);

using SoundEventId = uint32_t;      // 0: none
using SoundSoundId = uint32_t;
using SoundParameterId = uint32_t;
using SoundCategoryId = uint32_t;
using SoundDspId = uint32_t;
using SoundGroupId = uint32_t;
using SoundProjectId = uint32_t;

// Event callback types the game handles.
constexpr int SOUND_EVENT_CALLBACK_SOUNDDEF_CREATE = 6;   // param2: SoundSoundId* to fill
constexpr int SOUND_EVENT_CALLBACK_SOUNDDEF_RELEASE = 7;  // param2: the SoundSoundId, by value
using SoundEventCallbackFn = int (*)(SoundEventId event, int type, void* param1, void* param2, void* userData);

constexpr unsigned SOUND_EVENT_STATE_PLAYING = 0x10;
constexpr int SOUND_DSP_TYPE_LOWPASS_SIMPLE = 18;
constexpr unsigned SOUND_MODE_CREATESTREAM = 0x80;        // decoded a piece at a time while it plays
constexpr unsigned SOUND_MODE_VOICE_STREAM = 0xC8;        // 2D, software, opened as a stream
constexpr int SOUND_SAMPLE_RATE = 48000;

struct cSoundVector
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// A reverb setting in the event project's units (millibels, seconds); field order is the order
// the game fills them in.
struct cSoundReverbProperties
{
    int Instance = 0;
    int Environment = -1;
    float EnvDiffusion = 1.0f;
    int Room = -10000;
    int RoomHF = -10000;
    int RoomLF = 0;
    float DecayTime = 1.0f;
    float DecayHFRatio = 1.0f;
    float DecayLFRatio = 1.0f;
    int Reflections = -2602;
    float ReflectionsDelay = 0.007f;
    int Reverb = 200;
    float ReverbDelay = 0.011f;
    float ModulationTime = 0.25f;
    float ModulationDepth = 0.0f;
    float HFReference = 5000.0f;
    float LFReference = 250.0f;
    float Diffusion = 0.0f;
    float Density = 0.0f;
    unsigned Flags = 0x33F;
};

struct cSoundListenerState
{
    cSoundVector position, velocity, forward, up;
    int updates = 0;
};

class cSoundSystemImpl;

class cSoundSystem
{
public:
    // Limits: attacker-sized projects are refused, not grown into.
    static constexpr int MAX_CATEGORIES = 64;
    static constexpr int MAX_EVENTS = 4096;
    static constexpr int MAX_GROUPS = 64;
    static constexpr int MAX_REVERBS = 64;
    static constexpr int MAX_PARAMETERS = 8;
    static constexpr int MAX_NAME = 63;
    static constexpr int MAX_EVENT_INSTANCES = 1024;
    static constexpr int MAX_SOUNDS = 256;
    static constexpr int MAX_DSPS = 32;
    static constexpr size_t MAX_PROJECT_BYTES = 4u << 20;
    static constexpr int MAX_WAVE_SECONDS = 600;        // a wave decoded whole; streams are not held to it
    static constexpr int STREAM_BUFFERS = 4;            // the ring a playing stream queues on its voice
    static constexpr int STREAM_CHUNK_FRAMES = 8192;    // one buffer of the ring

    // The device backend falls back to nothing: the caller picks recording then.
    [[nodiscard]] static int Create(eSoundBackend backend, cSoundSystem** out);
    eSoundBackend GetBackend() const;

    int SetFileSystem(SoundFileOpenFn open, SoundFileCloseFn close, SoundFileReadFn read, SoundFileSeekFn seek,
                      int blockAlign);
    int GetDriverSpeakerMode(int driver, int* speakerMode);
    int SetSpeakerMode(int speakerMode);
    int SetSoftwareFormat(int sampleRate, int outputChannels, int maxInputChannels);
    int Init(int maxChannels);
    int SetMediaPath(const char* path);
    int Load(const char* projectFile, SoundProjectId* out);
    int Release();     // ends the system: every handle goes stale and the object is deleted
    int Update(float seconds);

    // Project.
    int GetEvent(SoundProjectId project, const char* name, int mode, SoundEventId* out);
    int GetGroup(SoundProjectId project, const char* name, bool cacheEvents, SoundGroupId* out);
    int LoadGroupEventData(SoundGroupId group);
    int StopAllEvents(SoundProjectId project, bool immediate);
    int ReleaseProject(SoundProjectId project);
    int GetReverbPreset(const char* name, cSoundReverbProperties* out);
    int SetReverbProperties(const cSoundReverbProperties& properties);

    // Categories and filters.
    int GetCategory(const char* name, SoundCategoryId* out);
    int SetCategoryVolume(SoundCategoryId category, float volume);
    int GetCategoryVolume(SoundCategoryId category, float* volume);
    int AddCategoryDsp(SoundCategoryId category, SoundDspId dsp);
    // The index-th filter added to the category, in the order they were added.
    int GetCategoryDsp(SoundCategoryId category, int index, SoundDspId* out);
    int CreateDspByType(int type, SoundDspId* out);
    int SetDspParameter(SoundDspId dsp, int index, float value);
    int SetDspBypass(SoundDspId dsp, bool bypass);
    int GetDspState(SoundDspId dsp, float* cutoff, bool* bypass);

    int Set3DListenerAttributes(int listener, const cSoundVector* position, const cSoundVector* velocity,
                                const cSoundVector* forward, const cSoundVector* up);
    const cSoundListenerState& GetListener() const;
    const cSoundReverbProperties& GetReverb() const;

    // Events.
    int EventStart(SoundEventId event);
    int EventStop(SoundEventId event, bool immediate);
    int EventSetPaused(SoundEventId event, bool paused);
    int EventSet3DAttributes(SoundEventId event, const cSoundVector* position, const cSoundVector* velocity,
                             const cSoundVector* orientation);
    int EventSetVolume(SoundEventId event, float volume);
    int EventGetState(SoundEventId event, unsigned* state);
    int EventSetCallback(SoundEventId event, SoundEventCallbackFn callback, void* userData);
    int EventGetParameter(SoundEventId event, const char* name, SoundParameterId* out);
    int EventGetName(SoundEventId event, const char** name);
    int EventGet3DPosition(SoundEventId event, cSoundVector* position);
    int ParameterGetRange(SoundParameterId parameter, float* minimum, float* maximum);
    int ParameterSetValue(SoundParameterId parameter, float value);
    int ParameterGetValue(SoundParameterId parameter, float* value);
    int ParameterKeyOff(SoundParameterId parameter);

    // Low-level sounds (voice lines). With SOUND_MODE_CREATESTREAM the file stays open and is
    // decoded a piece at a time while an event plays it (one event at a time); its length is the
    // header's, and a file that breaks off ends the event where it breaks.
    int CreateSound(const char* path, unsigned mode, SoundSoundId* out);
    int SoundGetLength(SoundSoundId sound, unsigned* length, int unit);   // unit 1: milliseconds
    int SoundRelease(SoundSoundId sound);
    int StopAllSounds();   // the master sound group's stop

    int GetPlayingEventCount() const;
    // The index-th playing event in slot order; 0 past the last.
    SoundEventId GetPlayingEvent(int index) const;
    // The configuration calls made so far (set-up, project, categories, filters, reverb,
    // release), one line each, oldest first; kept up to MAX_CALL_LOG lines.
    static constexpr int MAX_CALL_LOG = 1024;
    int GetCallCount() const;
    const char* GetCall(int index) const;   // "" outside the log

    // Loopback only: renders `frames` stereo frames of 16-bit samples and moves the clock on.
    int MixFrames(int16_t* out, int frames);
    // Loopback only: every frame Update renders from now on is appended to a WAV file (48 kHz,
    // stereo, 16-bit); an empty path ends the file.
    int SetCaptureFile(const char* path);
    long long GetCapturedFrames() const;

    ~cSoundSystem();   // Release is the game's way out; tests may own one directly

private:
    cSoundSystem();
    std::unique_ptr<cSoundSystemImpl> mImpl;
};
