#include "player/cFreeGameCamera.h"

#include "ui/cFontCache.h"
#include "ui/cGuiOverlay.h"

#include <cstdio>

namespace
{
constexpr float READOUT_TOP = 500.0f;
constexpr float READOUT_LINE_STEP = 50.0f;
constexpr float TARGET_DISTANCE = 200.0f;
constexpr float DIRECTION_SCALE = 10.0f;
} // namespace

bool cFreeGameCamera::FormatReadoutLine(int line, char (&text)[READOUT_CHARS], float& y) const
{
    const VisVector_cl forward = mRotation.GetColumn(0);
    switch (line)
    {
    case 0:
        std::snprintf(text, sizeof(text), "Pos: %10.2f, %10.2f, %10.2f", mPosition.x, mPosition.y, mPosition.z);
        break;
    case 1:
    {
        const VisVector_cl target = mPosition + forward * TARGET_DISTANCE;
        std::snprintf(text, sizeof(text), "Target: %10.2f, %10.2f, %10.2f", target.x, target.y, target.z);
        break;
    }
    case 2:
    {
        // Adding 0 turns a negative zero into a plain one, which reads better.
        const VisVector_cl direction = forward * DIRECTION_SCALE;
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
