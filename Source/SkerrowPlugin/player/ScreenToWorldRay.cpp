/*
 * Turns screen fractions into a world ray by scaling them to pixels and letting the render context
 * unproject the point. CrosshairFraction yields such fractions from a camera setting and the aim
 * offsets.
 */
#include "player/ScreenToWorldRay.h"

#include "states/cSplitScreenState.h"
#include "player/cPlayer.h"

#include "Vision/VisRenderContext_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

bool ScreenToWorldRay(float xFraction, float yFraction, VisVector_cl& direction, VisVector_cl& start,
                      const VisRenderContext_cl* context)
{
    if (!context)
        context = VisRenderContext_cl::GetCurrentContext();
    if (!context)
        return false;
    const VisionApp_cl* app = Vision::GetVisionApp();
    const bool videoUp = app && app->IsEngineInitialized() && app->mVideoConfig.mWidth > 0 && app->mVideoConfig.mHeight > 0;
    // Headless there is no video mode: the view's own size stands in.
    float width = static_cast<float>(videoUp ? app->mVideoConfig.mWidth : context->GetViewportWidth());
    const float height = static_cast<float>(videoUp ? app->mVideoConfig.mHeight : context->GetViewportHeight());
    // The fraction is of the player's own half: at 1920 wide the view is 960, and 0.5 lands on
    // pixel 480.
    if (const cSplitScreenState* play = cSplitScreenState::Instance(); play && play->IsSplitView())
        width *= 0.5f;
    return context->GetTraceDirFromScreenPos(xFraction * width, yFraction * height, width, height, direction, start);
}

// Each offset covers a share of the way from the centre to the edge on its side. From x = 0.5 a
// yaw of -0.5 gives 0.25 and 0.5 gives 0.75; from y = 0.5 a pitch of 0.5 gives 0.25, as y shrinks
// upward.
void CrosshairFraction(const cAimSetting& setting, float yawOffset, float pitchOffset, float& x, float& y)
{
    x = setting.mCameraCenter.x;
    y = setting.mCameraCenter.y;
    if (yawOffset < 0.0f)
        x = x * (1.0f + yawOffset);
    else if (yawOffset > 0.0f)
        x = x + (1.0f - x) * yawOffset;
    if (pitchOffset > 0.0f)
        y = y - pitchOffset * y;
    else if (pitchOffset < 0.0f)
        y = y - (1.0f - y) * pitchOffset;
}
