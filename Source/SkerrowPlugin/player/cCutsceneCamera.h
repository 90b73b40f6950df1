#pragma once

#include "player/cScreenFade.h"

class cGameCamera;

// The fade operations that belong with the cutscene cameras: the global fade list that
// scripts append to and that the play state advances once a step.
class cCutsceneCamera
{
public:
    // Appends a fade started with these values; the colour's alpha is made opaque.
    static void AddFade(eFade type, float fadeTime, float holdTime, VColorRef color, bool delayed);
    static void UpdateFadeList();
    // A scripted camera's own fade record; null for any camera without one.
    static const cScreenFade* GetOwnFade(const cGameCamera* camera);
};
