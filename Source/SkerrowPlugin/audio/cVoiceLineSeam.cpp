/*
 * Plays a radio line by parking the overlay and file name in the seam while the radio event
 * starts. The callback, run inside that start, reads both back, opens the file as a stream and
 * reports to the overlay. The sound stays in the manager's voice list until the release callback
 * removes and frees it.
 */
#include "audio/cVoiceLineSeam.h"

#include "audio/cSoundInstance.h"
#include "audio/cSoundManager.h"

#include "Sound/cSoundSystem.h"

#include <cstring>

cVoiceLineSeam& cVoiceLineSeam::Get()
{
    static cVoiceLineSeam seam;
    return seam;
}

bool cVoiceLineSeam::IsSafeVoicePath(const char* path)
{
    if (!path || !path[0] || std::strstr(path, "..") || std::strchr(path, ':') || std::strchr(path, '\\') || path[0] == '/')
        return false;
    // The cast matters where char is signed: byte 0xE9 would be -23 and count as a control
    // character.
    for (const char* c = path; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20)
            return false;
    return true;
}

void cVoiceLineSeam::StartRadioLine(cGuiOverlay& overlay, const char* fileName, cSoundInstance& instance)
{
    mOverlay = &overlay;
    mFile = fileName;
    cSoundManager* sound = GetSoundManager();
    // The callback reports to the overlay from inside the start; without an event nothing does.
    sound->SetNextStartCallback(SoundTemplate_EventCallback);
    instance.Start(cGuiOverlay::RADIO_EVENT);
    // Cleared so that a later, unrelated start cannot install the voice callback.
    sound->SetNextStartCallback(nullptr);
    // Without a playing event the callback may never have run, so the overlay gets its answer
    // here.
    if (!sound->IsInstancePlaying(&instance))
    {
        overlay.OnRadioSoundCreated(false);
        overlay.OnRadioSoundLength(NO_SOUND_SECONDS);
    }
    mOverlay = nullptr;
    mFile = nullptr;
}

bool cVoiceLineSeam::IsRadioLinePlaying(const cSoundInstance& instance) const
{
    return GetSoundManager()->IsInstancePlaying(&instance);
}

int SoundTemplate_EventCallback(uint32_t, int type, void*, void* param2, void*)
{
    cSoundManager* manager = GetSoundManager();
    cSoundSystem* system = manager->GetEventSystem();
    if (!system)
        return SOUND_OK;
    if (type == SOUND_EVENT_CALLBACK_SOUNDDEF_CREATE)
    {
        cVoiceLineSeam& seam = cVoiceLineSeam::Get();
        cGuiOverlay* overlay = seam.GetStartingOverlay();
        const char* path = seam.GetStartingFile();
        SoundSoundId sound = 0;
        if (cVoiceLineSeam::IsSafeVoicePath(path))
        {
            const int result = system->CreateSound(path, SOUND_MODE_VOICE_STREAM, &sound);
            ReportFmodError(result, path, false);
        }
        // A full voice list refuses the sound, so it is freed at once and the event receives 0.
        if (sound && !manager->TrackVoiceSound(sound))
        {
            system->SoundRelease(sound);
            sound = 0;
        }
        if (param2)
            *static_cast<SoundSoundId*>(param2) = sound;
        unsigned lengthMs = 0;
        const bool hasLength = sound && system->SoundGetLength(sound, &lengthMs, 1) == SOUND_OK && lengthMs > 0;
        if (overlay)
        {
            overlay->OnRadioSoundCreated(sound != 0);
            // Milliseconds to seconds, less a tenth: 2500 gives 2.4.
            overlay->OnRadioSoundLength(hasLength ? float(lengthMs) * 0.001f - 0.1f : cVoiceLineSeam::NO_SOUND_SECONDS);
        }
        return SOUND_OK;
    }
    if (type == SOUND_EVENT_CALLBACK_SOUNDDEF_RELEASE)
    {
        // On release param2 carries the id itself, while on create it points to where the id is
        // written.
        const SoundSoundId sound = SoundSoundId(reinterpret_cast<uintptr_t>(param2));
        if (sound)
        {
            manager->UntrackVoiceSound(sound);
            system->SoundRelease(sound);
        }
    }
    return SOUND_OK;
}
