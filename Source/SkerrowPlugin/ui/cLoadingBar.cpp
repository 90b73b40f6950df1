/*
 * Keeps one global bar of four screen masks and turns them by hiding the current one and showing
 * the next. Init creates the masks hidden and DeInit releases them; Update and UpdateHack both end
 * in Advance, the first bound to the visible flag, the second to a call counter. The two state
 * flags let ReInitIfNeeded tell when the masks have to be made again.
 */
#include "ui/cLoadingBar.h"

#include "Vision/VisScreenMask_cl.h"
#include "Vision/VisTextureManager_cl.h"

#include <cmath>
#include <cstdio>

namespace
{
cLoadingBar gBar;
bool gVisible = false;
int gHackCalls = 0;
}

cLoadingBar* cLoadingBar::Instance() { return &gBar; }

void cLoadingBar::Init(float x, float y)
{
    gBar.mX = std::isfinite(x) ? x : 0.0f;
    gBar.mY = std::isfinite(y) ? y : 0.0f;
    for (int i = 0; i < FRAME_COUNT; ++i)
    {
        char name[48];
        std::snprintf(name, sizeof(name), "data\\menu\\asset\\helianim_%d.dds", i + 1);
        VisScreenMask_cl* mask = new VisScreenMask_cl();
        const VTextureObject* texture = VisTextureManager_cl::GlobalManager().Load2DTexture(name);
        const bool usable = texture && !texture->IsMissing() && texture->HasSize();
        // A texture that cannot be used leaves an empty name and a size of zero, so the frame
        // still exists and the turn order holds.
        mask->SetTextureFileName(usable ? texture->GetFileName() : "");
        mask->SetTargetSize(usable ? static_cast<float>(texture->GetWidth()) : 0.0f,
                            usable ? static_cast<float>(texture->GetHeight()) : 0.0f);
        mask->SetColor(VColorRef(255, 255, 255, 255));
        mask->SetPos(gBar.mX, gBar.mY);
        mask->SetOrder(ORDER);
        mask->SetVisible(false);
        // A second Init replaces live masks, so the old one is hidden before its reference goes.
        if (gBar.mFrames[i])
            gBar.mFrames[i]->SetVisible(false);
        gBar.mFrames[i] = mask;
    }
    gBar.mCurrentFrame = 0;
    gBar.mInitialised = true;
    gBar.mDeInitialised = false;
}

void cLoadingBar::DeInit()
{
    for (VSmartPtr<VisScreenMask_cl>& frame : gBar.mFrames)
    {
        if (frame)
            frame->SetVisible(false);
        frame = nullptr;
    }
    gBar.mInitialised = false;
    gBar.mDeInitialised = true;
}

void cLoadingBar::SetVisible(bool visible) { gVisible = visible; }

bool cLoadingBar::IsVisible() { return gVisible; }

void cLoadingBar::Update(float /*frameSeconds*/)
{
    if (mInitialised && !mDeInitialised && gVisible)
        Advance();
}

void cLoadingBar::UpdateHack()
{
    if (mDeInitialised)
        return;
    // Calls 2, 4, 6 and so on advance. The visible flag is not asked here, and before Init the
    // missing frame stops Advance.
    if (++gHackCalls % 2 == 0)
        Advance();
}

void cLoadingBar::ReInitIfNeeded()
{
    if (!mInitialised || mDeInitialised)
        Init(mX, mY);
}

const VisScreenMask_cl* cLoadingBar::GetFrameMask(int frame) const
{
    return frame >= 0 && frame < FRAME_COUNT ? mFrames[frame].GetPtr() : nullptr;
}

int cLoadingBar::GetHackCount() { return gHackCalls; }

void cLoadingBar::Advance()
{
    // A bar without frames has nothing to turn.
    if (!mFrames[mCurrentFrame])
        return;
    mFrames[mCurrentFrame]->SetVisible(false);
    // Frame 3 is followed by 0. Since Init shows none, the first advance shows frame 1.
    mCurrentFrame = (mCurrentFrame + 1) % FRAME_COUNT;
    mFrames[mCurrentFrame]->SetVisible(true);
}
