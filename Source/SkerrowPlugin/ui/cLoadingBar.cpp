#include "ui/cLoadingBar.h"

#include "Vision/VisScreenMask_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
cLoadingBar gBar;
bool gExists = false;
bool gVisible = false;
// The fill sits this far inside the frame.
constexpr float BORDER_PIXELS = 2.0f;
}

cLoadingBar* cLoadingBar::Instance() { return gExists ? &gBar : nullptr; }

void cLoadingBar::Init(int x, int y)
{
    if (!gExists)
    {
        gBar = cLoadingBar();
        gBar.mFrame = new VisScreenMask_cl();
        gBar.mFrame->SetColor(VColorRef(20, 20, 20, 200));
        gBar.mFrame->SetOrder(FRAME_ORDER);
        gBar.mFill = new VisScreenMask_cl();
        gBar.mFill->SetColor(VColorRef(230, 190, 60, 255));
        gBar.mFill->SetOrder(FILL_ORDER);
    }
    gExists = true;
    gBar.mX = x;
    gBar.mY = y;
    gBar.UpdateMasks();
}

void cLoadingBar::DeInit()
{
    gExists = false;
    gBar.mFrame = nullptr;
    gBar.mFill = nullptr;
}

void cLoadingBar::SetVisible(bool visible)
{
    gVisible = visible;
    if (gExists)
        gBar.UpdateMasks();
}

bool cLoadingBar::IsVisible() { return gVisible; }

void cLoadingBar::Update(float progress)
{
    mProgress = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    UpdateMasks();
}

void cLoadingBar::UpdateMasks()
{
    if (!mFrame || !mFill)
        return;
    const float x = static_cast<float>(mX);
    const float y = static_cast<float>(mY);
    mFrame->SetPos(x, y);
    mFrame->SetTargetSize(WIDTH_PIXELS, HEIGHT_PIXELS);
    mFill->SetPos(x + BORDER_PIXELS, y + BORDER_PIXELS);
    mFill->SetTargetSize((WIDTH_PIXELS - 2.0f * BORDER_PIXELS) * mProgress, HEIGHT_PIXELS - 2.0f * BORDER_PIXELS);
    mFrame->SetVisible(gVisible);
    mFill->SetVisible(gVisible);
}
