// The HUD's objective markers: a rectangle on the marker while it is on the view, an arrow on
// the view's border pointing at it while it is not.
#include "ui/cPlayerHud.h"

#include "MyGameManager.h"
#include "player/cGameCamera.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "ui/TextBlock.h"
#include "ui/cGuiOverlay.h"
#include "ui/cPlayerHudResources.h"

#include "Vision/VisRenderContext_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
// Projects each objective marker into the player's view and places a rectangle there, or an arrow
// on an inset border when the marker is off the view. DrawMarkers advances the shared rectangle
// animation and decides whether only type 4 markers may show, then calls DrawMarker for each slot.
// DrawMarker settles the marker's mOffScreen flag first, since the arrow part depends on it, and
// asks PlaceBorderArrow for the position and angle.
constexpr float HUD_ARROW_INSET_X = 108.0f;
constexpr float HUD_ARROW_INSET_Y = 64.0f;
constexpr float HUD_DEGREES_PER_RADIAN = 360.0f / (2.0f * 3.14159265358979f);

// The result is the first index into both the rectangle and the arrow textures; every kind other
// than 1 and 2 shares the third colour.
int HudMarkerColour(int kind) { return kind == 1 ? 0 : kind == 2 ? 1 : 2; }

void HideHudMask(VisScreenMask_cl* mask)
{
    if (mask)
        mask->SetVisible(false);
}
}

// Follows the line from the reference point to the marker until it meets the inset border. In a
// 1280 by 720 view with the reference at 640, 360 and a marker at 2000, 360, the arrow lands at
// 1172, 360 with an angle of 180.
cPlayerHud::cBorderArrow cPlayerHud::PlaceBorderArrow(float width, float height, float rx, float ry, float markerX,
                                                      float markerY)
{
    // From here on coordinates count from the inset's corner. A view smaller than both insets
    // gives a size of zero, not a negative one, which clamp would not allow as its upper bound.
    const float a = std::max(width - 2.0f * HUD_ARROW_INSET_X, 0.0f);
    const float b = std::max(height - 2.0f * HUD_ARROW_INSET_Y, 0.0f);
    const float fromX = std::clamp(rx - HUD_ARROW_INSET_X, 0.0f, a);
    const float fromY = std::clamp(ry - HUD_ARROW_INSET_Y, 0.0f, b);
    const float dx = markerX - HUD_ARROW_INSET_X - fromX;
    const float dy = markerY - HUD_ARROW_INSET_Y - fromY;
    cBorderArrow arrow;
    // Without a usable direction the arrow goes to the middle of the inset area.
    if ((dx == 0.0f && dy == 0.0f) || !std::isfinite(dx) || !std::isfinite(dy))
    {
        arrow.mX = a * 0.5f + HUD_ARROW_INSET_X;
        arrow.mY = b * 0.5f + HUD_ARROW_INSET_Y;
        return arrow;
    }
    // The room left in the direction of travel, to the side border and to the top or bottom
    // border.
    const float sideDistance = dx > 0.0f ? a - fromX : fromX;
    const float rowDistance = dy > 0.0f ? b - fromY : fromY;
    float x = 0.0f, y = 0.0f;
    // Tells which border the line meets first by comparing dx / sideDistance with dy /
    // rowDistance, multiplied out. The coordinate on that border is then set exactly and the other
    // one comes from the share t.
    if (std::fabs(dx) * rowDistance > std::fabs(dy) * sideDistance)
    {
        const float t = sideDistance / std::fabs(dx);
        x = dx > 0.0f ? a : 0.0f;
        y = fromY + dy * t;
    }
    else
    {
        const float t = rowDistance / std::fabs(dy);
        x = fromX + dx * t;
        y = dy > 0.0f ? b : 0.0f;
    }
    arrow.mX = x + HUD_ARROW_INSET_X;
    arrow.mY = y + HUD_ARROW_INSET_Y;
    // Both differences are negated, so a marker straight to the left gives 0 and one straight
    // above gives 90.
    arrow.mAngle = std::atan2(0.0f - dy, 0.0f - dx) * HUD_DEGREES_PER_RADIAN;   // no -0: straight right is 180
    return arrow;
}

VisScreenMask_cl* cPlayerHud::GetMarkerRectangle(int slot) const
{
    // Null before the resources exist or for a slot out of range.
    return mResources && slot >= 0 && slot < MARKER_SLOTS ? mResources->mMarkerRectangle[slot].GetPtr() : nullptr;
}

VisScreenMask_cl* cPlayerHud::GetMarkerArrow(int slot) const
{
    return mResources && slot >= 0 && slot < MARKER_SLOTS ? mResources->mMarkerArrow[slot].GetPtr() : nullptr;
}

void cPlayerHud::DrawMarkers()
{
    if (!mResources || !mPlayer || !GetUnit())
        return;
    mRectangleTime += 1.5f * FrameTime();
    // Whole cycles of the eight frames change nothing.
    if (mRectangleTime > 16.0f)
        mRectangleTime = std::fmod(mRectangleTime, 1.6f);
    // Time runs at 1.5 times speed and a step takes 0.2, so about seven and a half pictures pass
    // in a second. The loop catches up after a long frame.
    while (mRectangleTime > 0.2f)
    {
        mRectangleTime -= 0.2f;
        mRectangleFrame = (mRectangleFrame + 1) % cResources::RECTANGLE_FRAMES;
    }
    bool warningsOnly = false;
    // A single marker of type 4 in any slot suppresses the markers of other types.
    for (int slot = MARKER_SLOTS - 1; slot >= 0 && !warningsOnly; --slot)
        warningsOnly = mMarkers[slot].mType == 4;
    for (int slot = 0; slot < MARKER_SLOTS; ++slot)
        DrawMarker(slot, warningsOnly);
}

void cPlayerHud::DrawMarker(int slot, bool warningsOnly)
{
    if (!mResources || slot < 0 || slot >= MARKER_SLOTS)
        return;
    cMarker& marker = mMarkers[slot];
    VisScreenMask_cl& rectangle = *mResources->mMarkerRectangle[slot];
    VisScreenMask_cl& arrow = *mResources->mMarkerArrow[slot];
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    const int playerIndex = mPlayer ? mPlayer->GetIndex() : 0;
    // mParam is a set of player bits: 3 shows the marker to players 0 and 1, 2 only to player 1.
    // The upper limit keeps the shift within a signed int.
    const bool forThisPlayer = playerIndex >= 0 && playerIndex < 31 && (marker.mParam & (1 << playerIndex)) != 0;
    if (marker.mType == 0 || (warningsOnly && marker.mType != 4) || !overlay || !overlay->IsHudVisible() ||
        !overlay->AreObjectivesShown() || !forThisPlayer)
    {
        HideHudMask(&rectangle);
        HideHudMask(&arrow);
        return;
    }
    const cTextScreen view = GetTextScreen();
    const VisRenderContext_cl* context = GetRenderContext();
    const float f = MyGameManager::GlobalManager().GetInterpolationFactor();
    // Blends the last two positions so that the marker moves smoothly between game steps: a factor
    // of 0.25 takes three quarters of the previous one.
    const VisVector_cl point(marker.mPrevious[0] * (1.0f - f) + marker.mPosition[0] * f,
                             marker.mPrevious[1] * (1.0f - f) + marker.mPosition[1] * f,
                             marker.mPrevious[2] * (1.0f - f) + marker.mPosition[2] * f, 1.0f);
    const int colour = HudMarkerColour(marker.mType);
    float x = 0.0f, y = 0.0f;
    if (!view.IsUp() || !context || !context->Project2D(point, x, y))
    {
        HideHudMask(&rectangle);
        // A point that cannot be projected counts as off the view, which leads to the arrow below.
        marker.mOffScreen = true;
    }
    else
    {
        const VTextureObject* texture = mResources->mRectangleTextures[colour][mRectangleFrame].GetPtr();
        float w = 0.0f, h = 0.0f;
        HudTextureSize(texture, w, h);
        w *= view.mScale;
        h *= view.mScale;
        HudSetTexture(rectangle, texture);
        // Hysteresis: the centre leaving the view sends it to the border, the whole box back.
        const float left = x - w * 0.5f, top = y - h * 0.5f;
        if (!marker.mOffScreen)
            marker.mOffScreen = x < 0.0f || y < 0.0f || x >= view.mWidth || y >= view.mHeight;
        else if (left >= 0.0f && top >= 0.0f && left + w <= view.mWidth && top + h <= view.mHeight)
            marker.mOffScreen = false;
        // Cut at the view's edge: the masks of one view of a split screen would draw on into the
        // other, and a box that blinks out near the edge leaves the player nothing to follow.
        const float x0 = std::max(left, 0.0f), y0 = std::max(top, 0.0f);
        const float x1 = std::min(left + w, view.mWidth), y1 = std::min(top + h, view.mHeight);
        // Requires a real size before the divisions below, and some part of the box left inside
        // the view.
        if (w > 0.0f && h > 0.0f && x1 > x0 && y1 > y0)
        {
            // The texture is cut by the same share as the box, so the picture is cropped and not
            // squeezed. A box 100 wide starting at -30 is drawn 70 wide from 0, with the texture
            // running from 0.3 to 1.
            rectangle.SetTextureRange((x0 - left) / w, (y0 - top) / h, (x1 - left) / w, (y1 - top) / h);
            rectangle.SetTargetSize(x1 - x0, y1 - y0);
            rectangle.SetPos(x0, y0);
            rectangle.SetRotation(0.0f);
            rectangle.SetVisible(true);
        }
        else
            HideHudMask(&rectangle);
    }
    const cGameCamera* camera = mPlayer ? mPlayer->GetActiveCamera() : nullptr;
    if (camera)
    {
        const cPlayerTPSGameCamera* thirdPerson = mPlayer->GetTPSCamera();
        // Zero without a third-person camera, and no distance is below that, so the rectangle
        // stays.
        const float minimum = thirdPerson ? thirdPerson->GetObjectiveMarkerMinDistance() : 0.0f;
        const VisVector_cl from = camera->GetPosition();
        const float dx = point.x - from.x, dy = point.y - from.y, dz = point.z - from.z;
        // Close to the objective only the rectangle goes; the arrow still depends on mOffScreen.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < minimum)
            HideHudMask(&rectangle);
    }
    // Returning here also stops the arrow's animation, which continues from the same picture
    // later.
    if (!marker.mOffScreen || !overlay->IsAnyHudActive() || !camera || !context)
    {
        HideHudMask(&arrow);
        return;
    }
    // The reference point a hundred units ahead of the camera.
    const VisVector_cl from = camera->GetPosition();
    const VisVector_cl direction = camera->GetDirection();
    const VisVector_cl ahead(from.x + 100.0f * direction.x, from.y + 100.0f * direction.y,
                             from.z + 100.0f * direction.z, 1.0f);
    float rx = view.mWidth * 0.5f, ry = view.mHeight * 0.5f;
    // The centre is set again because a failed projection may have written to the outputs.
    if (!context->Project2D(ahead, rx, ry))
    {
        rx = view.mWidth * 0.5f;
        ry = view.mHeight * 0.5f;
    }
    const cBorderArrow place = PlaceBorderArrow(view.mWidth, view.mHeight, rx, ry, x, y);
    const VTextureObject* texture = mResources->mArrowTextures[colour][marker.mArrowFrame].GetPtr();
    float w = 0.0f, h = 0.0f;
    HudTextureSize(texture, w, h);
    w *= view.mScale;
    h *= view.mScale;
    HudSetTexture(arrow, texture);
    arrow.SetTargetSize(w, h);
    // Turned about its point (w / 2, h / 4): the masks turn about their centre, so the centre
    // goes where that turn would carry it.
    const float radians = place.mAngle / HUD_DEGREES_PER_RADIAN;
    // The centre lies h / 4 below the turning point while unrotated, and the turn carries that
    // offset to (-sin, cos) times h / 4. With h 64 and an angle of 90 the centre ends 16 to the
    // left of the border point.
    const float centreX = place.mX - h * 0.25f * std::sin(radians);
    const float centreY = place.mY + h * 0.25f * std::cos(radians);
    arrow.SetPos(centreX - w * 0.5f, centreY - h * 0.5f);
    arrow.SetRotation(place.mAngle);
    arrow.SetVisible(true);
    // Ten pictures a second, counted separately for each marker. The picture was chosen above, so
    // a step taken here shows in the next frame.
    marker.mArrowTime += 10.0f * FrameTime();
    // Shortens a long backlog so that the loop below stays brief.
    if (marker.mArrowTime > 32.0f)
        marker.mArrowTime = std::fmod(marker.mArrowTime, 16.0f);
    while (marker.mArrowTime >= 1.0f)
    {
        marker.mArrowTime -= 1.0f;
        marker.mArrowFrame = (marker.mArrowFrame + 1) % cResources::ARROW_FRAMES;
    }
}
