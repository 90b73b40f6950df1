/*
 * Turns the free camera's pose into four lines of text and draws them on screen. DrawReadout asks
 * FormatReadoutLine for the text and height of each line and passes both to the font cache. If the
 * mission remembers a cutscene camera as the one in use before the free camera, the position,
 * target and direction are first converted by that camera into its move path's frame; otherwise
 * they are printed unconverted. The field of view needs no frame.
 */
#include "player/cFreeGameCamera.h"

#include "MyGameManager.h"
#include "mission/cMission.h"
#include "player/cCutsceneCamera.h"
#include "ui/cFontCache.h"
#include "ui/cGuiOverlay.h"

#include <cstdio>

namespace
{
constexpr float READOUT_TOP = 500.0f;
constexpr float READOUT_LINE_STEP = 50.0f;
constexpr float TARGET_DISTANCE = 200.0f;
constexpr float DIRECTION_SCALE = 10.0f;

// The scripted camera the free camera replaced, whose move path's frame the read-out uses, so
// a view placed from it lands where it was seen; null for any other camera.
const cCutsceneCamera* ReplacedCutsceneCamera()
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    return mission ? dynamic_cast<const cCutsceneCamera*>(mission->mCameraBeforeFreeCamera) : nullptr;
}

// The direction flag is handed on so that the conversion can tell an axis from a point. Without a
// frame the value comes back unchanged.
VisVector_cl InFrame(const cCutsceneCamera* frame, const VisVector_cl& value, bool direction)
{
    return frame ? frame->ConvertToMovePathFrame(value, direction) : value;
}
} // namespace

bool cFreeGameCamera::FormatReadoutLine(int line, char (&text)[READOUT_CHARS], float& y) const
{
    const VisVector_cl forward = mRotation.GetColumn(0);
    const cCutsceneCamera* frame = ReplacedCutsceneCamera();
    switch (line)
    {
    case 0:
    {
        const VisVector_cl position = InFrame(frame, mPosition, false);
        std::snprintf(text, sizeof(text), "Pos: %10.2f, %10.2f, %10.2f", position.x, position.y, position.z);
        break;
    }
    case 1:
    {
        // The point is built first and converted as a position: from (0, 0, 0) looking along +x it
        // is (200, 0, 0) before the conversion.
        const VisVector_cl target = InFrame(frame, mPosition + forward * TARGET_DISTANCE, false);
        std::snprintf(text, sizeof(text), "Target: %10.2f, %10.2f, %10.2f", target.x, target.y, target.z);
        break;
    }
    case 2:
    {
        // Adding 0 turns a negative zero into a plain one, which reads better.
        const VisVector_cl direction = InFrame(frame, forward * DIRECTION_SCALE, true);
        std::snprintf(text, sizeof(text), "Dir: %.4f, %.4f, %.4f", direction.x + 0.0f, direction.y + 0.0f,
                      direction.z + 0.0f);
        break;
    }
    case 3:
        std::snprintf(text, sizeof(text), "Fov: %.2f", mFov);
        break;
    default:
        return false;
    }
    y = READOUT_TOP + READOUT_LINE_STEP * static_cast<float>(line);
    return true;
}

void cFreeGameCamera::DrawReadout() const
{
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    cFontCache* fonts = cFontCache::Instance();
    if (!overlay || overlay->IsHidden() || !fonts)
        return;
    for (int line = 0; line < READOUT_LINES; ++line)
    {
        char text[READOUT_CHARS] = {};
        float y = 0.0f;
        if (FormatReadoutLine(line, text, y))
            fonts->DrawTextBlock(0.0f, y, text, 0, 1.0f);
    }
}
