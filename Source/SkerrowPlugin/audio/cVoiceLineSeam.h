#pragma once
#include "ui/cGuiOverlay.h"

// The radio voice lines played through the sound system: the overlay's voice event asks, from
// its sound-definition callback, for the line's file as a streamed sound; the callback tells the
// overlay whether there is a sound and how long it lasts, and frees the sound when the event
// lets it go. Callbacks run on the main thread, inside the start and the sound system's update.
class cVoiceLineSeam : public iVoiceSeam
{
public:
    static constexpr float NO_SOUND_SECONDS = 3.0f;
    static cVoiceLineSeam& Get();

    void StartRadioLine(cGuiOverlay& overlay, const char* fileName, cSoundInstance& instance) override;
    bool IsRadioLinePlaying(const cSoundInstance& instance) const override;

    // A voice path the layer may open: no "..", no drive, no backslash, no control character.
    static bool IsSafeVoicePath(const char* path);
    // The overlay and file of the line whose event is starting; null outside a start.
    cGuiOverlay* GetStartingOverlay() const { return mOverlay; }
    const char* GetStartingFile() const { return mFile; }

private:
    cGuiOverlay* mOverlay = nullptr;
    const char* mFile = nullptr;
};

// The sound system's event callback of voice events: type 6 creates the line's sound, type 7
// releases it.
int SoundTemplate_EventCallback(uint32_t event, int type, void* param1, void* param2, void* userData);
