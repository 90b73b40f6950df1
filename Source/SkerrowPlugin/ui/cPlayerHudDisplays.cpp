/*
 * Builds the masks for one HUD's aims, lock marks, radar, refuel gauges and screen effects, and
 * supplies small helpers for drawing them. The constructor sends its pictures through MakeMask,
 * which ties each to this HUD's context bits and leaves it hidden, so building the set puts
 * nothing on the view. The free functions hold no state of their own: they read a response curve,
 * report the view's size and scale, look up a texture's size and place a mask by its centre.
 */
#include "ui/cPlayerHudDisplays.h"

#include "ui/TextBlock.h"
#include "ui/cWeaponPanelEntry.h"

#include "Vision/VisScreenMask_cl.h"
#include "Vision/VisTextureManager_cl.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr int AIM_ORDER = 1000;
}

// The context bits are set in the initialiser list because MakeMask reads them from the first call
// in the body onwards.
cPlayerHudDisplays::cPlayerHudDisplays(uint32_t contextBits) : mContextBits(contextBits)
{
    const int centre = ALIGN_CENTER_CENTER;
    mCrosshair = MakeMask("data\\gui\\aim\\Crosshair.dds", 0.0f, 0.0f, centre, AIM_ORDER);
    mRocketCrosshair = MakeMask("data\\gui\\aim\\CrosshairRocket.dds", 0.0f, 0.0f, centre, AIM_ORDER);
    mGunnerAim[0] = MakeMask("data\\gui\\camera\\gunnerview_aim1.dds", 0.0f, 0.0f, centre, AIM_ORDER);
    mGunnerAim[1] = MakeMask("data\\gui\\camera\\gunnerview_aim2.dds", 0.0f, 0.0f, centre, AIM_ORDER);
    mBombAim = MakeMask("data\\gui\\weapon\\bomb_aim.dds", 0.0f, 0.0f, centre, AIM_ORDER);
    mTracing = MakeMask("data\\gui\\weapon\\tracing.dds", 0.0f, 0.0f, centre, AIM_ORDER);
    mLocked = MakeMask("data\\gui\\weapon\\locked.dds", 0.0f, 0.0f, centre, AIM_ORDER);
    // Corner 0 mirrored both ways, 1 vertically, 2 horizontally, 3 not at all.
    static constexpr float CORNER_RANGES[4][4] = {{1, 1, 0, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        mLockCorners[i] = MakeMask("data\\gui\\weapon\\bomb_aim_lock.dds", 0.0f, 0.0f, centre, AIM_ORDER);
        const float* r = CORNER_RANGES[i];
        // The four values run left, top, right, bottom, so swapping a pair mirrors that axis:
        // corner 1, with 0, 1, 1, 0, swaps top and bottom and lets one picture serve four corners.
        mLockCorners[i]->SetTextureRange(r[0], r[1], r[2], r[3]);
    }
    for (int i = 0; i < 2; ++i)
        mBombArrows[i] = MakeMask("data\\gui\\weapon\\bomb_aim_arrow.dds", 0.0f, 0.0f, centre, AIM_ORDER);
    mBombArrows[1]->SetTextureRange(1.0f, 0.0f, 0.0f, 1.0f);
    // Ticks start with the same picture as mTickEmpty, so they read as empty until a texture is
    // set.
    for (auto& tick : mTicks)
        tick = MakeMask("data\\gui\\weapon\\tr0.dds", 0.0f, 0.0f, centre, AIM_ORDER);
    mTickFull = "data\\gui\\weapon\\tr1.dds";
    mTickEmpty = "data\\gui\\weapon\\tr0.dds";
    mRocketTexture = "data\\gui\\aim\\CrosshairRocket.dds";
    mRocketEmptyTexture = "data\\gui\\aim\\CrosshairRocketNo.dds";

    mRocketFrame = MakeMask("data\\gui\\rocket_aim.dds", 0.0f, 0.0f, centre, 2100);
    for (auto& dot : mRocketDots)
        dot = MakeMask(nullptr, 0.0f, 0.0f, centre, 2000);
    for (int i = 0; i < 2; ++i)
        mRocketArrows[i] = MakeMask("data\\gui\\rocket_aim_arrow.dds", 0.0f, 0.0f, ALIGN_LEFT_TOP, 2000);
    mRocketArrows[1]->SetTextureRange(0.0f, 1.0f, 1.0f, 0.0f);

    mRadarBase = MakeMask("data\\gui\\radar\\RadarBase.dds", 84.0f, 36.0f, ALIGN_LEFT_TOP, 800);
    mRadarCompass = MakeMask("data\\gui\\radar\\RadarCompass.dds", 84.0f, 36.0f, ALIGN_LEFT_TOP, 780);
    // The pivot is a fraction of the picture, not pixels: 93.5 / 192 is about 0.487 and 92.5 / 192
    // about 0.482, slightly off the middle.
    mRadarCompass->SetRotationCenter(93.5f / 192.0f, 92.5f / 192.0f);

    mRefuel[0] = MakeMask("data\\gui\\refuel\\refuel_horizontal_bar.dds", 50.0f, 200.0f, centre, 1070);
    mRefuel[1] = MakeMask("data\\gui\\refuel\\refuel_horizontal_slider.dds", 50.0f, 200.0f, centre, 1050);
    mRefuel[2] = MakeMask("data\\gui\\refuel\\refuel_vertical_bar.dds", 300.0f, -50.0f, centre, 1070);
    mRefuel[3] = MakeMask("data\\gui\\refuel\\refuel_vertical_slider.dds", 300.0f, -50.0f, centre, 1050);

    mVignette = MakeMask("data\\gui\\camera\\vignette.dds", 0.0f, 0.0f, centre, 1250);
    MakeCameraViewMasks();
    mBlackout = MakeMask("data\\gui\\blackout.dds", 0.0f, 0.0f, ALIGN_LEFT_TOP, 900);
    for (cCrack& crack : mCracks)
        crack.mMask = MakeMask("data\\gui\\brokenglass1.dds", 0.0f, 0.0f, ALIGN_LEFT_TOP, 950);
    mReturnWarning = MakeMask("data\\gui\\return_to_mission.dds", 0.0f, 0.0f, centre, 1010);
}

cPlayerHudDisplays::~cPlayerHudDisplays() = default;

VisScreenMask_cl* cPlayerHudDisplays::MakeMask(const char* texture, float x, float y, int alignment, int order) const
{
    VisScreenMask_cl* mask = CreateScreenMask(texture, x, y, alignment, order, false);
    mask->SetVisibleBitmask(mContextBits);
    mask->SetVisible(false);
    return mask;
}

// The eleven points are percentages at arguments 0, 0.1 up to 1, joined by straight lines; the
// sign is put back at the end. For -0.25, size is 2.5, so points 2 and 3 are mixed half and half:
// 20 and 40 give 30, returned as -0.3.
float EvaluateHudCurve(const float (&points)[11], float argument)
{
    // Infinity also gives 0 here, not the curve's end; NaN must not reach the cast to int below.
    if (!std::isfinite(argument))
        return 0.0f;
    const float size = std::fmin(std::fabs(argument), 1.0f) * 10.0f;
    const int low = static_cast<int>(size);
    // At full deflection low is already 10, so high stays there and the read does not pass the
    // last point.
    const int high = low < 10 ? low + 1 : 10;
    const float share = size - static_cast<float>(low);
    const float value = (points[low] + (points[high] - points[low]) * share) * 0.01f;
    return argument < 0.0f ? -value : value;
}

// Taken from the text screen, so masks and text work from the same size and scale.
cHudView GetHudView()
{
    const cTextScreen screen = GetTextScreen();
    cHudView view;
    view.mWidth = screen.mWidth;
    view.mHeight = screen.mHeight;
    view.mScale = screen.mScale;
    return view;
}

// Both sizes are zeroed first, so a caller that ignores a false result gets 0 by 0, not stale
// values.
bool GetHudTextureSize(const char* texture, float& width, float& height)
{
    width = 0.0f;
    height = 0.0f;
    if (!texture || !texture[0])
        return false;
    const VTextureObject* object = VisTextureManager_cl::GlobalManager().Load2DTexture(texture);
    if (!object || object->IsMissing() || !object->HasSize())
        return false;
    width = static_cast<float>(object->GetWidth());
    height = static_cast<float>(object->GetHeight());
    return true;
}

void PlaceHudMaskCentred(VisScreenMask_cl* mask, float x, float y, float width, float height)
{
    if (!mask)
        return;
    // Half the size is taken off to get the corner: a 64 by 32 mask centred on 400, 300 is set at
    // 368, 284.
    mask->SetPos(x - width * 0.5f, y - height * 0.5f);
    mask->SetTargetSize(width, height);
}
