#pragma once
#include "Vision/VSmartPtr.h"

#include <cstdint>
#include <memory>
#include <vector>

class VisScreenMask_cl;
class cPlayer;
class cWeaponPanelEntry;

// The masks and state of a HUD's weapon panel, aims, radar, refuel gauges and damage effects.
// Every mask shows only in the HUD's render context and starts hidden.
class cPlayerHudDisplays
{
public:
    explicit cPlayerHudDisplays(uint32_t contextBits);
    ~cPlayerHudDisplays();
    cPlayerHudDisplays(const cPlayerHudDisplays&) = delete;
    cPlayerHudDisplays& operator=(const cPlayerHudDisplays&) = delete;

    // A hidden mask of that texture, as the screen masks of the menus are made.
    VisScreenMask_cl* MakeMask(const char* texture, float x, float y, int alignment, int order) const;
    // The gunner, sniper and satellite views' masks.
    void MakeCameraViewMasks();

    uint32_t mContextBits = 0;

    // Weapon panel.
    std::vector<std::unique_ptr<cWeaponPanelEntry>> mWeaponEntries;
    float mSideEntryTimer = 0.0f;
    float mSideEntryAlpha = 0.0f;
    float mSlideProgress = 1.0f;

    // Aims.
    VSmartPtr<VisScreenMask_cl> mCrosshair;
    VSmartPtr<VisScreenMask_cl> mRocketCrosshair;
    VSmartPtr<VisScreenMask_cl> mGunnerAim[2];
    VSmartPtr<VisScreenMask_cl> mBombAim;
    VSmartPtr<VisScreenMask_cl> mTracing;
    VSmartPtr<VisScreenMask_cl> mLocked;
    VSmartPtr<VisScreenMask_cl> mLockCorners[4];
    VSmartPtr<VisScreenMask_cl> mBombArrows[2];
    static constexpr int TICKS = 5;
    VSmartPtr<VisScreenMask_cl> mTicks[TICKS];
    const char* mTickFull = "";
    const char* mTickEmpty = "";
    const char* mRocketTexture = "";
    const char* mRocketEmptyTexture = "";
    int mTextureMode = -1;      // control mode the aim textures were chosen for
    int mCrosshairMode = -1;    // control mode and rail flag the crosshairs were chosen for
    float mLockedBlink = 0.0f;
    float mArrowPhase[2] = {};
    float mArrowDrift[2] = {};
    float mAimPoint[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool mAimPointDrawn = false;
    // Guided-rocket view.
    VSmartPtr<VisScreenMask_cl> mRocketFrame;
    static constexpr int ROCKET_DOTS = 5;
    VSmartPtr<VisScreenMask_cl> mRocketDots[ROCKET_DOTS];
    VSmartPtr<VisScreenMask_cl> mRocketArrows[2];
    // Incoming-missile indicators, one a record of the HUD's list.
    static constexpr int MISSILE_INDICATORS = 32;
    VSmartPtr<VisScreenMask_cl> mMissileIndicators[MISSILE_INDICATORS];

    // Radar.
    VSmartPtr<VisScreenMask_cl> mRadarBase;
    VSmartPtr<VisScreenMask_cl> mRadarCompass;
    std::vector<VSmartPtr<VisScreenMask_cl>> mRadarContacts;
    int mRadarContactsUsed = 0;
    int mObjectiveFrame = 0;
    float mObjectiveTime = 0.0f;
    bool mEnemyOnRadar = false;

    // Refuel gauges: horizontal bar and slider, vertical bar and slider.
    VSmartPtr<VisScreenMask_cl> mRefuel[4];

    // Camera views: the vignette of the normal view.
    VSmartPtr<VisScreenMask_cl> mVignette;
    // The gunner view's frame: background and five gadgets (1 and 2 scroll, 3 and 4 blink,
    // 5 is a compass strip).
    static constexpr int GUNNER_GADGETS = 5;
    VSmartPtr<VisScreenMask_cl> mGunnerBackground;
    VSmartPtr<VisScreenMask_cl> mGunnerGadgets[GUNNER_GADGETS];
    float mGunnerScroll[2] = {};
    float mGunnerBlink[2] = {};
    // The sniper view's foreground and its reload gauge (17 pictures).
    static constexpr int SNIPER_RELOAD_PICTURES = 17;
    VSmartPtr<VisScreenMask_cl> mSniperForeground;
    VSmartPtr<VisScreenMask_cl> mSniperReload;
    // The satellite view's background, scrolling text, two gadgets and blinking "live" sign.
    VSmartPtr<VisScreenMask_cl> mSatelliteBackground;
    VSmartPtr<VisScreenMask_cl> mSatelliteText;
    VSmartPtr<VisScreenMask_cl> mSatelliteGadgets[2];
    VSmartPtr<VisScreenMask_cl> mSatelliteLive;
    float mSatelliteScroll = 0.0f;
    float mSatelliteBlink = 0.0f;

    // Damage effects.
    bool mCurvesRead = false;
    VSmartPtr<VisScreenMask_cl> mBlackout;
    float mBlackoutAlpha = 0.0f;
    float mBlackoutCurve[11] = {};
    float mBrokenGlassCurve[11] = {};
    static constexpr int CRACKS = 15;
    struct cCrack
    {
        VSmartPtr<VisScreenMask_cl> mMask;
        float mAlpha = 0.0f;
        float mThreshold = 0.0f;
        bool mFading = false;
    };
    cCrack mCracks[CRACKS];
    int mCracksStarted = 0;

    // Return-to-mission warning.
    VSmartPtr<VisScreenMask_cl> mReturnWarning;
    float mReturnTimer = 0.0f;
};

// A settings curve of eleven points over 0..1 of the argument's size, in percent, its sign
// the argument's (linear between the points).
float EvaluateHudCurve(const float (&points)[11], float argument);

// Pixel geometry of the HUD's view (the reference screen's scale and the view's size).
struct cHudView
{
    float mWidth = 0.0f;    // pixels
    float mHeight = 0.0f;
    float mScale = 1.0f;    // pixels a reference unit
};
cHudView GetHudView();
// The texture's pixel size; false (0 x 0) when it does not load.
bool GetHudTextureSize(const char* texture, float& width, float& height);
// Sets the texture (when it differs) and the box centred on (x, y), pixels.
void PlaceHudMaskCentred(VisScreenMask_cl* mask, float x, float y, float width, float height);
// The player camera's two look values over its mode's two look ranges (0 where a range is 0):
// the player's own camera, else the driver's.
void GetHudLookShares(const cPlayer* player, float& first, float& second);
