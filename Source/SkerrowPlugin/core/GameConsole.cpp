#include "core/GameConsole.h"

#include "MyGameManager.h"
#include "states/cGameState.h"
#include "mission/cMission.h"
#include "ui/TextBlock.h"
#include "ui/cFontCache.h"

#include "Vision/VConsole.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisFont_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cstdio>

namespace
{
constexpr float LEFT = 40.0f;
constexpr float TOP = 420.0f;
constexpr float LINE_HEIGHT = 22.0f;
// The lines are white over whatever the scene shows: a dark band behind them keeps them readable
// over a bright sky. It reaches this far past the text on every side.
constexpr float BACKING_MARGIN = 6.0f;
constexpr VColorRef BACKING_COLOUR(0, 0, 0, 160);
constexpr const char* BACKING_TEXTURE = "Textures\\plainwhite.dds";

// Under the lines, in the render context the font draws them in; the texts join the draw list
// after it, so at the same order the band lies beneath them and above every picture.
void DrawBacking(VisFont_cl& font, const char* const* lines, int count)
{
    const cTextScreen screen = GetTextScreen();
    if (count == 0 || !screen.IsUp())
        return;
    float widest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        float width = 0.0f, height = 0.0f;
        MeasurePlainTextBlock(&font, lines[i], width, height, 1.0f);
        widest = std::max(widest, width);
    }
    const float s = screen.mScale;
    const float left = (LEFT - BACKING_MARGIN) * s;
    const float top = (TOP - BACKING_MARGIN) * s;
    const float right = std::min((LEFT + widest + BACKING_MARGIN) * s, screen.mWidth);
    const float bottom = (TOP + LINE_HEIGHT * static_cast<float>(count - 1) + font.GetLineHeight() + BACKING_MARGIN) * s;
    (void)VisDrawList_cl::Frame().AddQuad(left, top, right - left, bottom - top, BACKING_TEXTURE, 0.0f, 0.0f, 1.0f,
                                          1.0f, BACKING_COLOUR, 0, 1u);
}

void Draw(const VConsole& console)
{
    cFontCache* fonts = cFontCache::Instance();
    if (!fonts || !console.IsShown())
        return;
    char prompt[VConsole::MAX_LINE_BYTES + 4];
    const char* lines[VConsole::SHOWN_LINES + 1];
    int count = 0;
    for (int i = 0; i < console.GetShownLineCount(); ++i)
        lines[count++] = console.GetShownLine(i);
    if (console.IsOpen())
    {
        std::snprintf(prompt, sizeof(prompt), "> %s_", console.GetTypedLine());
        lines[count++] = prompt;
    }
    if (VisFont_cl* font = fonts->GetFont(cFontCache::THIN20))
        DrawBacking(*font, lines, count);
    for (int i = 0; i < count; ++i)
        fonts->DrawPlainTextBlock(LEFT, TOP + LINE_HEIGHT * static_cast<float>(i), lines[i], 0, 1.0f);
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
