#pragma once
#include "entities/cEntityHandle.h"

#include <cstdint>
#include <memory>
#include <vector>

class VCompiledTechnique;
class VisRenderContext_cl;
class VisScreenMask_cl;
class VisVector_cl;
class cPlayerHudDisplays;
class cWeaponPanelEntry;
class cPlayer;
class cRefTargetEntity;
class cUnitMarkerDisplay;

// The local player's head-up display as the units see it: the indicator that shows where
// the last hit on the player's unit came from.
class cPlayerHud
{
public:
    cPlayerHud();
    ~cPlayerHud();
    cPlayerHud(const cPlayerHud&) = delete;
    cPlayerHud& operator=(const cPlayerHud&) = delete;

    // Degrees, 0 along +x and 90 along +y; shown for `seconds`. Broken values are refused.
    void SetHitDirection(float degrees, float seconds);
    float GetHitDirection() const { return mHitDirection; }
    float GetHitDirectionTime() const { return mHitDirectionTime; }
    bool IsHitDirectionShown() const { return mHitDirectionTime >= 0.0f; }
    // Once a frame: the indicator's time runs down while it is not below 0.
    void Update(float frameSeconds);

    // HUD elements switched on and off by the game: the rocket pod's malfunction warning.
    static constexpr int ELEMENT_ROCKET_MALFUNCTION = 4;
    static constexpr int ELEMENT_COUNT = 8;
    void SetElementShown(int element, bool shown)
    {
        if (element >= 0 && element < ELEMENT_COUNT)
            mElementsShown[element] = shown;
    }
    bool IsElementShown(int element) const { return element >= 0 && element < ELEMENT_COUNT && mElementsShown[element]; }

private:
    float mHitDirection = 0.0f;
    float mHitDirectionTime = -1.0f;
    bool mElementsShown[ELEMENT_COUNT] = {};

    // ---- Objective markers: 256 slots the mission keeps pointed at its goals.
public:
    static constexpr int MARKER_SLOTS = 256;
    struct cMarker
    {
        float mPosition[3] = {};
        int mType = 0;     // 0: no marker
        int mParam = -1;   // the players it shows to: bit n for player index n, -1 every player
        float mPrevious[3] = {};
        bool mOffScreen = false;
        int mArrowFrame = 0;
        float mArrowTime = 0.0f;
    };
    // Only the slot's low 8 bits count. A first position draws where it is set.
    void SetMarker(float x, float y, float z, int type, int slot, int param);
    void ClearMarker(int slot) { SetMarker(0.0f, 0.0f, 0.0f, 0, slot, -1); }
    const cMarker& GetMarker(int slot) const;   // an empty marker for a slot outside
    // The border arrow of an off-screen marker on a W x H view: the reference point (rx, ry)
    // and the marker's point give the place on the inset rectangle's edge and the angle.
    struct cBorderArrow
    {
        float mX = 0.0f;
        float mY = 0.0f;
        float mAngle = 0.0f;
    };
    static cBorderArrow PlaceBorderArrow(float width, float height, float rx, float ry, float markerX, float markerY);

private:
    cMarker mMarkers[MARKER_SLOTS];
    // ---- Script presentation: the distortion effect, score added through the HUD and
    // the achievement pictures queued (the latest texture name and time).
public:
    // On: the distortion technique on the distortion list's masks and the missile indicators.
    void SetScreenDistortion(bool on);
    bool IsScreenDistortionOn() const { return mScreenDistortion; }
    // The script's score: truncated and clamped (NaN is 0), no entity, never doubled.
    void AddScore(float points);
    float GetScoreAdded() const { return mScoreAdded; }
    void QueueAchievement(const char* textureName, float seconds);
    int GetAchievementCount() const { return mAchievementCount; }
    const char* GetLastAchievement() const { return mLastAchievement; }

private:
    bool mScreenDistortion = false;
    float mScoreAdded = 0.0f;
    int mAchievementCount = 0;
    char mLastAchievement[64] = {};
    float mLastAchievementTime = 0.0f;

    // ---- Whose HUD it is: the owning player, and the unit it shows with the player's role.
public:
    void SetPlayer(cPlayer* player) { mPlayer = player; }
    cPlayer* GetPlayer() const { return mPlayer; }
    // Keeps the unit (by handle) and the player's role, both replaced when either changed.
    void SetUnit(const cRefTargetEntity* unit);
    cRefTargetEntity* GetUnit() const { return mUnit.Get(); }
    int GetUnitRole() const { return mUnitRole; }

private:
    cPlayer* mPlayer = nullptr;   // the player owns this HUD
    cEntityHandle mUnit;
    int mUnitRole = 0;
    // ---- The critical-damage warning (the rocket pod failing) and the damage level the
    // game sound's muffling follows.
public:
    // Shows or hides the warning element; nothing while the overlay is hidden.
    void SetCriticalWarning(bool on);
    bool IsCriticalWarningOn() const { return mCriticalWarning; }
    // The share of its hit points the HUD's unit has lost, 0..1; 0 without a unit.
    float GetDamageLevel() const;

private:
    bool mCriticalWarning = false;

    // ---- The warning that the player's unit is outside its mission area: nothing while the
    // overlay is hidden; raising it calls the radio's mission-area line.
public:
    static constexpr int VOICE_EVENT_MISSION_AREA = 10;
    void SetMissionAreaWarning(bool outside);
    bool IsMissionAreaWarningOn() const { return mMissionAreaWarning; }

private:
    bool mMissionAreaWarning = false;

    // ---- Fire pressed on an empty weapon, and the time since the player last fired a loaded
    // one; the controls set them, the drawing reads them.
public:
    void SetPrimaryEmpty(bool empty) { mPrimaryEmpty = empty; }
    void SetSecondaryEmpty(bool empty) { mSecondaryEmpty = empty; }
    bool IsPrimaryEmpty() const { return mPrimaryEmpty; }
    bool IsSecondaryEmpty() const { return mSecondaryEmpty; }
    void ClearNoFireTimer()
    {
        mNoFireTime = 0.0f;
        mBoringTime = 0.0f;
    }
    float GetNoFireTime() const { return mNoFireTime; }

private:
    bool mPrimaryEmpty = false;
    bool mSecondaryEmpty = false;
    float mNoFireTime = 0.0f;
    // ---- Incoming missiles: each step a missile homing on the HUD's unit reports its place;
    // the frame's indicators are drawn from the active records, which the frame then frees.
public:
    static constexpr int MAX_INCOMING_MISSILES = 32;
    struct cIncomingMissile
    {
        bool mActive = false;
        float mPosition[3] = {};
        uint32_t mOrder = 0;   // when it was filled: a full list reuses the lowest
    };
    // Reuses a free record, else appends one, else reuses the oldest. Broken positions are refused.
    void AddIncomingMissile(const VisVector_cl& position);
    int GetIncomingMissileCount() const { return mIncomingMissileCount; }
    const cIncomingMissile& GetIncomingMissile(int index) const;   // an empty record outside
    int CountActiveIncomingMissiles() const;

private:
    cIncomingMissile mIncomingMissiles[MAX_INCOMING_MISSILES];
    int mIncomingMissileCount = 0;
    uint32_t mIncomingMissileOrder = 0;

    // ---- The frame: the HUD's own masks (made once), whether it shows, and the order in which
    // the displays run each rendered frame.
public:
    // Makes the masks and reads the settings; the first Draw makes them when nothing did.
    void Init();
    bool IsInitialised() const { return mResources != nullptr; }
    // Once a rendered frame, from the game manager's frame tick.
    void Draw();
    bool IsShown() const;
    // Where the crosshair was last drawn, as fractions of the HUD's width and height; false
    // before it has been drawn.
    bool GetCrosshairFraction(float& x, float& y) const;
    bool IsCombatDisplayVisible() const;
    void SetShown(bool shown) { mShown = shown; }
    bool GetShownFlag() const { return mShown; }
    void SetAlwaysShow(bool on) { mAlwaysShow = on; }
    bool IsAlwaysShow() const { return mAlwaysShow; }
    int GetControlMode() const { return mControlMode; }
    float GetBlinkPhase() const { return mBlinkPhase; }
    float GetBlinkLevel() const { return mBlinkLevel; }
    void SetBlinkPhase(float phase) { mBlinkPhase = phase; }
    // The view the HUD draws into: its player's render context (the second one for player
    // index 1 while split), the context bits its masks show in.
    VisRenderContext_cl* GetRenderContext() const;
    uint32_t GetContextBits() const;
    // The frame's advance of the render time; 0 while paused. A test may hand one in.
    float FrameTime() const;
    void SetFrameTimeOverride(float seconds) { mFrameTimeOverride = seconds; }
    // Tests follow the frame's steps by name.
    using tStepTrace = void (*)(const char* step);
    static void SetStepTrace(tStepTrace trace) { sStepTrace = trace; }
    // Steps of Draw with names of their own.
    void DrawTurboMeter();
    // The turbo meter's picture (0..5) for a charge of 0..1: whole fifths, out of range clamped.
    static int TurboLevel(float charge);
    // Whether the first local player's vehicle is moved by script: the aims' rail pictures.
    static bool IsLocalPlayerOnScriptedPath();
    // The style of the player camera's current mode: 0 normal, 1 gunner, 2 sniper, 3 satellite.
    static constexpr int VIEW_NORMAL = 0;
    static constexpr int VIEW_GUNNER = 1;
    static constexpr int VIEW_SNIPER = 2;
    static constexpr int VIEW_SATELLITE = 3;
    int GetViewStyle() const;
    // No vignette on campaign levels 3, 5 and 9.
    static bool IsVignetteAllowed();
    void DrawVisionNoise();
    void DrawMarkers();
    void DrawMarker(int slot, bool warningsOnly);
    void DrawScorePopups();
    void DrawFuryMeter();
    void UpdateScore();
    // The displays another part of the HUD draws, in the frame's order.
    void UpdateCameraView();
    void UpdateWeaponPanel();
    // A step to another secondary weapon waits for the last slide; taking one restarts it.
    bool IsWeaponSlideDone() const;
    void StartWeaponSlide();
    // The entry of the unit's current secondary weapon; null while secondary weapons are off.
    cWeaponPanelEntry* FindWeaponPanelEntry() const;
    cPlayerHudDisplays* GetDisplays() const { return mDisplays.get(); }
    cPlayerHudDisplays& Displays();   // made on first use
    void UpdateCrosshairs();
    void UpdateGuidedRocketView();
    void UpdateRadar();
    void UpdateUnitMarkers();
    void UpdateMissileWarnings();
    void UpdateRefuelGauges();
    void UpdateTimedImages();
    void UpdateDamageEffects();
    void UpdateReturnWarning();
    // The low-health effect the player's check sets; cleared with the warnings.
    void SetLowHealthEffect(bool on) { mLowHealthEffect = on; }
    bool IsLowHealthEffectOn() const { return mLowHealthEffect; }
    // Both warning flags, as the overlay clears them when it hides.
    void ClearWarnings();

    // Read by tests and the other displays: the masks of the HUD's own displays.
    static constexpr int TURBO_LEVELS = 6;
    static constexpr int NOISE_MASKS = 4;   // night-vision noise, side bars, bars; FLIR noise
    VisScreenMask_cl* GetTurboMask(int level) const;
    VisScreenMask_cl* GetNoiseMask(int index) const;
    VisScreenMask_cl* GetMarkerRectangle(int slot) const;
    VisScreenMask_cl* GetMarkerArrow(int slot) const;
    VisScreenMask_cl* GetFlameMask() const;
    float GetNoiseScroll() const { return mNoiseScroll; }
    int GetRectangleFrame() const { return mRectangleFrame; }

private:
    void RunStep(const char* name, void (cPlayerHud::*step)());
    static inline tStepTrace sStepTrace = nullptr;
    struct cResources;
    std::unique_ptr<cResources> mResources;
    int mControlMode = 0;
    bool mSplitScreen = false;
    bool mShown = true;
    bool mAlwaysShow = false;
    bool mLowHealthEffect = false;
    float mBlinkPhase = 0.0f;
    float mBlinkLevel = 0.0f;
    float mFrameTimeOverride = -1.0f;
    float mNoiseScroll = 0.0f;
    int mRectangleFrame = 0;
    float mRectangleTime = 0.0f;

    // ---- Score popups, the fury meter and the nine-digit counter.
public:
    static constexpr int SCORE_LIMIT = 999999999;
    struct cScorePopup
    {
        cEntityHandle mEntity;
        char mText[13] = {};
        int mPoints = 0;        // 0: free for reuse
        int mMultiplier = 1;
        float mAge = 0.0f;
        float mSideways = 0.0f;
        float mTransfer = 0.0f;
        bool mWaiting = false;
        bool mEntityCurrent = false;   // the entity's popup for this HUD's player
    };
    // Points from an entity (or none), doubled by fury when allowed; clamped after difficulty.
    void AddScore(const cRefTargetEntity* entity, int points, bool mayDouble);
    int GetPopupCount() const { return static_cast<int>(mPopups.size()); }
    const cScorePopup* GetPopup(int index) const;   // null outside
    float GetFury() const { return mFury; }
    void SetFury(float fury) { mFury = fury; }
    int GetPraisePoints() const { return mPraisePoints; }
    // The digits the counter drew last (nine, leading zeros) and their anchor's shake.
    const char* GetShownDigits() const { return mShownDigits; }
    uint32_t GetDigitColour() const { return mDigitColour; }
    float GetShakeX() const { return mShakeX; }
    float GetShakeY() const { return mShakeY; }
    // The voice reminders' timers; firing clears the boredom one, input the idle one.
    void ResetBoredomTimer() { mBoringTime = 0.0f; }
    void ResetIdleTimer() { mIdleTime = 0.0f; }
    float GetNearDeathTimer() const { return mNeardeathTime; }
    static constexpr int VOICE_EVENT_BORED = 1;
    static constexpr int VOICE_EVENT_FURY = 8;
    static constexpr int VOICE_EVENT_IDLE = 9;
    static constexpr int VOICE_EVENT_NEAR_DEATH = 11;

private:
    struct cHudSettings
    {
        float mFuryLimit1 = 1000.0f;
        float mFuryLimit2 = 2000.0f;
        float mFurySpeedUp = 1.0f;
        float mFurySpeedDown = 100.0f;
        float mFuryDoubleScoreTime = 3.0f;
        float mFuryAwesomeScoreTime = 3.0f;
        int mFuryAwesomeScoreLimit = 1000;
        float mScoreFadeTime = 0.5f;
        float mScoreXMove = 25.0f;
        float mScoreYMove = 50.0f;
        float mScoreScaleStart = 1.0f;
        float mScoreScaleEnd = 1.1f;
        float mBoringLimit = 15.0f;
        float mIdleLimit = 30.0f;
        float mNeardeathLimit = 5.0f;
        float mNeardeathHealth = 30.0f;
    };
    void ReadSettings();
    void WritePopupText(cScorePopup& popup) const;
    void DrawScoreDigits(float share, int oldScore, int newScore);
    void UpdateVoiceReminders(float dt);
    cHudSettings mSettings;
    std::vector<std::unique_ptr<cScorePopup>> mPopups;
    float mFury = 0.0f;
    float mDoubleScoreCooldown = 0.0f;
    float mPraiseCooldown = 0.0f;
    int mPraisePoints = 0;
    float mFlameTime = 0.0f;
    char mShownDigits[10] = "000000000";
    uint32_t mDigitColour = 0;
    float mShakeX = 0.0f;
    float mShakeY = 0.0f;
    float mBoringTime = 0.0f;
    float mIdleTime = 0.0f;
    float mNeardeathTime = 0.0f;

    // ---- Achievement pictures the mission queues: a hidden centred mask each with its value.
public:
    struct cAchievementImage
    {
        VisScreenMask_cl* mMask = nullptr;   // held by the HUD
        float mValue = 0.0f;
    };
    void QueueAchievementImage(const char* imageFile, float value);
    int GetAchievementImageCount() const { return static_cast<int>(mAchievementImages.size()); }
    const cAchievementImage* GetAchievementImage(int index) const;   // null outside

    // The first picture's running time: each fades in and out over a second and goes at its value.
    float GetTimedImageTime() const { return mTimedImageTime; }

private:
    std::vector<cAchievementImage> mAchievementImages;
    float mTimedImageTime = 0.0f;

    struct cDisplaysDeleter
    {
        void operator()(cPlayerHudDisplays* displays) const;
    };
    std::unique_ptr<cPlayerHudDisplays, cDisplaysDeleter> mDisplays;

    // ---- Both local players' HUDs at once: hidden when a level starts, shown again with the
    // black screen's end.
public:
    static void SetLocalHudsShown(bool shown);
    // The health share, percent, below which the unit counts as near death.
    float GetNearDeathHealth() const { return mSettings.mNeardeathHealth; }

    // ---- The masks the distortion effect takes (each HUD its own list), made once after Init;
    // the technique is null when no shader library declares it.
public:
    void InitDistortion();
    int GetDistortionMaskCount() const;
    VisScreenMask_cl* GetDistortionMask(int index) const;   // null outside
    bool HasDistortionTechnique() const;
    // The technique the masks take while the distortion is on; null when off or missing.
    VCompiledTechnique* GetActiveDistortionTechnique() const;

private:
    struct cDistortion;
    struct cDistortionDeleter
    {
        void operator()(cDistortion* distortion) const;
    };
    std::unique_ptr<cDistortion, cDistortionDeleter> mDistortion;

    // ---- Icons and health bars over the units on the view.
public:
    cUnitMarkerDisplay& UnitMarkers();   // made on first use
    const cUnitMarkerDisplay* GetUnitMarkers() const { return mUnitMarkers.get(); }

private:
    struct cUnitMarkersDeleter
    {
        void operator()(cUnitMarkerDisplay* display) const;
    };
    std::unique_ptr<cUnitMarkerDisplay, cUnitMarkersDeleter> mUnitMarkers;
};
