#pragma once

class cBulletTPSGameCamera;
class cGameCamera;
class cPlayerTPSGameCamera;

#include "audio/cSoundInstance.h"
#include "entities/cControlCurve.h"
#include "entities/cEntityHandle.h"
#include "player/cCollectibleManager.h"
#include "player/cGameStatistics.h"
#include "player/cPlayerAim.h"
#include "player/cRocketMalfunction.h"
#include "ui/cPlayerHud.h"

#include <cstdint>
#include <memory>

class VInputMap;
class VisBaseEntity_cl;
class cAiUnit;
class cNetworkPlayer;
class cRefTargetEntity;
class cSettingsDatabase;
struct cDamageInfo;
struct cWeaponAim;
class cWeapon;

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
    // Leaving the play state: the HUD and both cameras go, the per-level state returns to its
    // start; the unit is dropped without detaching (the level's units are going).
    void Reset();
    // The cue intervals, the detection distance and the damage curves from the settings;
    // what is missing keeps its default.
    void ReadSettings(cSettingsDatabase& settings);
    // In local co-op, bit i set: game player i is this record's controller.
    int GetControllerAssignmentFlags() const { return mControllerAssignmentFlags; }
    void SetControllerAssignmentFlags(int flags) { mControllerAssignmentFlags = flags; }
    // The camera that follows a guided shot and the third-person camera, as the level start
    // (or the first followed shot) made them; null while the player has none.
    cBulletTPSGameCamera* GetBulletCamera() const;
    cPlayerTPSGameCamera* GetTPSCamera() const;

    // The unit the player flies, resolved at every use. A unit taken over gets this player
    // as its controller; the one left behind is let go.
    void SetControlledUnit(const cRefTargetEntity* unit);
    cRefTargetEntity* GetControlledUnit() const { return mControlledUnit.Get(); }
    bool IsThermalViewOn() const { return VisionOwner().mThermalView; }
    const cRocketMalfunction& GetRocketMalfunction() const { return mRocketMalfunction; }
    cGameStatistics& GetStatistics() { return mStatistics; }
    const cGameStatistics& GetStatistics() const { return mStatistics; }
    // Saturates instead of wrapping: a score never turns negative by overflow.
    void AddScorePoints(int points);
    int GetScoreCounter() const { return mScoreCounter; }
    // Adds the class's "mScore" of a base entity with a class configuration.
    void AddEntityClassScore(VisBaseEntity_cl* entity);
    // Mouse-look scale: minimum + (maximum - minimum) x blend; neutral until the player's
    // own settings set it.
    float GetMouseSensitivity() const;
    void SetMouseSensitivity(float minimum, float maximum, float blend);
    // The menus' mouse speed: where between the settings' two sensitivities the mouse steers.
    void SetMouseSpeed(float speed);
    float GetMouseSpeed() const { return mMouseSteering.mMouseSpeed; }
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
    // Null between a reset and the next level start.
    cPlayerHud* GetHud() { return mHud.get(); }
    const cPlayerHud* GetHud() const { return mHud.get(); }

    // Reactions to what happens to units.
    // The overlay's radio or one of the spoken lines the level start listed is playing.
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

    // ---- Flying: the step's stick (see GetSteering), filled by the control step and dropped
    // when the unit is left; the altitude assist; the winch and zoom settings a helicopter
    // takes when this player takes it.
    void ClearSteering();
    bool IsAltitudeAssistOn() const { return mUseTerrainAvoidance; }
    void SetAltitudeAssist(bool on) { mUseTerrainAvoidance = on; }
    const VisVector_cl& GetHeliWinchBrake() const { return mHeliWinchBreak; }
    const VisVector_cl& GetHeliZoomBrake() const { return mHeliZoomBreak; }
    float GetHeliWinchAccelMul() const { return mHeliWinchAccelMul; }
    float GetHeliWinchSpeedMul() const { return mHeliWinchSpeedMul; }

private:
    bool mUseTerrainAvoidance = false;
    VisVector_cl mHeliWinchBreak{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mHeliZoomBreak{0.0f, 0.0f, 0.0f, 1.0f};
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
    std::unique_ptr<cPlayerHud> mHud;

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
    cRecentKill mKillRecords[RECENT_KILL_COUNT];
    // Neutral until the settings shape them: every hit counts in full.
    cControlCurve mDamageHackHP{{100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}};
    cControlCurve mDamageHackSpeed{{100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}};

    // ---- Input map and controls: the player's 40 triggers bound from the profile and the
    // settings for its devices and layouts, read once a step into the steering block that
    // the helicopter's driver takes, plus the player's direct actions.
public:
    enum eTrigger
    {
        TRIGGER_FORWARD = 0,
        TRIGGER_BACK = 1,
        TRIGGER_LEFT = 2,
        TRIGGER_RIGHT = 3,
        TRIGGER_UP = 4,
        TRIGGER_DOWN = 5,
        TRIGGER_TURN_LEFT = 6,
        TRIGGER_TURN_RIGHT = 7,
        TRIGGER_FIRE_PRIMARY = 8,
        TRIGGER_FIRE_SECONDARY = 9,
        TRIGGER_NEXT_WEAPON_SECONDARY = 10,
        TRIGGER_PREV_WEAPON_SECONDARY = 11,
        TRIGGER_SKIP_GUIDED_HIT = 12,
        TRIGGER_CHAFF = 13,
        TRIGGER_RELOAD = 14,
        TRIGGER_FLIR = 15,
        TRIGGER_TURBO_BOOST = 16,
        TRIGGER_CHANGE_TARGET = 18,
        TRIGGER_CHANGE_CAMERA = 19,
        TRIGGER_LOOK_AROUND = 20,
        TRIGGER_ZOOM = 21,
        TRIGGER_TIME_BOOST = 29,
        TRIGGER_AIM_UP = 30,
        TRIGGER_AIM_DOWN = 31,
        TRIGGER_SECONDARY_UP_ACTIVATE = 34,
        TRIGGER_SECONDARY_UP = 35,
        TRIGGER_SECONDARY_DOWN = 36,
        TRIGGER_START_GAME = 37,
        TRIGGER_BUTTON_A = 38,
        TRIGGER_BUTTON_Y = 39,
    };
    static constexpr int INPUT_ALTERNATIVES = 16;
    static constexpr int DEVICE_KEYBOARD = 1;
    static constexpr int DEVICE_PAD = 2;
    static constexpr int DEVICE_PS3 = 4;
    static constexpr int STEER_COUNT = 8;
    static constexpr float INPUT_ACTIVE = 0.04f;
    // The seats a player takes in a unit: driver (flies), gunner (aims and fires) or both.
    static constexpr int ROLE_DRIVER = 1;
    static constexpr int ROLE_GUNNER = 2;
    static constexpr int ROLE_ALL = 3;

    // Not copyable: the player owns its input map, which dies with it.
    cPlayer();
    ~cPlayer();
    cPlayer(const cPlayer&) = delete;
    cPlayer& operator=(const cPlayer&) = delete;
    cPlayer(cPlayer&&) noexcept;
    cPlayer& operator=(cPlayer&&) noexcept;

    // Device bits and keyboard layout from "Player.Control" for this player's place, the
    // steering rate limit and the lose-menu delay.
    void ReadControlSettings();
    // Rebuilds every binding for the device bits and layouts; the map is made on first use.
    void InitInputMap(int device, int keyboardLayout, int padLayout);
    // Level start: the map for the stored (or default) devices, and input blocked until
    // every fire, weapon, camera and boost control has been let go.
    void InitInput();
    // Reads, records and returns one trigger; 0 while blocked or the console is shown.
    float ReadInputValue(int trigger);
    // The control step: trigger values into the steering block and the direct actions.
    void UpdateControls();
    // The pre-think's input part: the control step with the block's bookkeeping around it.
    void StepInput();

    VInputMap* GetInputMap() const { return mInputMap.get(); }
    int GetDevice() const { return mDevice; }
    void SetDevice(int device) { mDevice = device; }
    int GetKeyboardLayout() const { return mKeyboardLayout; }
    int GetPadLayout() const { return mPadLayout; }
    int GetPadIndex() const { return mPadIndex; }
    void SetPadIndex(int pad) { mPadIndex = pad; }
    int GetWheelUpTrigger() const { return mWheelUpTrigger; }
    int GetWheelDownTrigger() const { return mWheelDownTrigger; }
    bool IsInputBlocked() const { return mInputBlocked; }
    void SetInputBlocked(bool blocked) { mInputBlocked = blocked; }
    float GetIdleTime() const { return mIdleTime; }
    float GetSensitivity() const { return mSensitivity; }
    float GetMaxControlChange() const { return mMaxControlChange; }
    float GetDeadReturnTime() const { return mDeadReturnTime; }
    bool IsMouseSteeringOn() const { return mMouseSteering.mEnabled; }
    bool IsSecondaryUpActive() const { return mSecondaryUpActive; }
    float GetMouseTurnH() const { return mMouseTurnH; }
    float GetMouseTurnV() const { return mMouseTurnV; }
    // The step's steering: [0] forward, [1] side (left +), [2] climb, [3] turn (left +),
    // [4] turn for the gunner's aim, [5] aim pitch, [6] and [7] primary and secondary fire.
    float GetSteering(int axis) const { return axis >= 0 && axis < STEER_COUNT ? mSteer[axis] : 0.0f; }
    // The role the game gave, or for a player without one: all of it for the first local
    // player outside co-op, else the seats the unit gives it.
    int GetRole() const { return mRole; }
    void SetRole(int role) { mRole = role & ROLE_ALL; }
    int GetControlRole() const;
    int GetWeaponSet() const { return mWeaponSet; }
    void SetWeaponSet(int set) { mWeaponSet = set == 1 ? 1 : 0; }
    // The bullet the bullet camera follows (see FollowBullet); its steering takes the player's
    // turn and pitch.
    cRefTargetEntity* GetFollowedBullet() const;
    bool IsBoostCueArmed() const { return mBoostCueArmed; }
    // "OutOfRockets" at the unit: armed while fire is let go with the secondary weapon empty,
    // so holding fire on an empty launcher sounds it once.
    void PlayOutOfRocketsCue();
    const cSoundInstance& GetOutOfRocketsSound() const { return mOutOfRocketsSound; }
    const cSoundInstance& GetBoostSound() const { return mBoostSound; }
    const cSoundInstance& GetBoostEmptySound() const { return mBoostEmptySound; }
    const cSoundInstance& GetWeaponSwitchSound() const { return mWeaponSwitchSound; }
    // Past this long without input the unit stops regenerating its health.
    static constexpr float IDLE_REGENERATION_LIMIT = 30.0f;

private:
    struct cMouseSteering
    {
        bool mEnabled = true;
        float mMoveWeight = 0.8f;
        float mTurnMulH = 2.5f;
        float mTurnMulV = 2.2f;
        float mTurnAtMax = 4.0f;
        float mSensitivityMin = 50.0f;
        float mSensitivityMax = 80.0f;
        float mMouseSpeed = 1.0f;
        cControlCurve mMoveToTurnCurve{{100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}};
        float mSmoothedX = 0.0f;
        float mSmoothedY = 0.0f;
    };
    void BindKeyboard(int layout);
    void BindPad(int layout);
    // Past the return time a dead pilot's level ends in the lose menu.
    void StepDeadTimer();
    void StepDeadTime(const cAiUnit& unit);
    void MarkEmptyWeapons(cAiUnit& unit, bool firePrimary, bool fireSecondary);
    void ApplyFireGate(cAiUnit* unit);
    void UpdateBoost(cAiUnit* unit, bool pressed);
    void SelectSecondaryWeapon(cAiUnit& unit);
    float RateLimit(int axis, float value);

    std::unique_ptr<VInputMap> mInputMap;
    int mDevice = -1;
    int mKeyboardLayout = 0;
    int mPadLayout = 0;
    int mPadIndex = 0;
    int mWheelUpTrigger = -1;
    int mWheelDownTrigger = -1;
    uint64_t mActivityMask = 0;
    bool mInputBlocked = false;
    bool mActivitySeen = false;
    bool mIdleThisStep = false;
    float mIdleTime = 0.0f;
    float mSensitivity = 1.0f;
    cMouseSteering mMouseSteering;
    bool mSecondaryUpActiveIfPushed = true;
    bool mSecondaryUpActive = false;
    float mSteer[STEER_COUNT] = {};
    float mSteerFiltered[3] = {};
    float mMaxControlChange = 0.2f;
    float mAutoZoomTime = -1.0f;
    float mGunnerAimYaw = 0.0f;
    float mGunnerAimPitch = 0.0f;
    float mMouseTurnH = 0.0f;
    float mMouseTurnV = 0.0f;
    float mDeadReturnTime = 5.0f;
    int mRole = 0;
    int mWeaponSet = 0;
    int mCameraChangeAllowed = 1;
    cEntityHandle mFollowedBullet;
    bool mBoostCueArmed = true;
    bool mOutOfRocketsCueArmed = false;
    cSoundInstance mOutOfRocketsSound;
    bool mFiringPrimary = false;
    bool mFiringSecondary = false;
    cSoundInstance mBoostSound;
    cSoundInstance mBoostEmptySound;
    cSoundInstance mWeaponSwitchSound;

    // ---- The action area the mission gives the local players (a rectangle area; none: anywhere)
    // and its watch: the script hears of the unit entering and leaving it one step after the
    // crossing, and leaving it plays the "ActionAreaLeft" cue at the unit.
public:
    enum eActionAreaState
    {
        ACTION_AREA_ENTERED,
        ACTION_AREA_LEFT,
        ACTION_AREA_INSIDE,
        ACTION_AREA_OUTSIDE,
    };
    // A new area starts its watch outside: a unit already in it is told it entered.
    void SetActionArea(const cRefTargetEntity* area);
    cRefTargetEntity* GetActionArea() const { return mActionArea.Get(); }
    // Once a step at the start of the post-think while the player has a unit.
    void UpdateActionArea();
    const cSoundInstance& GetActionAreaLeftSound() const { return mActionAreaLeftSound; }

private:
    cEntityHandle mActionArea;
    int mActionAreaState = ACTION_AREA_OUTSIDE;
    cSoundInstance mActionAreaLeftSound;
    // ---- Level start and seating: the cameras and HUD the player owns, the unit it takes
    // and the seats it holds in it.
public:
    static constexpr int VOICE_CUE_CAPACITY = 10;
    static constexpr int VOICE_CUES_AT_INIT = 9;
    // The level's initialisation: input map, cameras for the role's seats (the third-person
    // camera becomes the view), the HUD, and for a player with a role the level's
    // "PlayerEntity" unit.
    void Init();
    // Gives the unit (or none) and, when role is not 0, the role; the same unit again only
    // repeats its set-up.
    void SetControlledUnit(const cRefTargetEntity* unit, int role);
    // The unit the player controls, else the level's "PlayerEntity" it would take at level
    // start, now in the given seats.
    void TakeOwnUnit(int role);
    // Which "PlayerEntity" the player takes when the level has two.
    int GetPlayerEntityIndex() const { return mPlayerEntityIndex; }
    void SetPlayerEntityIndex(int index) { mPlayerEntityIndex = index; }
    // The player's own current view: its third-person camera, or its bullet camera while that
    // follows a shot.
    cGameCamera* GetActiveCamera() const { return mActiveCamera; }
    void SetActiveCamera(cGameCamera* camera) { mActiveCamera = camera; }
    bool IsGunnerCameraActive() const;
    int GetVoiceCueCount() const { return mVoiceCueCount; }
    const cSoundInstance* GetVoiceCue(int index) const
    {
        return index >= 0 && index < mVoiceCueCount ? mVoiceCues[index] : nullptr;
    }
    float GetDeadTime() const { return mDeadTime; }

private:
    void TakeLevelPlayerEntity();
    void AppendVoiceCue(const cSoundInstance* cue);

    std::unique_ptr<cPlayerTPSGameCamera> mOwnedTPSCamera;
    std::unique_ptr<cBulletTPSGameCamera> mOwnedBulletCamera;
    cGameCamera* mActiveCamera = nullptr;
    int mPlayerEntityIndex = -1;
    const cSoundInstance* mVoiceCues[VOICE_CUE_CAPACITY] = {};
    int mVoiceCueCount = 0;
    float mDeadTime = 0.0f;
    // ---- Aiming and target lock: once a step after the units have thought, the gunner's
    // stick moves the crosshair, the crosshair's ray and the units near it give each weapon
    // of the current set its aim point and lock target.
public:
    static constexpr uint32_t AIM_RAY_MASK = 0x3807400u;   // groups 10, 12-14, 23-25
    static constexpr float AIM_JITTER = 6.0f;
    void UpdateGunnerAimOffsets(cWeaponAim& aim);
    void UpdateAiming(cWeaponAim& aim, float dt);
    // The post-think's aiming: offsets, then the primary and the secondary weapon.
    void UpdateAimingStep();
    void PlaySmartLockCue();
    float GetGunnerAimYaw() const { return mGunnerAimYaw; }
    float GetGunnerAimPitch() const { return mGunnerAimPitch; }
    // A new weapon selection: the next aiming starts its histories afresh, as for a new weapon.
    void ResetAimState();
    // The entity the crosshair ray hit this step (null for none) and the last aim point.
    cRefTargetEntity* GetAimPointEntity() const { return mAimPointEntity.Get(); }
    const VisVector_cl& GetAimPoint() const { return mAimPointValue; }
    const VisVector_cl& GetAimVector(int age) const { return mAimVectors[age == 0 ? 0 : 1]; }
    // 2 the step zooming starts, 1 while its lock is held, 0 otherwise.
    int GetZoomState() const { return mZoomState; }
    void SetZoomState(int state) { mZoomState = state; }
    const cEntityHandle& GetZoomLock() const { return mZoomLock; }
    // The camera whose setting frames this player's aim: its own third-person camera while it
    // flies, else the local driver's; null without one.
    cPlayerTPSGameCamera* GetDriverCamera() const;
    // The driver camera's current setting as the aiming reads it; the defaults without one.
    void GetAimSetting(cAimSetting& setting) const;
    // The camera of this player's own view (his half of a split screen) as the active camera
    // placed it; false without an active camera.
    [[nodiscard]] bool GetAimView(cAimView& view) const;
    // Where the crosshair this player's HUD draws stands, as fractions of his view, and the ray
    // from his view's camera through it; false while none is drawn.
    [[nodiscard]] bool GetCrosshairFraction(float& x, float& y) const;
    [[nodiscard]] bool GetCrosshairRay(VisVector_cl& start, VisVector_cl& direction) const;
    // Stands for the physics world's ray cast: tests cast against a fixture of their own; null
    // brings back the world's.
    static void SetAimRaycast(tAimRaycast raycast);
    const cSoundInstance& GetSmartLockSound() const { return mSmartLockSound; }

private:
    bool IsLockCandidate(const cRefTargetEntity& entity, const cAiUnit* own, const cWeapon* weapon, bool secondary,
                         const cAimView& view, float lockRange, bool isUnit) const;
    void SendWeaponAim(const cWeaponAim& aim, bool primary) const;
    const cWeaponAim* mLastPrimaryAim = nullptr;     // compared only, never followed
    const cWeaponAim* mLastSecondaryAim = nullptr;
    int mAimSeat = -1;                              // the camera setting the aim offsets belong to
    cEntityHandle mAimPointEntity;
    VisVector_cl mAimPointValue{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mAimVectors[2];                    // previous, current
    cEntityHandle mZoomLock;
    int mZoomState = 0;
    cSoundInstance mSmartLockSound;

    // ---- The bullet view: firing a bullet the camera follows switches this player's view to
    // its bullet camera until the bullet view ends.
public:
    // With a bullet: the bullet camera follows it (a guided one, a torpedo or an exploding
    // shot); with none: the view returns, at once or after the hit view. Gunners only.
    void FollowBullet(const cRefTargetEntity* bullet, bool atOnce);
    // Ends the bullet view when the bullet camera is this player's view and the bullet lets go.
    void StopBulletCamera(bool atOnce);
    // The bullet camera is this player's view (following, or showing the hit).
    bool IsBulletViewActive() const { return mBulletViewActive; }
    // Any fire, weapon, camera or boost control touched in the last control step.
    bool HasSeenMaskedActivity() const { return mMaskedActivityThisStep; }
    // The post-think's camera part for the bullet camera.
    void StepBulletCamera();

private:
    cGameCamera* mCameraBeforeBullet = nullptr;   // checked against the camera list at use
    bool mBulletViewActive = false;
    bool mMaskedActivityThisStep = false;
    // ---- Whether the mission lets this player's helicopter throw chaff; every level starts
    // with it allowed.
public:
    void SetChaffEnabled(bool on) { mChaffEnabled = on; }
    bool IsChaffEnabled() const { return mChaffEnabled; }

private:
    bool mChaffEnabled = true;

    // ---- Vision modes, post-processing and collectibles. The vision state lives with the
    // driving player: a call on the other local player acts on it.
public:
    static constexpr int VISION_MODE_COUNT = 12;
    static constexpr int VISION_PAUSE = 11;
    void ApplyVisionMode(int mode);
    void ClearVisionMode(int mode);
    int GetTopVisionMode() const;
    int GetTopFlirMode() const;
    int GetVisionMode() const { return VisionOwner().mVisionMode; }
    bool IsVisionModeRequested(int mode) const;
    // The Flir control: normal, night, thermal, normal; a forbidden mode is skipped.
    void CycleFlirMode();
    // Bit i allows mode i.
    void SetVisionModeAllowed(int mode, bool allowed);
    uint32_t GetVisionMask() const { return VisionOwner().mVisionMask; }
    // The script's tone (f1, c1, c2, c3, f2, f3); the saved looks of modes 0 and 8 are dropped.
    void SetCustomToneMapping(float f1, float c1, float c2, float c3, float f2, float f3);
    void UpdateToneMapping();
    void UpdateDepthOfField();
    void SetDepthOfField(const cRefTargetEntity* entity, float second, float third);
    // The six values the script's tone command takes (first, tint blue, green, red, second,
    // third) of the node the local views are drawn on; a node without tone mapping gets a
    // switched-off one. Our one renderer node draws every local view, so no player is needed.
    static void GetToneMapping(float values[6]);
    // Back to normal view, everything allowed, the custom tone and focus dropped.
    void ResetVision();
    // Made on first use; it lives as long as the player.
    class cCollectibleManager& GetCollectibleManager();

private:
    struct cToneMapRecord
    {
        bool mSaved = false;
        bool mActive = false;
        int mType = 0;
        float mMatrix[16] = {};
        float mValue = 0.0f;
    };
    cPlayer& VisionOwner();
    const cPlayer& VisionOwner() const;
    float DeadUnitToneValue() const;
    uint8_t mVisionRequests[VISION_MODE_COUNT] = {1};
    int mVisionMode = 0;
    uint32_t mVisionMask = 0xFFFFFFFFu;
    float mFlirPhase = 0.0f;
    bool mCustomToneMapping = false;
    float mCustomTone[3] = {1.0f, 1.0f, 0.0f};
    float mCustomColour[3] = {255.0f, 255.0f, 255.0f};
    cToneMapRecord mToneMapSettings[VISION_MODE_COUNT];
    cEntityHandle mDofTarget;
    float mDofParam2 = 0.0f;
    float mDofParam3 = 0.0f;
    std::unique_ptr<class cCollectibleManager> mCollectibles;

    // ---- The lock warning of a shell or missile locked on the player's unit: it sounds for
    // "SamLockTimerDefault" seconds, and calls while it sounds do not restart it.
public:
    void PlaySamLockCue();
    // Once a step while the player has a unit: the warning's time runs down and it stops.
    void StepSamLockCue();
    const cSoundInstance& GetSamLockSound() const { return mSamLockSound; }
    float GetSamLockTimer() const { return mSamLockTimer; }

private:
    cSoundInstance mSamLockSound;
    float mSamLockTimer = 0.0f;
    float mSamLockTimerDefault = 5.0f;
    // ---- The pilot's one-shot cues from the helicopter code: each plays "Sound" <key> on its own
    // instance at the player's unit (a cue again stops the one before); all but the lock warning
    // need a unit.
public:
    enum eUnitCue
    {
        UNIT_CUE_HIND_LOCK,
        UNIT_CUE_COLLISION_TERRAIN,
        UNIT_CUE_COLLISION_BUILDING,
        UNIT_CUE_COLLISION_UNIT,
        UNIT_CUE_IMPACT_TERRAIN,
        UNIT_CUE_IMPACT_BUILDING,
        UNIT_CUE_IMPACT_WATER,
        UNIT_CUE_COUNT,
    };
    void PlayHindLockCue();
    void PlayCollisionTerrainSound();
    void PlayCollisionBuildingCue();
    void PlayCollisionUnitCue();
    void PlayImpactTerrainCue();
    void PlayImpactBuildingCue();
    void PlayImpactWaterCue();
    const cSoundInstance& GetUnitCue(int cue) const { return mUnitCues[cue < 0 || cue >= UNIT_CUE_COUNT ? 0 : cue]; }

private:
    void PlayUnitCue(int cue, const char* key, bool needsUnit);
    cSoundInstance mUnitCues[UNIT_CUE_COUNT];

    // ---- Look-around, aim limits and the steering of a followed bullet in the control step.
public:
    struct cAimLimitFactors
    {
        float mYawNeg = 1.0f;
        float mYawPos = 1.0f;
        float mPitchNeg = 1.0f;
        float mPitchPos = 1.0f;
        float mLookYaw = 0.0f;     // the aim offsets over their limits, -1..1
        float mLookPitch = 0.0f;
    };
    // 0.15 up to the threshold, 1 from 0.9, linear between; a threshold of exactly 0.9 grades
    // by the ratio itself.
    static float GradeAimLimit(float ratio, float threshold);
    cAimLimitFactors ComputeAimLimitFactors(const cPlayerTPSGameCamera* camera, const cAiUnit* unit,
                                            bool guided) const;
    // Brings the gunner's crosshair back toward the sight's middle by the angle the view turned
    // after it since the last call; each step, once the cameras have stepped.
    void FollowViewTurnWithAim();
    float GetBulletSteerYaw() const { return mBulletSteer[0]; }
    float GetBulletSteerPitch() const { return mBulletSteer[1]; }

private:
    void HandLookOffsets(cPlayerTPSGameCamera* camera, const cAimLimitFactors& limits, bool lookAround, bool aiming,
                         float& turn, float& vertical);
    void SteerFollowedBullet(float yaw, float pitch, bool boost);
    float mBulletSteer[2] = {};

    // ---- Level-start records: the peer's network player, the air-strike miss time, the HUD's
    // binding to this player and its unit.
public:
    cNetworkPlayer* GetNetworkPlayer() const { return mNetworkPlayer; }
    float GetAirstrikeMissTime() const { return mAirstrikeMissTime; }
    // "Player" "HitBlinkEnabled": this player's hits in the thermal view blink their target.
    bool IsHitBlinkEnabled() const { return mHitBlinkEnabled; }
    // The unit belongs to this peer: no network player, or the unit's id is this peer's.
    bool OwnsUnitHere(const cAiUnit& unit) const;

private:
    void BindHud();
    cNetworkPlayer* mNetworkPlayer = nullptr;   // the session owns it; refreshed at each level start
    float mAirstrikeMissTime = 1.0f;
    bool mHitBlinkEnabled = true;

    // ---- Physics debug drawing: 0 none, 1 the bodies' shapes, 2 their bounds and the step's
    // contacts. The console sets it; the first local player hands it to the play state each step.
public:
    static constexpr int PHYSICS_DEBUG_MODES = 3;
    void SetPhysicsDebugMode(int mode) { mPhysicsDebugMode = mode; }
    int GetPhysicsDebugMode() const { return mPhysicsDebugMode; }

private:
    int mPhysicsDebugMode = 0;

    // ---- Whether the player may change camera: the script's EnablePlayerCameraChange;
    // on again at each reset.
public:
    void SetCameraChangeAllowed(bool allowed) { mCameraChangeAllowed = allowed ? 1 : 0; }
    bool IsCameraChangeAllowed() const { return mCameraChangeAllowed != 0; }
    // The driver camera's rotor flag blended across a setting change: how much of the rotor
    // the driving player's helicopter shows (1 without a driver camera).
    float GetDriverCameraBlendFlag() const;
    // ---- Thermal colouring: the glow each entity on the thermal list shows in a vision mode.
public:
    // The night and thermal views of the player and the bullet list every unit; any other
    // view keeps only the units still blinking from a hit.
    void UpdateThermalList(int mode) const;
    // Every listed entity's glow in `mode`; blink counters first run down by `blinkRunDown`
    // (a finished one leaves the list unless the script coloured its entity).
    void ApplyThermalColours(int mode, float blinkRunDown) const;
    // Once a rendered frame: the driving player's top mode with its pulse.
    static void UpdateFlirColors(float frameSeconds);
    // ---- Critical hits: the cue and the ducking of the game sound when the HUD's critical
    // warning comes on, and the muffling of the game sound that grows with the damage.
public:
    // Once a step at the end of the post-think while the player has a unit.
    void UpdateCriticalHit();
    // Once a step after the critical hit: the game sound is muffled to "CockpitFilter" while
    // the first local player's vehicle flies a scripted path with the overlay shown.
    void UpdateScriptedFlightFilter();
    // The game sound is ducked for a critical hit.
    bool IsCriticalHitFadeRunning() const { return mCriticalTimer > 0.0f; }
    bool GetCriticalState() const { return mCriticalState != 0; }
    const cSoundInstance& GetCriticalHitSound() const { return mCriticalHitSound; }

private:
    void ReadCriticalHitSettings(cSettingsDatabase& settings);
    cSoundInstance mCriticalHitSound;
    uint8_t mCriticalState = 0;
    float mCriticalTimer = 0.0f;
    float mCriticalHitWait = 1.5f;
    float mCriticalHitGameVolume = 0.2f;
    float mCriticalHitGameFadeOut = 0.5f;
    float mCriticalHitGameFadeIn = 0.5f;
    float mCriticalHitFilterScale = 0.5f;
    float mCriticalHitFilterMin = 500.0f;
    float mCockpitFilter = 1000.0f;
};
