#pragma once

class cBulletTPSGameCamera;
class cPlayerTPSGameCamera;

#include "audio/cSoundInstance.h"
#include "entities/cControlCurve.h"
#include "entities/cEntityHandle.h"
#include "player/cGameStatistics.h"
#include "player/cRocketMalfunction.h"
#include "ui/cPlayerHud.h"

#include <cstdint>

class VisBaseEntity_cl;
class cAiUnit;
class cRefTargetEntity;
class cSettingsDatabase;
struct cDamageInfo;
struct cWeaponAim;

// A local player as the game flow sees it: its index, the unit it flies, its statistics
// and score, its HUD, the pilot's voice cues and the per-step hooks the game manager calls.
class cPlayer
{
public:
    // Detection kinds the units report; 1, 3 and 5 have no cue of their own.
    static constexpr int DETECTED_FLYING_ENEMY = 2;
    static constexpr int DETECTED_SAM = 4;
    static constexpr int DETECTED_VEHICLE = 6;
    static constexpr int DETECTION_REPEATS = 100;
    static constexpr int RECENT_KILL_COUNT = 50;
    static constexpr uint32_t MULTI_KILL_FRAMES = 10;
    static constexpr int VOICE_ON_HIT = 13;
    static constexpr int ACHIEVEMENT_EVENT_MULTI_KILL = 1;
    static constexpr int ACHIEVEMENT_EVENT_HELICOPTER_KILLED = 5;
    static constexpr int ACHIEVEMENT_EVENT_OWN_UNIT_LOST = 11;

    void SetIndex(int index) { mIndex = index; }
    int GetIndex() const { return mIndex; }
    void PreThink();
    void PostThink();
    void Reset() {}
    // The cue intervals, the detection distance and the damage curves from the settings;
    // what is missing keeps its default.
    void ReadSettings(cSettingsDatabase& settings);
    // In local co-op, bit i set: game player i is this record's controller.
    int GetControllerAssignmentFlags() const { return mControllerAssignmentFlags; }
    void SetControllerAssignmentFlags(int flags) { mControllerAssignmentFlags = flags; }
    // The camera that follows a guided shot; null while the player has none. Not owned.
    cBulletTPSGameCamera* GetBulletCamera() const { return mBulletCamera; }
    void SetBulletCamera(cBulletTPSGameCamera* camera) { mBulletCamera = camera; }
    cPlayerTPSGameCamera* GetTPSCamera() const { return mTPSCamera; }
    void SetTPSCamera(cPlayerTPSGameCamera* camera) { mTPSCamera = camera; }

    // The unit the player flies, resolved at every use. A unit taken over gets this player
    // as its controller; the one left behind is let go.
    void SetControlledUnit(const cRefTargetEntity* unit);
    cRefTargetEntity* GetControlledUnit() const { return mControlledUnit.Get(); }
    bool IsThermalViewOn() const { return mThermalView; }
    const cRocketMalfunction& GetRocketMalfunction() const { return mRocketMalfunction; }
    void SetThermalView(bool on) { mThermalView = on; }
    cGameStatistics& GetStatistics() { return mStatistics; }
    const cGameStatistics& GetStatistics() const { return mStatistics; }
    // Saturates instead of wrapping: a score never turns negative by overflow.
    void AddScoreCounter(int points);
    int GetScoreCounter() const { return mScoreCounter; }
    // Adds the class's "mScore" of a base entity with a class configuration.
    void AddEntityClassScore(VisBaseEntity_cl* entity);
    // Mouse-look scale: minimum + (maximum - minimum) x blend; neutral until the player's
    // own settings set it.
    float GetMouseSensitivity() const;
    void SetMouseSensitivity(float minimum, float maximum, float blend);
    // Aiming and lock-on. The target the player's aiming holds, none for none.
    void SetTarget(const cRefTargetEntity* target) { mTarget.Set(target); }
    cRefTargetEntity* GetTarget() const { return mTarget.Get(); }
    // How long a sticky lock survives without a hit, seconds.
    float GetLockGraceTime() const { return mLockGraceTime; }
    void SetLockGraceTime(float seconds) { mLockGraceTime = seconds; }
    // The aim of the current primary or secondary weapon of the player's seat; null without one.
    cWeaponAim* GetPrimaryWeaponAim() const;
    cWeaponAim* GetSecondaryWeaponAim() const;
    // The entity the camera's ray toward the aim point hits within the distance; sticky for
    // an airstrike-style weapon until the grace time has passed without a hit.
    cRefTargetEntity* FindLockTarget(cWeaponAim& aim, float maxDistance) const;
    // The player's target or the lock search's answer.
    bool IsLockTarget(const cRefTargetEntity* entity, cWeaponAim& aim, float maxDistance) const;
    cPlayerHud* GetHud() { return &mHud; }
    const cPlayerHud* GetHud() const { return &mHud; }

    // Reactions to what happens to units.
    // The overlay's radio or one of the pilot's cues is playing.
    bool IsVoiceCueBusy() const;
    // A unit saw the player's unit; the pilot names some kinds of enemies, not too often.
    void OnEnemyDetected(const cRefTargetEntity* entity, int kind);
    // Once per hit on the unit this player controls.
    void OnControlledUnitHit(cAiUnit& unit, const cDamageInfo& damage);
    // A unit died; `killRecord` is its last damage.
    void OnUnitKilled(const cAiUnit* victim, const cDamageInfo& killRecord);
    // What a hit on the unit is multiplied by, from its health and its speed.
    float GetDamageFactor(const cAiUnit* unit) const;

    float GetDetectionCooldown() const { return mDetectionCooldown; }
    float GetHitCueCooldown() const { return mHitCueCooldown; }
    float GetKillCueCooldown() const { return mKillCueCooldown; }
    const cSoundInstance& GetCue(int cue) const { return mCues[cue < 0 || cue >= CUE_COUNT ? 0 : cue]; }
    enum eCue
    {
        CUE_FLYING_ENEMY,
        CUE_VEHICLE,
        CUE_SAM,
        CUE_HIT,
        CUE_KILL,
        CUE_COUNT,
    };

    // The player's input triggers of the current step, as the mission's key watches read
    // them. Until the player's input map exists they hold what was last handed in.
    static constexpr int INPUT_TRIGGERS = 40;
    float GetInputValue(int trigger) const
    {
        return trigger >= 0 && trigger < INPUT_TRIGGERS ? mInputValues[trigger] : 0.0f;
    }
    void SetInputValue(int trigger, float value)
    {
        if (trigger >= 0 && trigger < INPUT_TRIGGERS)
            mInputValues[trigger] = value;
    }

    // ---- Flying: the helicopter stick of this step, laid out like the driver's control inputs
    // ([0] forward, [1] side, [2] climb, [3] turn, [4..7] aiming), filled each step from the
    // input map and already scaled by the driver's control scale; the altitude assist; the
    // winch and zoom settings a helicopter takes when this player takes it.
    static constexpr int STEERING_COUNT = 8;
    float GetSteering(int axis) const { return axis >= 0 && axis < STEERING_COUNT ? mSteering[axis] : 0.0f; }
    void SetSteering(int axis, float value);
    void ClearSteering();
    bool IsAltitudeAssistOn() const { return mAltitudeAssist; }
    void SetAltitudeAssist(bool on) { mAltitudeAssist = on; }
    const VisVector_cl& GetHeliWinchBrake() const { return mHeliWinchBrake; }
    const VisVector_cl& GetHeliZoomBrake() const { return mHeliZoomBrake; }
    float GetHeliWinchAccelMul() const { return mHeliWinchAccelMul; }
    float GetHeliWinchSpeedMul() const { return mHeliWinchSpeedMul; }
    // The seats the player takes in a unit: the driver's (first controller slot), the
    // gunner's (second) or both. Without a role the player's index picks one seat.
    static constexpr int ROLE_DRIVER = 1;
    static constexpr int ROLE_GUNNER = 2;
    static constexpr int ROLE_ALL = 3;
    int GetRole() const { return mRole; }
    void SetRole(int role) { mRole = role & ROLE_ALL; }

private:
    float mSteering[STEERING_COUNT] = {};
    int mRole = 0;
    bool mAltitudeAssist = false;
    VisVector_cl mHeliWinchBrake{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mHeliZoomBrake{0.0f, 0.0f, 0.0f, 1.0f};
    float mHeliWinchAccelMul = 1.0f;
    float mHeliWinchSpeedMul = 1.0f;
    float mInputValues[INPUT_TRIGGERS] = {};
    struct cRecentKill
    {
        int32_t mShotId = 0;
        const void* mVictim = nullptr;   // compared only, never followed
        uint32_t mFrame = 0;
    };

    void ReportAchievementEvent(int event) const;
    void CountMultiKill(const cAiUnit& victim, int32_t shotId);

    int mIndex = 0;
    int mControllerAssignmentFlags = 1;
    cBulletTPSGameCamera* mBulletCamera = nullptr;
    cPlayerTPSGameCamera* mTPSCamera = nullptr;
    cEntityHandle mControlledUnit;
    cEntityHandle mTarget;
    float mLockGraceTime = 1.0f;
    bool mThermalView = false;
    cRocketMalfunction mRocketMalfunction;
    cGameStatistics mStatistics;
    int mScoreCounter = 0;
    float mMouseSensitivityMin = 1.0f;
    float mMouseSensitivityMax = 1.0f;
    float mMouseSensitivityBlend = 0.0f;
    cPlayerHud mHud;

    float mDetectionCooldown = 0.0f;
    float mDetectionInterval = 10.0f;
    float mDetectionDistance = 5000.0f;
    int mLastDetectionKind = 0;
    int mRepeatCounter = 0;
    float mHitCueCooldown = 0.0f;
    float mHitCueInterval = 10.0f;
    float mHitCueHealthThreshold = 50.0f;
    float mKillCueCooldown = 0.0f;
    float mKillCueInterval = 10.0f;
    cSoundInstance mCues[CUE_COUNT];
    cRecentKill mRecentKills[RECENT_KILL_COUNT];
    // Neutral until the settings shape them: every hit counts in full.
    cControlCurve mHealthCurve{{100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}};
    cControlCurve mSpeedCurve{{100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}};
};
