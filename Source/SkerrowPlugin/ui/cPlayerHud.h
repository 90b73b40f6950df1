#pragma once
#include "entities/cEntityHandle.h"

#include <cstdint>
#include <memory>

class VisRenderContext_cl;
class VisVector_cl;
class cPlayerHudDisplays;
class cWeaponPanelEntry;
class cPlayer;
class cRefTargetEntity;

// The local player's head-up display as the units see it: the indicator that shows where
// the last hit on the player's unit came from.
class cPlayerHud
{
public:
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
        int mParam = -1;   // the script's marker parameter, handed on as it came
    };
    // A slot outside 0-255 is ignored.
    void SetMarker(float x, float y, float z, int type, int slot, int param);
    void ClearMarker(int slot) { SetMarker(0.0f, 0.0f, 0.0f, 0, slot, -1); }
    const cMarker& GetMarker(int slot) const;   // an empty marker for a slot outside

private:
    cMarker mMarkers[MARKER_SLOTS];
    // ---- Script presentation: the distortion effect, score added through the HUD and
    // the achievement pictures queued (the latest texture name and time).
public:
    void SetScreenDistortion(bool on) { mScreenDistortion = on; }
    bool IsScreenDistortionOn() const { return mScreenDistortion; }
    void AddScore(float points) { mScoreAdded += points; }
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
    void ClearNoFireTimer() { mNoFireTime = 0.0f; }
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

    // ---- The frame: whether the HUD shows and the order of its displays each rendered frame.
public:
    // Once a rendered frame, from the game manager's frame tick.
    void Draw();
    bool IsShown() const;
    bool IsCombatDisplayVisible() const;
    void SetShown(bool shown) { mShown = shown; }
    bool GetShownFlag() const { return mShown; }
    void SetAlwaysShow(bool on) { mAlwaysShow = on; }
    bool IsAlwaysShow() const { return mAlwaysShow; }
    int GetControlMode() const { return mControlMode; }
    // The view the HUD draws into: its player's render context (the second one for player
    // index 1 while split), the context bits its masks show in.
    VisRenderContext_cl* GetRenderContext() const;
    uint32_t GetContextBits() const;
    // The frame's advance of the render time; 0 while paused. A test may hand one in.
    float FrameTime() const;
    void SetFrameTimeOverride(float seconds) { mFrameTimeOverride = seconds; }

private:
    int mControlMode = 0;
    bool mSplitScreen = false;
    bool mShown = true;
    bool mAlwaysShow = false;
    float mFrameTimeOverride = -1.0f;

    // ---- Weapon panel, aims, radar, camera views, gauges and damage effects: masks and state
    // of their own, made on first use.
public:
    void UpdateWeaponPanel();
    // The entry of the unit's current secondary weapon; null while secondary weapons are off.
    cWeaponPanelEntry* FindWeaponPanelEntry() const;
    // A step to another secondary weapon is taken only when the last slide has finished;
    // taking one restarts the slide and shows the side entries.
    bool IsWeaponSlideDone() const;
    void StartWeaponSlide();
    void UpdateCrosshairs();
    void UpdateGuidedRocketView();
    void UpdateMissileWarnings();
    void UpdateRadar();
    void UpdateCameraView();
    void UpdateRefuelGauges();
    void UpdateDamageEffects();
    void UpdateReturnWarning();
    cPlayerHudDisplays* GetDisplays() const { return mDisplays.get(); }
    cPlayerHudDisplays& Displays();   // made on first use

private:
    struct cDisplaysDeleter
    {
        void operator()(cPlayerHudDisplays* displays) const;
    };
    std::unique_ptr<cPlayerHudDisplays, cDisplaysDeleter> mDisplays;
};
