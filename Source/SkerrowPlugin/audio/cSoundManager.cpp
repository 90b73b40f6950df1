/*
 * Plays named sound events through one event system, keeps a table of which cSoundInstance owns
 * which running event, and lets sounds follow an entity, effect or camera. A play stops the
 * instance's former event, looks the name up in the loaded project, starts it and enters it in the
 * live table, where stop, move, pause and volume calls find it again. Update sends the listener,
 * advances the event system, drops ended events, moves the followers and steps the volume fade, in
 * that order. Without an event system or a project, plays are silent and the game goes on.
 */
#include "audio/cSoundManager.h"

#include "MyGameManager.h"
#include "audio/cSoundInstance.h"
#include "audio/cSoundListener.h"
#include "audio/cVoiceLineSeam.h"
#include "entities/cRefTargetEntity.h"
#include "mission/cMission.h"
#include "player/cGameCamera.h"

#include "Sound/cSoundSystem.h"
#include "System/cOutputFile.h"
#include "Vision/IVFileInStream.h"
#include "Vision/IVFileStreamManager.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
// Entry i is paired with mGameLowPass[i] in Init, so both must keep the same length of five.
const char* const GAME_LOW_PASS_CATEGORIES[5] = {"sound/game/impact", "sound/game/3P_Sounds", "sound/game/explosions",
                                                 "sound/game/1P_Sounds", "sound/game/ambiens"};
const char* const EVENT_GROUPS[5] = {"/muzzle", "/collision", "/impact", "/explosion", "/hud"};
constexpr float LISTENER_VELOCITY_FACTOR = 0.1f;

// Read when Init creates the event system, so a change made later takes effect only through a
// Restart.
int gBackend = SOUND_BACKEND_RECORDING;
// Set by the manager's destructor. A plain bool needs no destruction of its own, so instances
// destroyed later during exit can still test it in ForgetInstance.
bool gManagerGone = false;
std::string gCaptureFile;
FILE* gTrace = nullptr;

// One line a change, stamped with the game's seconds.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...)
{
    // Without an open trace file nothing is formatted, so callers need not test for one.
    if (!gTrace)
        return;
    std::fprintf(gTrace, "%.2f ", double(MyGameManager::GlobalManager().GetGameTime()));
    va_list args;
    va_start(args, format);
    std::vfprintf(gTrace, format, args);
    va_end(args);
    std::fputc('\n', gTrace);
}

bool WonCountdownRuns();
} // namespace

// The game's file system as the sound system's file layer: archives first, then the disk.
int SoundFileOpen(const char* name, int, unsigned* fileSize, void** handle, void** userData)
{
    if (!name)
        return SOUND_ERR_FILE_NOTFOUND;
    IVFileStreamManager* files = GetFileManager();
    IVFileInStream* stream = files ? files->Open(name, 0) : nullptr;
    // The build makes the sounds below the program's "sounds" folder, never in the data.
    char generated[512];
    // A path that would be cut off is not tried: with the 7 characters in front, a name of up to
    // 504 fits the buffer.
    if (!stream && files && std::snprintf(generated, sizeof(generated), "sounds\\%s", name) < int(sizeof(generated)))
        stream = files->Open(generated, 0);
    if (!stream)
        return SOUND_ERR_FILE_NOTFOUND;
    const int64_t size = stream->GetSize();
    // The sound system takes an unsigned size: a negative one is told as 0 and a huge one is
    // capped, so a 3 GB file reports 2147483647 bytes.
    if (fileSize)
        *fileSize = size < 0 ? 0u : size > 0x7fffffff ? 0x7fffffffu : unsigned(size);
    // The stream passes to the caller, who ends it through SoundFileClose. With nowhere to put it,
    // it is closed at once so that it does not leak.
    if (handle)
        *handle = stream;
    else
        stream->Close();
    if (userData)
        *userData = nullptr;
    return SOUND_OK;
}

int SoundFileClose(void* handle, void*)
{
    if (!handle)
        return SOUND_ERR_INVALID_PARAM;
    static_cast<IVFileInStream*>(handle)->Close();
    return SOUND_OK;
}

int SoundFileRead(void* handle, void* buffer, unsigned sizeBytes, unsigned* bytesRead, void*)
{
    if (!handle)
        return SOUND_ERR_INVALID_PARAM;
    if (!bytesRead)
        return SOUND_ERR_INVALID_PARAM;
    // Read takes an int, so a larger request is cut to what an int holds; it then comes back short
    // and is told as end of file.
    const int want = sizeBytes > 0x7fffffffu ? 0x7fffffff : int(sizeBytes);
    const int got = static_cast<IVFileInStream*>(handle)->Read(buffer, want);
    *bytesRead = got < 0 ? 0u : unsigned(got);
    // A short read counts as end of file, yet the bytes that did arrive are reported: asking for
    // 4096 with 1000 left gives 1000 and SOUND_ERR_FILE_EOF. A failed read gives 0 and the same
    // result.
    return *bytesRead < sizeBytes ? SOUND_ERR_FILE_EOF : SOUND_OK;
}

int SoundFileSeek(void* handle, unsigned position, void*)
{
    if (!handle)
        return SOUND_ERR_INVALID_PARAM;
    if (!static_cast<IVFileInStream*>(handle)->Seek(int64_t(position), SEEK_SET))
        return SOUND_ERR_FILE_EOF;
    return SOUND_OK;
}

namespace
{
// True while a mission with end state 1 still counts down its end delay; FadeGameVolume takes no
// new fade then. The elapsed share must be below 1: with 2 of 5 seconds left it is 0.6 and the
// countdown runs, with 0 left it is 1 and the countdown is over. A total of zero is turned away
// first because it would be divided by.
bool WonCountdownRuns()
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (!mission || mission->GetEndState() != 1 || mission->GetEndDelayTotal() == 0.0f)
        return false;
    return 1.0f - mission->GetEndDelay() / mission->GetEndDelayTotal() < 1.0f;
}
} // namespace

// Writes a failed sound call to stderr. Unless `always` is set only SOUND_ERR_FORMAT gets through,
// which lets a lookup such as GetEvent miss a name without a line for each try.
void ReportFmodError(int result, const char* label, bool always)
{
    // A run ending over a file it could not use says so in its one line; what the sound system
    // cannot find after a refused project follows from it.
    if (result == SOUND_OK || (!always && result != SOUND_ERR_FORMAT) || VLoadFailure::HasFailed())
        return;
    // The event callbacks run on the main thread too, but the buffer is shared by design.
    static std::mutex guard;
    static char text[1024];
    // Held until the text is written out, so two callers cannot mix their lines in the shared
    // buffer.
    std::lock_guard<std::mutex> lock(guard);
    std::snprintf(text, sizeof(text), "FMOD error(%d): %s, error %s\n", result, label ? label : "",
                  SoundResultText(result));
    std::fputs(text, stderr);
}

// Built on first use, so it does not depend on the order in which globals of other files are set
// up, and destroyed at exit, from when on gManagerGone keeps ForgetInstance away from it.
cSoundManager* GetSoundManager()
{
    static cSoundManager manager;
    return &manager;
}

// Before the sound has started this only stores the choices for Init. With an event system
// running, a different backend or a capture file rebuilds it, since Init is where both are
// applied. An unknown backend becomes the recording one, and a null or empty trace name ends the
// tracing.
void cSoundManager::SetOutput(int backend, const char* captureFile, const char* traceFile)
{
    gBackend = backend < SOUND_BACKEND_RECORDING || backend > SOUND_BACKEND_DEVICE ? SOUND_BACKEND_RECORDING : backend;
    gCaptureFile = captureFile ? captureFile : "";
    if (gTrace)
        std::fclose(gTrace);
    gTrace = traceFile && traceFile[0] ? cOutputFile::Open("the sound trace", traceFile) : nullptr;
    cSoundManager& manager = *GetSoundManager();
    if (manager.mEventSystem && (manager.mEventSystem->GetBackend() != gBackend || !gCaptureFile.empty()))
        manager.Restart();
}

// Swaps in a fresh event system and gives it the stored cut-offs, reverb and the music, sound and
// game volumes. Whatever was playing is dropped: the live and voice tables are emptied because
// their handles belonged to the old system.
void cSoundManager::Restart()
{
    if (mEventSystem)
        mEventSystem->Release();
    mEventSystem = nullptr;
    mProject = 0;
    mLiveCount = 0;
    mVoiceSoundCount = 0;
    mInitialized = false;
    Init();
    const float lowPass = mLowPassCutoff;
    const float gameLowPass = mGameLowPassCutoff;
    // Init leaves the new filters open, so the stored values must say the same. SetCutoff skips a
    // value equal to the stored one, and without this reset a cut-off of 800 would pass for
    // already set and never reach the new filters.
    mLowPassCutoff = mGameLowPassCutoff = OPEN_CUTOFF;
    SetLowPassCutoff(lowPass);
    SetGameLowPassCutoff(gameLowPass);
    SetGameCategoryVolume(mGameVolume);
    SetCategoryVolume(mMusicCategory, "music", mMusicVolume * mMusicFade);
    SetCategoryVolume(mSoundCategory, "sound", mSoundVolume * mSoundFade);
    if (mReverbName[0])
    {
        // SetReverb prints its argument into mReverbName, and snprintf must not read from the
        // buffer it writes to, so the name goes in as a copy.
        char name[REVERB_NAME_CHARS];
        std::snprintf(name, sizeof(name), "%s", mReverbName);
        SetReverb(name);
    }
}

void cSoundManager::Init()
{
    if (mInitialized)
        return;
    // Set before anything can fail, so a start that failed is not tried again on the next call;
    // Shutdown and Restart clear it.
    mInitialized = true;
    cSoundSystem* system = nullptr;
    int result = cSoundSystem::Create(eSoundBackend(gBackend), &system);
    // Only the device backend gets a second try. If the recording one fails as well, mEventSystem
    // stays null and the other methods return early.
    if (result != SOUND_OK && gBackend == SOUND_BACKEND_DEVICE)
    {
        VisError_cl::Get().Warning("No sound device (%s): the sound is recorded only", SoundResultText(result));
        // The player's one line about it; the sound library's own lines are kept quiet.
        std::fprintf(stderr, "ValdrakeGame: sound is off: no sound device could be opened "
                             "(ALSOFT_LOGLEVEL=3 shows OpenAL's own account)\n");
        result = cSoundSystem::Create(SOUND_BACKEND_RECORDING, &system);
    }
    ReportFmodError(result, "", true);
    mEventSystem = system;
    if (!mEventSystem)
    {
        VisError_cl::Get().Warning("The sound event system did not start: the game runs silent");
        return;
    }
    // The order matters: the file callbacks and the media path must be in place before Load reads
    // the project through them, and the speaker mode and mix format must be known when Init runs.
    ReportFmodError(mEventSystem->SetFileSystem(SoundFileOpen, SoundFileClose, SoundFileRead, SoundFileSeek, 2048), "", true);
    int speakerMode = 0;
    ReportFmodError(mEventSystem->GetDriverSpeakerMode(0, &speakerMode), "", true);
    ReportFmodError(mEventSystem->SetSpeakerMode(speakerMode), "", true);
    ReportFmodError(mEventSystem->SetSoftwareFormat(SOUND_SAMPLE_RATE, 0, 6), "", true);
    ReportFmodError(mEventSystem->Init(640), "", true);
    ReportFmodError(mEventSystem->SetMediaPath(MEDIA_PATH), "", true);
    result = mEventSystem->Load(PROJECT_FILE, &mProject);
    ReportFmodError(result, "", true);
    // With no project GetEvent answers 0 for every name, while the categories and filters below
    // are still set up.
    if (!mProject)
        VisError_cl::Get().Warning("The sound project %s%s did not load: the game runs silent", MEDIA_PATH, PROJECT_FILE);
    ReportFmodError(mEventSystem->GetCategory("master", &mMasterCategory), "", true);
    ReportFmodError(mEventSystem->GetCategory("music", &mMusicCategory), "", true);
    ReportFmodError(mEventSystem->GetCategory("sound", &mSoundCategory), "", true);
    ReportFmodError(mEventSystem->GetCategory("sound/game", &mGameCategory), "", true);
    for (uint32_t& dsp : mCategoryLowPass)
        ReportFmodError(mEventSystem->CreateDspByType(SOUND_DSP_TYPE_LOWPASS_SIMPLE, &dsp), "", true);
    for (uint32_t& dsp : mGameLowPass)
        ReportFmodError(mEventSystem->CreateDspByType(SOUND_DSP_TYPE_LOWPASS_SIMPLE, &dsp), "", true);
    // The first pair of filters covers all game sounds and the music. The other five each sit on
    // one category below sound/game, so an impact sound passes through two filters.
    AddCategoryDSP("sound/game", mCategoryLowPass[0]);
    AddCategoryDSP("music", mCategoryLowPass[1]);
    for (int i = 0; i < 5; ++i)
        AddCategoryDSP(GAME_LOW_PASS_CATEGORIES[i], mGameLowPass[i]);
    // The stored cut-offs say "open": the filters start at it, bypassed.
    for (const uint32_t dsp : mCategoryLowPass)
        mEventSystem->SetDspBypass(dsp, true);
    for (const uint32_t dsp : mGameLowPass)
        mEventSystem->SetDspBypass(dsp, true);
    mVoiceSoundCount = 0;
    // The sound system names a mix it cannot write itself.
    if (!gCaptureFile.empty())
        (void)mEventSystem->SetCaptureFile(gCaptureFile.c_str());
}

// Undoes Init, and as mInitialized is cleared a later Init starts afresh. Letting the followers go
// also gives back the effect references they hold.
void cSoundManager::Shutdown()
{
    if (mEventSystem)
        ReportFmodError(mEventSystem->Release(), "", true);
    mEventSystem = nullptr;
    mProject = 0;
    mLiveCount = 0;
    ClearAllAttached();
    mInitialized = false;
    if (gTrace)
    {
        std::fclose(gTrace);
        gTrace = nullptr;
    }
}

// The events are stopped before their project is released, and the tables are emptied because
// their handles go with it. While the application is quitting the project is not loaded again, so
// mProject stays 0 and later plays are silent.
void cSoundManager::ReloadEventProject()
{
    if (!mEventSystem || !mProject)
        return;
    mEventSystem->StopAllEvents(mProject, false);
    ClearAllAttached();
    mLiveCount = 0;
    mEventSystem->ReleaseProject(mProject);
    mProject = 0;
    ReportFmodError(mEventSystem->StopAllSounds(), "getMasterSoundGroup", true);
    const VisionApp_cl* app = Vision::GetVisionApp();
    if (!app || !app->WantsToQuit())
        ReportFmodError(mEventSystem->Load(PROJECT_FILE, &mProject), "", true);
    mVoiceSoundCount = 0;
}

// Loads the event data of the fixed groups in one go. A group that cannot be found is reported and
// the others still load.
void cSoundManager::LoadEventGroups()
{
    if (!mEventSystem || !mProject)
        return;
    for (const char* name : EVENT_GROUPS)
    {
        uint32_t group = 0;
        ReportFmodError(mEventSystem->GetGroup(mProject, name, false, &group), name, true);
        if (group)
            ReportFmodError(mEventSystem->LoadGroupEventData(group), name, true);
    }
}

// Callers take 0 as silence, whether the system, the project, the name or the event is missing.
// `reportAll` decides whether each failed lookup is reported or only a format error.
uint32_t cSoundManager::GetEvent(const char* name, bool reportAll)
{
    if (!mEventSystem || !mProject || !name)
        return 0;
    uint32_t event = 0;
    ReportFmodError(mEventSystem->GetEvent(mProject, name, 1, &event), name, reportAll);
    return event;
}

void cSoundManager::AddCategoryDSP(const char* category, uint32_t dsp)
{
    if (!mEventSystem)
        return;
    uint32_t handle = 0;
    int result = mEventSystem->GetCategory(category, &handle);
    ReportFmodError(result, "", true);
    if (result == SOUND_OK)
        ReportFmodError(mEventSystem->AddCategoryDsp(handle, dsp), "", true);
}

void cSoundManager::SetReverb(const char* presetName)
{
    // The name is kept even with no event system: the level asked for it.
    std::snprintf(mReverbName, sizeof(mReverbName), "%s", presetName ? presetName : "");
    if (!mEventSystem)
        return;
    // With no name these default-built properties are sent as they are. The trace says "off" for
    // an empty name and for a preset whose Room is -10000 or lower.
    cSoundReverbProperties properties;
    if (mReverbName[0])
        ReportFmodError(mEventSystem->GetReverbPreset(mReverbName, &properties), mReverbName, true);
    ReportFmodError(mEventSystem->SetReverbProperties(properties), mReverbName, true);
    Trace("reverb %s", mReverbName[0] && properties.Room > -10000 ? mReverbName : "off");
}

// The volume is read back before and after the change, so the trace gets a line only when the
// category's level really moved.
void cSoundManager::SetCategoryVolume(uint32_t category, const char* name, float volume)
{
    if (!mEventSystem)
        return;
    float before = -1.0f;
    (void)mEventSystem->GetCategoryVolume(category, &before);
    ReportFmodError(mEventSystem->SetCategoryVolume(category, volume), "SetVolume", true);
    float after = before;
    (void)mEventSystem->GetCategoryVolume(category, &after);
    if (after != before)
        Trace("volume %s %.2f", name, double(after));
}

// The volume and the fade are kept apart and multiplied on sending, so changing one does not lose
// the other: 0.8 at a fade of 0.5 sends 0.4.
void cSoundManager::SetMusicVolume(float volume)
{
    mMusicVolume = volume;
    SetCategoryVolume(mMusicCategory, "music", mMusicFade * volume);
}

void cSoundManager::SetSoundVolume(float volume)
{
    mSoundVolume = volume;
    SetCategoryVolume(mSoundCategory, "sound", mSoundFade * volume);
}

void cSoundManager::SetMusicFade(float fade)
{
    // The sound volume decides how far the music joins the fade. At 1 it follows fully, at 0 it is
    // not faded at all, and at 0.5 a fade of 0.2 gives 0.5 * 0.8 + 0.2 = 0.6.
    mMusicFade = (1.0f - mSoundVolume) * (1.0f - fade) + fade;
    SetCategoryVolume(mMusicCategory, "music", mMusicVolume * mMusicFade);
}

void cSoundManager::SetSoundFade(float fade)
{
    mSoundFade = fade;
    SetCategoryVolume(mSoundCategory, "sound", mSoundVolume * fade);
}

void cSoundManager::SetMasterVolume(float volume) { SetCategoryVolume(mMasterCategory, "master", volume); }

// The value is stored even without an event system: StepGameVolumeFade fades from it, and Restart
// sends it again.
void cSoundManager::SetGameCategoryVolume(float volume)
{
    mGameVolume = volume;
    SetCategoryVolume(mGameCategory, "sound/game", volume);
}

void cSoundManager::ApplyCutoff(const uint32_t* dsps, int count, float hertz)
{
    if (!mEventSystem)
        return;
    for (int i = 0; i < count; ++i)
    {
        // A filter that was not created has handle 0 and is passed over.
        if (!dsps[i])
            continue;
        ReportFmodError(mEventSystem->SetDspParameter(dsps[i], 0, hertz), "", true);
        // At the open cut-off the filter is switched out altogether.
        ReportFmodError(mEventSystem->SetDspBypass(dsps[i], hertz >= OPEN_CUTOFF), "", true);
    }
}

void cSoundManager::SetCutoff(float& stored, const uint32_t* dsps, int count, const char* category, float hertz)
{
    // Out of the filter's range is held at its ends; not a number changes nothing.
    if (!std::isfinite(hertz))
        return;
    // A value of 5 becomes 10, and one above OPEN_CUTOFF becomes OPEN_CUTOFF. The finite test has
    // to come first: a NaN fails both comparisons and would pass through unchanged.
    hertz = hertz < 10.0f ? 10.0f : hertz > OPEN_CUTOFF ? OPEN_CUTOFF : hertz;
    // Compared after the clamp, so repeated values beyond an end neither reach the filters again
    // nor fill the trace.
    if (hertz == stored)
        return;
    stored = hertz;
    ApplyCutoff(dsps, count, hertz);
    Trace("lowpass %s %.0f", category, double(hertz));
}

// The music's filter gets the value too, although the trace line names only sound/game.
void cSoundManager::SetLowPassCutoff(float hertz) { SetCutoff(mLowPassCutoff, mCategoryLowPass, 2, "sound/game", hertz); }

void cSoundManager::SetGameLowPassCutoff(float hertz)
{
    SetCutoff(mGameLowPassCutoff, mGameLowPass, 5, "sound/game/impact", hertz);
}

// Sets up a fade that StepGameVolumeFade carries out from whatever volume is in force, so a new
// call takes over a running fade where it stands. During the countdown of WonCountdownRuns the
// call is dropped and a running fade goes on. A negative target becomes 0.
void cSoundManager::FadeGameVolume(float target, float seconds)
{
    if (!std::isfinite(target) || !std::isfinite(seconds) || WonCountdownRuns())
        return;
    mFadeTarget = target < 0.0f ? 0.0f : target;
    mFadeTime = seconds;
    mFadeSeconds = seconds;
    ++mFadeCount;
    // A fade of no length sets the level at once.
    if (seconds <= 0.0f)
    {
        mFadeTime = 0.0f;
        SetGameCategoryVolume(mFadeTarget);
        SetMusicFade(mFadeTarget);
    }
}

void cSoundManager::StepGameVolumeFade(float dt)
{
    if (mFadeTime <= 0.0f || !std::isfinite(dt) || dt < 0.0f)
        return;
    const float current = mGameVolume;
    const float target = mFadeTarget;
    const float left = mFadeTime;
    // Moves by the share of the remaining time that dt covers, which gives a straight line: from 1
    // to 0 with 2 seconds left, a step of 0.5 gives 0.75 and leaves 1.5, and the next gives 0.5
    // and leaves 1.
    const float next = (target - current) * dt / left + current;
    float volume = next;
    // A step longer than the time left overshoots: from 0.2 to 0 with 0.1 seconds left, a dt of
    // 0.2 gives -0.2. The target is taken instead and the fade ends.
    if ((target > current && next >= target) || (target < current && next <= target) || (target == current && next != target))
    {
        volume = target;
        mFadeTime = 0.0f;
    }
    else
        mFadeTime = left - dt;
    SetGameCategoryVolume(volume);
    SetMusicFade(volume);
}

void cSoundManager::Update()
{
    if (!mEventSystem)
        return;
    const cSoundListener& listener = cSoundListener::Get();
    // The count grows with each Place, so the pose is sent only when the listener was placed since
    // the last send.
    if (listener.GetPlacementCount() != mListenerPlacements)
    {
        mListenerPlacements = listener.GetPlacementCount();
        const cSoundVector position{listener.GetPosition().x, listener.GetPosition().y, listener.GetPosition().z};
        const cSoundVector velocity{listener.GetVelocity().x, listener.GetVelocity().y, listener.GetVelocity().z};
        const cSoundVector forward{listener.GetForward().x, listener.GetForward().y, listener.GetForward().z};
        const cSoundVector up{listener.GetUp().x, listener.GetUp().y, listener.GetUp().z};
        ReportFmodError(mEventSystem->Set3DListenerAttributes(0, &position, &velocity, &forward, &up),
                        "set3DListenerAttributes", true);
    }
    const MyGameManager& game = MyGameManager::GlobalManager();
    float dt = game.GetRenderTime() - game.GetPrevRenderTime();
    // A clock that was set back or is not finite counts as no time passed, so neither the event
    // system nor the fade gets a bad step.
    if (!std::isfinite(dt) || dt < 0.0f)
        dt = 0.0f;
    ReportFmodError(mEventSystem->Update(dt), "mEventSystem->update()", true);
    // Sounds that ended by themselves leave the instance table.
    for (int i = 0; i < mLiveCount;)
    {
        unsigned state = 0;
        // A failed query counts as ended. The last entry moves into the gap, so i stays where it
        // is and the moved entry is checked next.
        if (mEventSystem->EventGetState(mLive[i].event, &state) != SOUND_OK || !(state & SOUND_EVENT_STATE_PLAYING))
        {
            mLive[i].instance->mLive.mOn = false;
            mLive[i] = mLive[--mLiveCount];
            continue;
        }
        ++i;
    }
    // Runs after the sweep, so a follower whose event has just ended updates only its stored
    // position and finds no live entry to move.
    UpdateAttachedSounds();
    // Only the fade stands still while the game is paused; the event system above keeps running.
    if (!cMission::IsGamePaused())
        StepGameVolumeFade(dt);
}

int cSoundManager::FindLive(const cSoundInstance* instance) const
{
    for (int i = 0; i < mLiveCount; ++i)
        if (mLive[i].instance == instance)
            return i;
    return -1;
}

bool cSoundManager::PlayInstance(const cSoundInstance* instance, const char* eventName, const float* position,
                                 bool* startFailed)
{
    // The pending callback serves a single start. It is cleared before the event is tried, so a
    // play that fails cannot pass it on to the next sound.
    auto* callback = mNextStartCallback;
    mNextStartCallback = nullptr;
    cPlacement placement;
    placement.mPosition = position;
    return StartInstanceEvent(instance, eventName, position ? &placement : nullptr, false, callback, startFailed);
}

bool cSoundManager::PlayPlaced(const cSoundInstance* instance, const char* eventName, const cPlacement* placed,
                               bool withCallback, bool* startFailed)
{
    // The template callback wins when asked for, and the pending one is used up either way.
    auto* callback = withCallback ? SoundTemplate_EventCallback : mNextStartCallback;
    mNextStartCallback = nullptr;
    return StartInstanceEvent(instance, eventName, placed, true, callback, startFailed);
}

// The common path of PlayInstance and PlayPlaced; true means the event started, even if no
// instance owns it. An event that is not found returns false with `startFailed` still false, which
// is how cSoundInstance::Start tells a silent play from a failed one.
bool cSoundManager::StartInstanceEvent(const cSoundInstance* instance, const char* eventName, const cPlacement* placed,
                                       bool placeAfterStart, int (*callback)(uint32_t, int, void*, void*, void*),
                                       bool* startFailed)
{
    if (startFailed)
        *startFailed = false;
    // An instance owns at most one event, so playing into it again ends the former one. For a null
    // instance this does nothing.
    StopInstance(instance);
    const uint32_t event = GetEvent(eventName, false);
    if (!event)
        return false;
    // Set before the start, so the callback is already in place when the event begins.
    if (callback)
        ReportFmodError(mEventSystem->EventSetCallback(event, callback, nullptr), "cSoundTemplate::Play()", true);
    const auto vector = [](const float* v) { return v ? cSoundVector{v[0], v[1], v[2]} : cSoundVector{}; };
    const cSoundVector at = vector(placed ? placed->mPosition : nullptr);
    const cSoundVector velocity = vector(placed ? placed->mVelocity : nullptr);
    const cSoundVector orientation = vector(placed ? placed->mOrientation : nullptr);
    // Placed before the start, the sound comes from its own spot from the first moment.
    if (placed && !placeAfterStart)
        (void)mEventSystem->EventSet3DAttributes(event, &at, nullptr, nullptr);
    const int result = mEventSystem->EventStart(event);
    if (result != SOUND_OK)
    {
        // An invalid handle is not reported, but it still counts as a failed start.
        ReportFmodError(result, eventName, result != SOUND_ERR_INVALID_HANDLE);
        if (startFailed)
            *startFailed = true;
        return false;
    }
    // A template's place and volume follow the start; an unplaced one plays as the event defines.
    if (placed && placeAfterStart)
    {
        const int placedResult = mEventSystem->EventSet3DAttributes(event, &at, &velocity, &orientation);
        if (placedResult != SOUND_ERR_INVALID_HANDLE)
            ReportFmodError(placedResult, "cSoundTemplate::Play()", true);
        // A negative volume stands for none given, and the event keeps its own.
        if (placed->mVolume >= 0.0f)
            ReportFmodError(mEventSystem->EventSetVolume(event, placed->mVolume), "cSoundTemplate::Play()", true);
    }
    Trace("play %s %.0f %.0f %.0f", eventName, double(at.x), double(at.y), double(at.z));
    if (!instance)
        return true;
    // The event is already running when the table proves full, so it plays on and true is
    // returned. The instance can no longer reach it, though: stop, move and pause find no entry.
    // The warning comes once.
    if (mLiveCount >= LIVE_INSTANCE_CAPACITY)
    {
        if (!mLiveFullWarned)
            VisError_cl::Get().Warning("More than %d sounds play at once: the newest play unowned", LIVE_INSTANCE_CAPACITY);
        mLiveFullWarned = true;
        return true;
    }
    mLive[mLiveCount++] = {instance, event};
    // The mark makes the instance's destructor call ForgetInstance, which takes the pointer out of
    // the table before it dangles.
    instance->mLive.mOn = true;
    return true;
}

void cSoundManager::StopInstance(const cSoundInstance* instance, bool immediate)
{
    const int i = instance ? FindLive(instance) : -1;
    if (i < 0)
        return;
    if (mEventSystem)
    {
        // The name is asked for before the stop, while the handle can still be valid.
        const char* name = "";
        if (mEventSystem->EventGetName(mLive[i].event, &name) == SOUND_OK)
            Trace("stop %s", name);
        const int result = mEventSystem->EventStop(mLive[i].event, immediate);
        // An invalid handle is taken as an event that is already gone and is not reported; the
        // entry is dropped in any case.
        if (result != SOUND_ERR_INVALID_HANDLE)
            ReportFmodError(result, "cSoundInstance::Stop", true);
    }
    mLive[i].instance->mLive.mOn = false;
    // The last entry fills the gap, which is allowed because the table's order has no meaning. It
    // also holds when i is the last entry itself.
    mLive[i] = mLive[--mLiveCount];
}

void cSoundManager::MoveInstance(const cSoundInstance* instance, const float* position, const float* velocity,
                                 const float* orientation)
{
    // Without a live entry nothing is sent; cSoundInstance keeps its own position and hands it
    // over at the next Start. A null velocity or orientation is sent as zeros and does not keep
    // the former value.
    const int i = instance && position ? FindLive(instance) : -1;
    if (i < 0 || !mEventSystem)
        return;
    const cSoundVector at{position[0], position[1], position[2]};
    const cSoundVector speed = velocity ? cSoundVector{velocity[0], velocity[1], velocity[2]} : cSoundVector{};
    const cSoundVector facing = orientation ? cSoundVector{orientation[0], orientation[1], orientation[2]} : cSoundVector{};
    const int result = mEventSystem->EventSet3DAttributes(mLive[i].event, &at, &speed, &facing);
    if (result != SOUND_ERR_INVALID_HANDLE)
        ReportFmodError(result, "cSoundInstance::SetPosition", true);
}

void cSoundManager::SetInstanceVolume(const cSoundInstance* instance, float volume)
{
    const int i = instance ? FindLive(instance) : -1;
    if (i < 0 || !mEventSystem)
        return;
    const int result = mEventSystem->EventSetVolume(mLive[i].event, volume);
    if (result != SOUND_ERR_INVALID_HANDLE)
        ReportFmodError(result, "cSoundInstance::SetVolume", true);
}

// Asks the event system itself, so the answer is already false when an event has ended but Update
// has not yet swept its entry.
bool cSoundManager::IsInstancePlaying(const cSoundInstance* instance) const
{
    const int i = instance ? FindLive(instance) : -1;
    unsigned state = 0;
    return i >= 0 && mEventSystem && mEventSystem->EventGetState(mLive[i].event, &state) == SOUND_OK &&
           (state & SOUND_EVENT_STATE_PLAYING);
}

void cSoundManager::TraceMusic(const char* trackAndEvent) { Trace("music %s", trackAndEvent ? trackAndEvent : ""); }

void cSoundManager::PlayOneShot(const char* eventName, const float* position) { (void)PlayInstance(nullptr, eventName, position); }

// False means the table is full and the sound is not tracked. Duplicates are not looked for: a
// sound entered twice has to be untracked twice.
bool cSoundManager::TrackVoiceSound(uint32_t sound)
{
    if (mVoiceSoundCount >= unsigned(VOICE_CAPACITY))
    {
        if (!mVoiceFullWarned)
            VisError_cl::Get().Warning("More than %d voice lines at once: the newest stays silent", VOICE_CAPACITY);
        mVoiceFullWarned = true;
        return false;
    }
    mVoiceSounds[mVoiceSoundCount++] = sound;
    return true;
}

void cSoundManager::UntrackVoiceSound(uint32_t sound)
{
    for (unsigned i = 0; i < mVoiceSoundCount; ++i)
        if (mVoiceSounds[i] == sound)
        {
            mVoiceSounds[i] = mVoiceSounds[--mVoiceSoundCount];
            return;
        }
}

bool cSoundManager::IsTrackedInstance(uint32_t sound) const
{
    for (unsigned i = 0; i < mVoiceSoundCount; ++i)
        if (mVoiceSounds[i] == sound)
            return true;
    return false;
}

void cSoundManager::PauseInstance(const cSoundInstance* instance, bool paused)
{
    const int i = instance ? FindLive(instance) : -1;
    if (i < 0 || !mEventSystem)
        return;
    const int result = mEventSystem->EventSetPaused(mLive[i].event, paused);
    if (result != SOUND_ERR_INVALID_HANDLE)
        ReportFmodError(result, paused ? "cSoundInstance::Pause" : "cSoundInstance::Resume", true);
}

void cSoundManager::SetInstanceParameter(const cSoundInstance* instance, const char* name, float value)
{
    const int i = instance && name ? FindLive(instance) : -1;
    if (i < 0 || !mEventSystem || !std::isfinite(value))
        return;
    // Looked up on every set: a parameter never outlives the event that carries it.
    SoundParameterId parameter = 0;
    if (mEventSystem->EventGetParameter(mLive[i].event, name, &parameter) != SOUND_OK || !parameter)
        return;
    float minimum = -1e8f;
    float maximum = 1e8f;
    const int range = mEventSystem->ParameterGetRange(parameter, &minimum, &maximum);
    ReportFmodError(range, "cSoundParameter::Refresh", true);
    // A failed query may have changed one of the limits, so both go back to the wide defaults.
    if (range != SOUND_OK)
        minimum = -1e8f, maximum = 1e8f;
    // With a range of 0 to 1, a value of 1.5 is sent as 1 and -2 as 0.
    value = value < minimum ? minimum : value > maximum ? maximum : value;
    ReportFmodError(mEventSystem->ParameterSetValue(parameter, value), "cSoundParameter::SetValue", false);
}

void cSoundManager::KeyOffInstanceParameter(const cSoundInstance* instance, const char* name)
{
    const int i = instance && name ? FindLive(instance) : -1;
    if (i < 0 || !mEventSystem)
        return;
    SoundParameterId parameter = 0;
    // A parameter the event does not have is passed over without a report, as in
    // SetInstanceParameter.
    if (mEventSystem->EventGetParameter(mLive[i].event, name, &parameter) != SOUND_OK || !parameter)
        return;
    ReportFmodError(mEventSystem->ParameterKeyOff(parameter), "cSoundParameter::KeyOff", false);
}

// ---- Sounds that follow an owner

namespace
{
// The first owner present gives the position: the entity, then the effect, then the camera. On
// false `position` is untouched, so an owner that is gone or has a non-finite place leaves the
// last good one in the entry.
bool OwnerPosition(const cEntityHandle& entity, const VisParticleEffect_cl* effect, const cGameCamera* object,
                   float* position)
{
    VisVector_cl at;
    if (const cRefTargetEntity* owner = entity.Get())
        at = owner->GetPosition();
    else if (effect)
        at = effect->GetPosition();
    else if (object)
        at = object->GetPosition();
    else
        return false;
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
        return false;
    position[0] = at.x;
    position[1] = at.y;
    position[2] = at.z;
    return true;
}
} // namespace

cSoundManager::~cSoundManager()
{
    ClearAllAttached();
    gManagerGone = true;
}

// Called as an instance is destroyed. Its event is not stopped: only the table entries go, and the
// sound plays on without an owner.
void cSoundManager::ForgetInstance(const cSoundInstance* instance)
{
    if (gManagerGone || !instance)
        return;
    cSoundManager& manager = *GetSoundManager();
    manager.DetachSound(instance);
    const int i = manager.FindLive(instance);
    if (i >= 0)
        manager.mLive[i] = manager.mLive[--manager.mLiveCount];
    instance->mLive.mOn = false;
}

int cSoundManager::FindAttached(const cSoundInstance* instance) const
{
    for (int i = 0; i < mAttachedCount; ++i)
        if (mAttached[i].instance == instance)
            return i;
    return -1;
}

// Gives back what the entry holds, the effect reference taken in AttachSound and the mark on the
// instance, and blanks the slot. Lowering mAttachedCount is left to the caller.
void cSoundManager::ClearAttached(int index)
{
    cAttachedSound& entry = mAttached[index];
    if (entry.effect)
        entry.effect->Release();
    if (entry.instance)
        entry.instance->mAttached.mOn = false;
    entry = cAttachedSound();
}

void cSoundManager::ClearAllAttached()
{
    for (int i = 0; i < mAttachedCount; ++i)
        ClearAttached(i);
    mAttachedCount = 0;
}

// Makes a sound follow an owner from the next Update on; one that already follows gets the new
// owner in its old slot. The entity is held by handle and the effect by reference count, but the
// camera by plain pointer, so it must stay alive until UpdateAttachedSounds sees it finished or
// the sound is detached.
bool cSoundManager::AttachSound(const cRefTargetEntity* entity, VisParticleEffect_cl* effect, const cGameCamera* object,
                                cSoundInstance* instance)
{
    if (!instance || (!entity && !effect && !object))
    {
        VisError_cl::Get().Warning("AttachSound: a sound needs an instance and an owner to follow");
        return false;
    }
    int i = FindAttached(instance);
    if (i < 0)
    {
        if (mAttachedCount >= ATTACHED_CAPACITY)
        {
            if (!mAttachedFullWarned)
                VisError_cl::Get().Warning("More than %d sounds follow an owner: the newest play where they start",
                                           ATTACHED_CAPACITY);
            mAttachedFullWarned = true;
            return false;
        }
        i = mAttachedCount++;
        mAttached[i].instance = instance;
        instance->mAttached.mOn = true;
    }
    cAttachedSound& entry = mAttached[i];
    entry.entity = cEntityHandle(entity);
    // The new effect is held before the old one goes: the same effect may come again.
    if (effect)
        effect->AddRef();
    if (entry.effect)
        entry.effect->Release();
    entry.effect = effect;
    entry.object = object;
    (void)OwnerPosition(entry.entity, entry.effect, entry.object, entry.position);
    return true;
}

void cSoundManager::DetachSound(const cSoundInstance* instance)
{
    const int i = instance ? FindAttached(instance) : -1;
    if (i < 0)
        return;
    ClearAttached(i);
    const int last = --mAttachedCount;
    if (i != last)
    {
        // The last entry moves down with its effect reference and its mark. Its old slot is then
        // blanked directly, because ClearAttached would release that effect and clear the mark of
        // a sound that still follows.
        mAttached[i] = mAttached[last];
        mAttached[last] = cAttachedSound();
    }
}

void cSoundManager::UpdateAttachedSounds()
{
    for (int i = 0; i < mAttachedCount;)
    {
        cAttachedSound& entry = mAttached[i];
        // The entity handle can become empty between frames; that alone ends the following only
        // when neither an effect nor a camera is left.
        const bool ownerGone = !entry.entity.Get() && !entry.effect && !entry.object;
        const bool effectDone = entry.effect && entry.effect->IsDead();
        const bool objectDone = entry.object && entry.object->IsFinished();
        // A dead effect or a finished camera ends the following even while the entity still
        // exists.
        if (ownerGone || effectDone || objectDone)
        {
            // The sound is not stopped: it plays on where it was.
            DetachSound(entry.instance);
            // DetachSound has moved the last entry into this slot, so the same index is checked
            // again.
            continue;
        }
        // SetPosition stores the place in the instance and passes it on to the live event through
        // MoveInstance. Without a usable position both keep their last one.
        if (OwnerPosition(entry.entity, entry.effect, entry.object, entry.position))
            entry.instance->SetPosition(VisVector_cl(entry.position[0], entry.position[1], entry.position[2]));
        ++i;
    }
}
