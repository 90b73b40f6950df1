#include "core/GameConsole.h"

#include "MyGameManager.h"
#include "states/cGameState.h"
#include "mission/cMission.h"
#include "ui/cFontCache.h"

#include "Vision/VConsole.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/Vision.h"

#include <cstdio>

namespace
{
constexpr float LEFT = 40.0f;
constexpr float TOP = 420.0f;
constexpr float LINE_HEIGHT = 22.0f;

void Draw(const VConsole& console)
{
    cFontCache* fonts = cFontCache::Instance();
    if (!fonts || !console.IsShown())
        return;
    float y = TOP;
    for (int i = 0; i < console.GetShownLineCount(); ++i, y += LINE_HEIGHT)
        fonts->DrawPlainTextBlock(LEFT, y, console.GetShownLine(i), 0, 1.0f);
    if (console.IsOpen())
    {
        char prompt[VConsole::MAX_LINE_BYTES + 4];
        std::snprintf(prompt, sizeof(prompt), "> %s_", console.GetTypedLine());
        fonts->DrawPlainTextBlock(LEFT, y, prompt, 0, 1.0f);
    }
}
}

void GameConsole_FrameStep(float frameSeconds)
{
    VConsole& console = VConsole::Get();
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    const bool inPlay = mission && cGameState::IsPlayState() && !cGameState::IsPlayStateWithMenuFlag();
    // The player opens it in play only, never in a cutscene; closing hands the keys back.
    if (inPlay && !mission->IsCutsceneRunning())
        console.HandleKeys(VInputDeviceManagerPC::Get().GetKeyboard());
    else if (Vision::IsConsoleActive())
        console.Close();
    if (!inPlay)
        return;
    // Lines from the command line and input scripts run from the first frame of play on.
    (void)console.RunQueuedLines(true);
    console.AdvanceTime(frameSeconds);
    Draw(console);
}
