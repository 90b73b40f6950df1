#pragma once

#include "Vision/VColorRef.h"
#include "Vision/VString.h"
#include "Vision/VisTypedEngineObject_cl.h"
#include "ai/ground/BurningInfantry.h"
#include "audio/cSoundTemplate.h"
#include "entities/cEntityHandle.h"
#include "mission/cDelayedCall.h"
#include "mission/cObjective.h"
#include "mission/cScriptProxyHook.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct cLevelInfo;
class cMusicManager;
class VisBaseEntity_cl;
class cSettingsDatabase;
class VisVector_cl;
class cGameCamera;
class cFreeGameCamera;
class cPathWalkerCamera;
class cAiUnit;
class VisLightSource_cl;
class cMissionScript;
class cMsgSetMissionSuccessful;
class cMsgSetMissionFailed;
class cMsgRemoteCall;
class cMsgAddUnitEvent;
class cMsgRegisterObjective;
class cMsgSetObjectiveParent;
class cMsgSetObjectiveState;
class cMsgCancelAllObjectives;
class cMsgSetHealth;
class VInputMap;

// The mission object as the game flow sees it before missions exist: the level's
// balance multipliers and water height, and the per-step and per-frame hooks
// the game manager calls. Owned by the game manager.
class cMission : public VisTypedEngineObject_cl
{
    V_DECLARE_DYNCREATE(cMission)
    V_DECLARE_VARTABLE(cMission)

public:
    static constexpr int BALANCE_ENTRIES = 12;  // side x kind x difficulty, difficulty fastest
    static constexpr float NO_WATER_HEIGHT = -20000.0f;

    cMission();
    ~cMission() override;

    // The step's component work: the fixed-capacity frame list, heap group A, then
    // the entity notifications the components queued, then the pending destructions.
    void Update();
    // After each step's think: the cutscene cameras, the screen fades and the timed area effects.
    void PostThink();
    // The frame's component work with the render time since the last frame.
    void RenderFrameTick(float frameSeconds);
    // A level change: every component goes, fixed-capacity managers first.
    void Reset();

    // The level start once its scene is loaded; the level stays the started one until the
    // next start or reset.
    void StartLevel(const cLevelInfo* level);
    // The level box's grids: the unit registry's spatial grids, filled with every active,
    // living base entity, and the static object grid. The level start builds them over the
    // scene's terrain; a level without terrain gets them from its script's world border.
    void BuildLevelGrids(const VisVector_cl& minCorner, const VisVector_cl& maxCorner);
    const cLevelInfo* GetStartedLevel() const { return mStartedLevel; }
    int GetLevelStartCount() const { return mLevelStarts; }
    // Restores the checkpoint the level was entered at (-1: the start of the level).
    // Restores what SetCheckpoint saved (all zero for -1) into the mission time and both
    // local players, then tells the host's script "Event_LoadCheckpoint".
    void LoadCheckpoint(int checkpointIndex);
    int GetLoadedCheckpoint() const { return mLoadedCheckpoint; }
    // The play-start step: the level's areas "HeliBase0", "HeliBase1" ... (up to the first
    // missing one) become landing areas of the local player's helicopter, their carriers
    // marked on the HUD; then the missing settings groups are forgotten and the game's
    // effects fall silent, to fade back in over the first steps.
    void CollectHeliBases();
    // Script code to run after a delay: on the fine list (every step) or the coarse one
    // (every tenth step). `where` names the scheduling place for errors.
    void DelayedCall(float delaySeconds, const char* statement, bool fine, const char* where = nullptr);
    const std::vector<cDelayedCall>& GetDelayedCalls() const { return mDelayedCalls; }

    cMusicManager* GetMusicManager();
    // Script event "Event_StartBuildingAlert" ("*ss": the building's object key and script id).
    void RaiseStartBuildingAlert(const char* objectKey, const char* scriptId);

    // Queues a named unit event for the mission script; only the play state takes events.
    void PostScriptEvent(VisBaseEntity_cl* entity, const char* eventName, const char* parameter);
    // The level's water height: looked up in the scene until a water surface gave it.
    float GetWaterHeight();
    float GetWaterHeight() const { return mWaterHeight; }
    // Nothing once the height is known; else the water surface named as the water, or the
    // scene's first, gives it. A scene without one keeps the height unknown.
    void CacheWaterHeight();
    // True on the network host, and always in single player.
    bool IsHost() const;
    // Once the mission has its result and the end delay is over.
    bool IsMissionEndDelayOver() const;
    // The entity with this object key (an area first, then a base entity) or else this unit
    // script id; null for none, for null and for "".
    VisBaseEntity_cl* FindEntity(const char* name) const;
    // Re-reads the main settings and every class configuration in place.
    void ReloadAllConfig();
    // On, or while the free camera is forced: the free camera takes over (remembering the
    // camera it replaces) with the movie flag given; off: the remembered camera returns.
    void ActivateFreeCamera(bool on, bool movie);
    // The "PlayerHack" balance factors, read at level start; a value that is missing, not
    // a number or not positive keeps 1.
    void ReadBalanceFactors(cSettingsDatabase& settings);
    // The light fades out at the level's far clip: a fade range it has keeps its proportion,
    // any other becomes the far clip at both ends. Returns the light.
    VisLightSource_cl* ApplyFarClipToFadeRange(VisLightSource_cl* light) const;
    // A light the level owns (explosion flashes, impact markers, team markers): made, handed
    // to the running mission's fade by far clip, corona off. Null when none can be made.
    static VisLightSource_cl* CreateLevelLight(const VisVector_cl& position, int type, float radius);
    // Remembers a killed entity once, by its handle's index and serial.
    void AddKilledUnit(int32_t handleIndex, int32_t handleSerial);
    // Health and damage taken of a player or friendly unit, by the balance table for the
    // difficulty; units of other teams, and any difficulty outside 1..3, are left alone.
    void ApplyDifficultyToUnit(cAiUnit& unit) const;
    int GetKilledEntityCount() const { return static_cast<int>(mKilledUnitsPending.size()); }

    // Unit commands of the script on every unit the names match. Force damage goes only to
    // units alive or still able to come back.
    void ForceDamage(const char* sourceNames, const char* targetNames, float damagePerSecond);
    void StopForceDamage(const char* sourceNames, const char* targetNames);
    void SetUnitCanReceiveImpulse(const char* unitNames, bool on);
    // The health percentage at which the named units count as brought down (0..100 of the maximum).
    void SetUnitDeathHPPercentage(const char* unitNames, float percent);
    // The part of its vehicle's last path segment a passenger counts as the drop point;
    // a value that is no number is refused.
    void SetBirthVehiclePositionTolerance(const char* unitNames, float tolerance);
    // The radar meter: armed with its maximum and drain rate, disarmed (every radar dropped),
    // and the units that fill it while the player flies above their minimum height.
    void InitRadarDetect(float maximum, float drainRatePerSecond);
    void DeInitRadarDetect();
    void AddUnitToRadarDetect(const char* unitNames, float minimumHeight, float fillRatePerSecond);
    void RemoveUnitFromRadarDetect(const char* unitNames);
    // Script events "Event_RadarDetected" ("*") and "Event_BuildingAlert" ("*ss").
    void RaiseRadarDetected();
    void RaiseBuildingAlert(const char* objectKey, const char* scriptId);
    // Script event "Event_AirPlaneOnPathCompleted" ("*ss": the plane's object key and script id).
    void RaiseAirPlaneOnPathCompleted(const char* objectKey, const char* scriptId);
    // Script events of a helicopter's landing ("*ss": its script id and object key; a start
    // adds the landing area's name as a third text).
    void RaiseHelicopterStartLanding(const char* scriptId, const char* objectKey, const char* areaName);
    void RaiseHelicopterLanded(const char* scriptId, const char* objectKey);
    void RaiseHelicopterTakeOff(const char* scriptId, const char* objectKey);
    // Script events "PlayerEnteredActionArea" and "PlayerLeavedActionArea" ("*sss": the area's
    // object key, the unit's object key and its script id).
    void RaisePlayerActionAreaEvent(const VisBaseEntity_cl* area, const VisBaseEntity_cl* unit);
    void RaisePlayerLeftActionAreaEvent(const VisBaseEntity_cl* area, const VisBaseEntity_cl* unit);

    float mBalanceMultipliers[BALANCE_ENTRIES] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    float mWaterHeight = NO_WATER_HEIGHT;
    bool mWaterHeightValid = false;
    VString mWaterName = "Ocean";
    float mFarClipScale = 1.0f;
    int mCheckpointIndex = -1;           // the checkpoint a level load starts from; -1 the start
    int mDifficulty = 2;
    float mViewDistance = 7500.0f;       // how far the level is drawn
    float mFarClipDistance = 7500.0f;    // the level's far clip; the object grid hides beyond it
    int mCampaignNumber = 0;             // campaign mission 1 to 13 of the level, 0 for none
    float mBlastDamageSpeed = 300.0f;    // "Global" "BlastDamageSpeed": units per second of a blast wave
    bool mBrokenControlEnabled = false;   // blasts push helicopters only in this mode
    bool IsEnabledBrokenControl() const { return mBrokenControlEnabled; }
    void SetEnableBrokenControl(bool on) { mBrokenControlEnabled = on; }
    float mEnemyWeaponDamageMul = 1.0f;
    float mEnemyHPBalanceMul = 1.0f;
    float mPlayerWeaponDamageMul = 1.0f;
    std::vector<int64_t> mKilledUnitsPending;   // handle index and serial packed
    // The camera set; the cameras are not owned.
    cGameCamera* mActiveCamera = nullptr;
    cGameCamera* mFreeCamera = nullptr;
    cGameCamera* mCameraBeforeFreeCamera = nullptr;  // the one the free camera replaced
    bool mFreeCameraForced = false;          // a pause's end keeps the free camera
    bool mMovieCamera = false;

    // ---- The level's script, its step, watches, objectives and result.
    static constexpr int STEPS_PER_TICK = 10;
    // Off, a level starts without its script (suites that watch the units alone).
    static inline bool sLevelScriptsEnabled = true;
    static constexpr int KEY_TRIGGERS = 37;
    static constexpr int EVENT_NAME_CHARS = 62;   // "Event_" + name, as the wire keeps it
    static constexpr int MAX_DELAYED_CALLS = 1024;
    static constexpr int MAX_WATCHES = 1024;
    enum eEndState { END_RUNNING = 0, END_WON = 1, END_LOST = 2 };

    struct cUnitKilledWatch
    {
        VString mName;
        VString mUnits;
        int mCount = 0;
        int mRemaining = 0;
        bool mCountRespawning = false;
        bool mFired = false;
    };
    struct cKeyWatch
    {
        int mControl = 0;
        VString mCommand;
        bool mDone = false;
        VString mWhere;
    };

    // Loads the level's script text (the file name names it in errors) with this mission as
    // its owner, then calls ClientInit on every peer and Init on the host. False, and no
    // script, when it does not load.
    bool LoadScript(const char* fileName, const char* text, size_t length);
    // "<level>_mission.lua" (or the game type's suffix) in the folder of the level's scene.
    static VString GetScriptPath(const cLevelInfo& level, int gameType);
    cMissionScript* GetScript() const { return mScriptInstance.get(); }
    bool HasScript() const;
    // A level runs its steps with its script and a driving player's unit. A level whose script
    // was sought and did not load runs none; one started with scripts off runs without.
    bool IsLevelRunning() const;
    // Calls a script function by name with the format letters ('*' the mission first).
    bool CallScriptFunction(const char* name, const char* format, ...);
    // Runs code on the script unless a state change is pending or the result took effect.
    void RunScriptCommand(const char* code);
    // The script's call stack, innermost first; empty with no script running.
    VString FormatScriptTraceback() const;

    // The running level's steps (the play state's pre-think): see the step's order in the .cpp.
    void StepLevel();
    float GetMissionTime() const { return mMissionTime; }
    int GetEndState() const { return mEndState; }
    float GetEndDelay() const { return mEndDelay; }
    // "won", "lost" or "running"; a level left unfinished counts as lost.
    const char* GetResultName() const;
    int GetLastLevelResult() const { return mLastLevelResult; }
    // The game's mission's result name; "running" without a mission.
    static const char* GetCurrentResultName();

    // Game functions of the script (each checks and replicates as its message says).
    void StartTimer(const char* name, float seconds);
    void ResetTimer(const char* name);
    const std::map<VString, float>& GetTimers() const { return mTimers; }
    void RemoveAllDelayedCalls();
    const std::vector<cDelayedCall>& GetFineDelayedCalls() const { return mFineDelayedCalls; }
    // False with an error text when the text is not a function name with literal arguments.
    [[nodiscard]] bool RemoteCall(float delaySeconds, const char* call, VString& error);
    void CheckUnitKilled(const char* name, const char* units, int count, bool countRespawning);
    void UncheckUnitKilled(const char* name, const char* units, int count);
    const std::vector<cUnitKilledWatch>& GetUnitKilledWatches() const { return mUnitKilledWatches; }
    // '0'-'8' or 'A'-'Y' (any case) as a character code, or a trigger 0 to 36; false otherwise.
    [[nodiscard]] bool DebugKeyPress(int trigger, const char* code, const char* where);
    static int DebugKeyTrigger(char key);   // -1 for a key the map does not hold
    int GetLivingCount(const char* names) const;
    void SetHealth(const char* names, int percent, bool score);
    void SetMissionSuccessful(float delaySeconds, bool showText);
    void SetMissionFailed(float delaySeconds, bool showText);
    void RegisterObjective(const char* identifier, int text, int description, bool primary, int score);
    void SetObjectiveState(const char* identifier, int state, bool writeToGui);
    void OverrideObjectiveState(const char* identifier, int state);
    void SetObjectiveParent(const char* identifier, const char* parent);
    void CancelAllObjectives();
    int GetObjectiveState(const char* identifier) const;   // -1 for an unknown name
    void SetExclusiveRootObjective(const char* identifier, bool show);
    int FindObjective(const char* identifier) const;
    int CollectObjectiveChildren(const char* parent, std::vector<int>* indices) const;
    const std::vector<cObjective>& GetObjectives() const { return mObjectives; }
    const VString& GetExclusiveRootObjective() const { return mExclusiveRootObjective; }

    // Message handlers (installed by RegisterMissionHandlers).
    static void RegisterMissionHandlers();
    // True for a message the host sent (or, with ownToo, this peer); else warned and false.
    static bool AcceptFromHost(const class cMsgBase& msg, bool ownToo);
    static void RegisterObjectiveHandlers();
    void OnMsgSetMissionSuccessful(const cMsgSetMissionSuccessful& msg);
    void OnMsgSetMissionFailed(const cMsgSetMissionFailed& msg);
    void OnMsgRemoteCall(const cMsgRemoteCall& msg);
    void OnMsgAddUnitEvent(const cMsgAddUnitEvent& msg);
    void OnMsgRegisterObjective(const cMsgRegisterObjective& msg);
    void OnMsgSetObjectiveParent(const cMsgSetObjectiveParent& msg);
    void OnMsgSetObjectiveState(const cMsgSetObjectiveState& msg);
    void OnMsgCancelAllObjectives(const cMsgCancelAllObjectives& msg);
    void OnMsgSetHealth(const cMsgSetHealth& msg);

    // The mission's own key map (debug keys, the cutscene skip); made at the first level start.
    VInputMap* GetInputMap() const { return mInputMap.get(); }

private:
    void StartLevelScript(const cLevelInfo* level);
    void ApplySetHealth(const char* names, int percent, bool score);
    void TickWatches();
    void UpdateTimers(float tick);
    void RaiseUnitKilledEvents();
    void CheckDebugKeys();
    void StepEndCountdown();
    void ApplyObjectiveState(int index, int state, bool writeToGui, bool forceNoChecks);
    bool ObjectiveParentMakesCycle(int index, int parent) const;
    void ResetLevelScript();
    // Host, or no network game; with the local-only flag set a client does nothing.
    bool MayActAsHost() const;

    std::unique_ptr<cMissionScript> mScriptInstance;
    bool mLevelScriptSought = false;   // this level's start looked for its script
    std::unique_ptr<VInputMap> mInputMap;
    bool mInputLatch = false;
    float mMissionTime = 0.0f;
    int mStepCounter = 0;
    VString mScriptState;
    std::map<VString, float> mTimers;
    std::vector<cDelayedCall> mFineDelayedCalls;
    std::vector<cUnitKilledWatch> mUnitKilledWatches;
    std::vector<cKeyWatch> mDebugKeyWatches;
    std::vector<cObjective> mObjectives;
    VString mExclusiveRootObjective;
    // The objective cues: new, new mini, completed, mini completed, failed, cancelled, mission completed.
    static constexpr int OBJECTIVE_CUE_COUNT = 7;
    cSoundTemplate mObjectiveSounds[OBJECTIVE_CUE_COUNT];
    void FillObjectiveCues();
    void PlayObjectiveCue(int cue, bool evenHidden);
    void WriteObjectiveLine(const cObjective& objective, int state) const;
    int mEndState = END_RUNNING;
    float mEndDelay = 0.0f;
    float mEndDelayTotal = 1.0f;
    int mLastLevelResult = END_RUNNING;
    size_t mKilledExamined = 0;

    const cLevelInfo* mStartedLevel = nullptr;
    int mLevelStarts = 0;
    int mLoadedCheckpoint = -1;
    std::vector<cDelayedCall> mDelayedCalls;

public:
    // ---- Unit state commands of the script (each replicates as its message says) and
    // their handlers. A peer other than the host commands only the units it runs; markers,
    // health bars, self-kill radii, health changes, the player unit and animation
    // sequences follow the host alone.
    void ActivateUnit(const char* names);
    void DeactivateUnit(const char* names);
    void EnableUnitControl(const char* names);
    void DisableUnitControl(const char* names);
    void SetPlayerUnit(const char* names);
    void TeleportUnit(const char* names, const VisVector_cl& position);
    void ChangeHealth(const char* names, int percent);
    void SetSelfKillRadius(const char* names, float radius);
    void SetUnitMarker(const char* names, int markerType, float markerHeight);
    void ShowUnitHealthBar(const char* names, int show);
    void SetFlirColor(const char* names, int colourType);
    void SetHitBlink(const char* names, int blinkType);
    void StartAnimationSequence(const char* identifier, const char* sequence, float speed);
    void DeactivateAnimationSequence(const char* identifier);
    static void RegisterUnitMessageHandlers();
    void OnMsgActivateUnit(const class cMsgActivateUnit& msg);
    void OnMsgDeactivateUnit(const class cMsgDeactivateUnit& msg);
    void OnMsgDisableUnitControl(const class cMsgDisableUnitControl& msg);
    void OnMsgSetPlayerUnit(const class cMsgSetPlayerUnit& msg);
    void OnMsgTeleportUnit(const class cMsgTeleportUnit& msg);
    void OnMsgChangeHP(const class cMsgChangeHP& msg);
    void OnMsgSetSelfKillRadius(const class cMsgSetSelfKillRadius& msg);
    void OnMsgSetUnitMarker(const class cMsgSetUnitMarker& msg);
    void OnMsgShowUnitHealthBar(const class cMsgShowUnitHealthBar& msg);
    void OnMsgSetFlirColor(const class cMsgSetFlirColor& msg);
    void OnMsgSetHitBlink(const class cMsgSetHitBlink& msg);
    void OnMsgStartAnimationSequence(const class cMsgStartAnimationSequence& msg);
    void OnMsgDeactivateAnimationSequence(const class cMsgDeactivateAnimationSequence& msg);
    // ---- Watches on areas, landings, health and the player's distance; player keys; the
    // count-down timer. Unit lists resolve when the watch is set and are kept as handles.
public:
    struct cAreaWatch
    {
        int mInside = 0;              // leave watches: 1 once the unit was seen inside
        bool mLeave = false;
        cEntityHandle mUnit;
        cEntityHandle mArea;
        float mLastPosition[4] = {};
        bool mUnitRecord = false;     // landing: a named unit (removed once landed); area: fired
        bool mFromOutside = false;
    };
    struct cUnitHealthWatch
    {
        VString mName;
        std::vector<cEntityHandle> mUnits;
        float mThreshold = 0.0f;
    };
    struct cPlayerDistanceWatch
    {
        VString mName;
        std::vector<cEntityHandle> mUnits;
        float mRadius = 0.0f;
        bool mUseHeight = false;
    };
    struct cCountDown
    {
        int mLimit = 0;
        int mDirection = 0;           // +1 up, -1 down, 0 off
        char mFunction[32] = {};
        float mValue = 0.0f;
        bool mAsBar = false;
        int mIcon = 0;
        bool mPaused = false;
        float mPauseTime = 0.0f;
    };
    void CheckAreaEnter(const char* area, const char* units, bool fromOutside);
    void CheckAreaLeave(const char* area, const char* units, bool fromOutside);
    void UncheckAreaEnter(const char* area, const char* units, bool leaveKind);
    void UncheckAreaLeave(const char* area, const char* units);
    void CheckLanding(const char* area, const char* units);
    void UncheckLanding(const char* area, const char* units);
    void CheckUnitHealth(const char* name, const char* units, float percent);
    void CheckPlayerArrive(const char* name, const char* units, float radius, bool useHeight);
    void CheckPlayerLeave(const char* name, const char* units, float radius);
    // A known control name of the player's input map; an empty code marks that control's
    // watches done. False for an unknown control.
    [[nodiscard]] bool PlayerKeyPress(const char* control, const char* code, const char* where);
    void CountDownTimer(int limit, int direction, const char* function, bool asBar, int icon);
    void DisableCountDownTimer();
    // The count-down's clock text, "%d%d:%d%d" of its whole seconds.
    static void FormatCountDownClock(float seconds, char* text, size_t size);
    // A unit moved without crossing (teleport, wave placement): its area watches restart here.
    void UpdateAreaWatchPositions(const VisBaseEntity_cl* entity);
    // The local player whose helicopter the main view follows; null before a level runs.
    class cPlayer* GetDrivingPlayer() const;
    const std::vector<cAreaWatch>& GetAreaWatches() const { return mAreaWatches; }
    const std::vector<cAreaWatch>& GetLandingWatches() const { return mLandingWatches; }
    const std::vector<cUnitHealthWatch>& GetUnitHealthWatches() const { return mUnitHealthWatches; }
    const std::vector<cPlayerDistanceWatch>& GetPlayerArriveWatches() const { return mPlayerArriveWatches; }
    const std::vector<cPlayerDistanceWatch>& GetPlayerLeaveWatches() const { return mPlayerLeaveWatches; }
    const std::vector<cKeyWatch>& GetPlayerKeyWatches() const { return mPlayerKeyWatches; }
    const cCountDown& GetCountDown() const { return mCountDownTimer; }

private:
    void CheckAreaEvents();
    void CheckUnitHealthEvents();
    void CheckPlayerArriveEvents();
    void CheckPlayerLeaveEvents();
    // Fires (and drops) the first watch the test picks, again until none fires.
    void CheckPlayerDistanceEvents(std::vector<cPlayerDistanceWatch>& watches, const char* prefix,
                                   bool (*fires)(const cPlayerDistanceWatch&, const VisVector_cl&));
    void CheckPlayerKeys();
    void UpdateCountDownTimer(float tick);
    void ShowCountDown();
    void AddAreaWatches(const char* area, const char* units, bool leave, bool fromOutside);

    std::vector<cAreaWatch> mAreaWatches;
    std::vector<cAreaWatch> mLandingWatches;
    std::vector<cUnitHealthWatch> mUnitHealthWatches;
    std::vector<cPlayerDistanceWatch> mPlayerArriveWatches;
    std::vector<cPlayerDistanceWatch> mPlayerLeaveWatches;
    std::vector<cKeyWatch> mPlayerKeyWatches;
    cCountDown mCountDownTimer;

    // A filled pool message goes to the other peers of a network game; alone it is released.
public:
    void SendToOthers(class cMsgBase* msg);

    // ---- Unit collisions the units' collision components report; raised on the slow tick.
public:
    static constexpr size_t MAX_UNIT_COLLISION_EVENTS = 256;
    void OnMsgUnitCollisionEvent(const class cMsgUnitCollisionEvent& msg);
    size_t GetUnitCollisionEventCount() const { return mUnitCollisionEvents.size(); }

private:
    void CheckUnitCollisionEvents();

    std::vector<std::pair<cEntityHandle, cEntityHandle>> mUnitCollisionEvents;
    // ---- Scripted helicopter path flights: the script's start, blend and end commands and
    // their handlers; the same peers may send them as the unit state commands above.
public:
    struct cHeliPathCommand
    {
        const char* mNames = "";
        const char* mPathMove = "";
        const char* mPathLook = "";
        const char* mPathUp = "";
        float mMoveSpeed = 0.0f;
        float mMoveDist = 0.0f;          // the distance form only
        float mAccelSpeed = 0.0f;
        int mLookMode = 0;
        float mLookDir = 0.0f;           // degrees
        bool mTurnPhysicsOff = false;
        float mForcedFinishTime = 0.0f;
        float mSmoothTime = 0.0f;
        float mCurveBlendTime = -1.0f;   // the Start commands: placed on the path at once
    };
    void StartHeliMoveOnPath(const cHeliPathCommand& command);
    void StartHeliMoveOnPathNew(const cHeliPathCommand& command);
    void EndHeliMoveOnPath(const char* names);
    void OnMsgStartHeliMoveOnPath(const class cMsgStartHeliMoveOnPath& msg);
    void OnMsgStartHeliMoveOnPathNew(const class cMsgStartHeliMoveOnPathNew& msg);
    void OnMsgEndHeliMoveOnPath(const class cMsgEndHeliMoveOnPath& msg);
    static void RegisterHeliPathMessageHandlers();
    // The landing watches, every tick: a qualifying helicopter is told to land in the area.
    void CheckLandingEvents();
    // ---- The hidden soldiers that a burning-man area sets running on fire.
public:
    cBurningInfantryManager& GetBurningInfantryManager() { return mBurningInfantry; }

private:
    cBurningInfantryManager mBurningInfantry;
    // ---- In-air refuelling: the run's controller, made on first use and stepped with the level.
public:
    class cRefuel& GetRefuel();
    void StepRefuel();
    static void RegisterRefuelMessageHandlers();
    // ---- Scripted helicopters: configuration, flight tuning, path-flight speeds and the
    // winch. Names resolve as for every unit command; what is no helicopter is skipped.
public:
    void ChangeHeliConfig(const char* names, const char* settingsKey);
    void SetManeuverConfig(const char* names, int type, const char* section);
    void SetHeliIdealFlyingAlt(const char* names, float altitude);
    void SetHeliMinimumFlyingAlt(const char* names, float altitude);
    // "true", "false", or "fsm" (and any other word): the behaviour decides. A distance of 0
    // or more limits the turn to targets within it; a negative one keeps the driver's.
    void SetHeliTurnToTargetEnabled(const char* names, const char* mode, float distance);
    // The damaged helicopter's spinning wander (base turn rate, magnitude, climb centre, range
    // factor, climb range); cleared again, or any control disturbance taken off.
    void SetHeliDamagedControl(const char* names, const float (&values)[5]);
    void ClearHeliDamagedControl(const char* names);
    void ClearAnyHeliControlModifier(const char* names);
    void SetHeliMoveOnPathSpeed(const char* names, float speed, float acceleration, float seconds);
    void ChangeHeliMoveOnPathSpeed(const char* names, float speed, float seconds);
    void ChangeHeliMoveOnPathLookMode(const char* names, int mode, float seconds);
    // One helicopter by object key, else by unit script id; null for none.
    class cHeliAI* FindWinchHelicopter(const char* name) const;
    void SetEnableWinch(const char* heliName, int mode);
    void ControlWinch(const char* heliName);
    void AttachToWinch(const char* heliName, const char* objectKey);
    void SetHeliWinchState(const char* names, int state);
    void HeliReleaseWinch(const char* names);
    void SetHeliWinchUpObjectBehaviour(const char* heliNames, const char* objectNames);
    void SetHeliDropObjectToAreaBehaviour(const char* heliNames, const char* areaName);
    VisBaseEntity_cl* GetWinchPickup(const char* heliName) const;
    // ---- Controllers and helper entities: waves and gates, supply drops, the names of
    // objective positions, items dropped into areas.
public:
    float mSupplyStartHeight = 2000.0f;   // absolute height supply drops fall from
    // The entity enters under the name unless the name is taken (the first one stays).
    void RegisterNamedEntity(const char* name, VisBaseEntity_cl* entity);
    void UnregisterNamedEntity(const VisBaseEntity_cl* entity);
    VisBaseEntity_cl* FindNamedEntity(const char* name) const;
    size_t GetNamedEntityCount() const { return mEntityNameCache.size(); }
    // The wave, gate and supply work of one mission step.
    void StepControllers();
    // A level's end: waves and supply groups cleared, random points and names forgotten.
    void ResetControllers();
    // The wave controller's current stages count as won; nothing without a controller.
    void WaveWin();
    // The countdown as the waves hold it: paused until resumed, extended, stopped.
    void PauseCountDown();
    void ResumeCountDown();
    void AddCountDownTime(int seconds);
    // Items (names, else every physics entity with that key) are to be brought into the
    // area and rest there. A peer other than the host does nothing while the script runs
    // on every peer; otherwise the drop is sent to the others and applied here.
    void DropItemToArea(const char* items, const char* area, float maxLocalVelocity, float maxHeight,
                        float holdTime, const VisVector_cl& forceParameters);
    void CancelDropItemToArea(const char* items);
    // The handlers' work: the drop watches of the items start (the number of named items
    // found) or stop.
    int StartDropItemToArea(const char* items, const char* area, float maxLocalVelocity, float maxHeight,
                            float holdTime, const VisVector_cl& forceParameters);
    void StopDropItemToArea(const char* items);
    void OnMsgDropItemToArea(const class cMsgDropItemToArea& msg);
    void OnMsgCancelDropItemToArea(const class cMsgCancelDropItemToArea& msg);
    // The handlers of the item drops and the console's "wavewin".
    static void RegisterControllerHandlers();
    // The level's helper entities (random points, objective positions, event activators)
    // are plain engine entities no entity table keeps: the program's end frees them.
    static void FreeHelperEntities();

private:
    std::map<VString, VisBaseEntity_cl*> mEntityNameCache;

    // ---- Unit state and lifecycle, movement and vehicles, placement and visibility: the
    // script's commands and the handlers of their messages. Teams are 0 to 14, behaviours
    // 0 to 32; a value outside is refused at the command and dropped by the handler.
public:
    void SetBehaviourParameter(const char* names, const char* parameter, const char* value);
    void ResetUnitBehaviour(const char* names);
    // The behaviour id of the first unit the name finds; -1 for none.
    int GetStateMachine(const char* name) const;
    void ResetFSMTimer(const char* names);
    void SetInvulnerable(const char* names, int invulnerable);
    void SetEntityKey(const char* names, const char* newKey);
    void SetUnitTeam(const char* names, int team);
    void SetRespawnCount(const char* names, int count);
    void SetOriginalHP(const char* names, float baseHP);
    // Percent of the maximum: one entity's own share, else the mean over the active ones.
    float GetRelativeHealth(const char* names, bool aliveOnly) const;
    bool IsAnyUnitInArea(const char* names, const char* areaName, bool aliveOnly) const;
    void ChangeAreaOnEnter(const char* names, const char* areaName, int behaviour);
    void UnchangeAreaOnEnter(const char* names, const char* areaName);
    void SetUnitServerPeer(const char* names, int peer);
    // On: this peer simulates the entities under ids of its own; off: back to their owner.
    void SetEntityRunOnAllPeers(const char* names, bool on);
    // Removes what the names find, else every entity whose key is the whole text.
    void RemoveUnits(const char* names);
    // The script's Destroy: killed with the destruction mode (0 to 3), scoring nothing.
    void Destroy(const char* names, int mode);
    void OnMsgSetBehaviourParameter(const class cMsgSetBehaviourParameter& msg);
    void OnMsgResetFSMTimer(const class cMsgResetFSMTimer& msg);
    void OnMsgSetInvulnerable(const class cMsgSetInvulnerable& msg);
    void OnMsgSetEntityKey(const class cMsgSetEntityKey& msg);
    void OnMsgSetUnitTeam(const class cMsgSetUnitTeam& msg);
    void OnMsgChangeAreaOnEnter(const class cMsgChangeAreaOnEnter& msg);
    void OnMsgSetBirthVehiclePositionTolerance(const class cMsgSetBirthVehiclePositionTolerance& msg);
    void OnMsgSetUnitServerPeer(const class cMsgSetUnitServerPeer& msg);

    static constexpr int MAX_TRANSPORT_SOLDIERS = 12;
    static constexpr int TRANSPORT_MODES = 6;   // the script's etm_ modes, 0 to 5
    void EnterVehicle(const char* soldierNames, const char* vehicleName);
    void LeaveVehicle(const char* soldierNames, const char* vehicleName);
    void StartTransporter(const char* soldierNames, const char* heliName, const char* areaName, int mode, float height,
                          float invulnerableSeconds);
    // Refused for a duration that is not a positive number.
    void StartAirPlaneOnPath(const char* names, const char* pathName, float duration, float positionSmoothing,
                             float aheadTime, float rotationSmoothing, float upAddon, bool loop);
    void HideAirPlaneOnPath(const char* names);
    void ChangeAirPlaneSway(const char* names, const char* settingsGroup);
    // Queued for every peer, this one too: the change comes when the message executes.
    void ChangeAirplaneSpeed(const char* names, float speed, float changeSeconds);
    // Nodes 1 to 100.
    void SetAirPlanePathSpeedMul(const char* names, int node, float multiplier);
    void AddUnitTerrainObject(const char* names, const char* objectName, bool keepGround);
    void RemoveUnitTerrainObject(const char* names, const char* objectName);
    void DetachWagon(const char* names);
    void AddPlayerTankMovementArea(const char* areaName);
    void SetAIDriveOnTank(const char* names, bool on);
    void OnMsgStartTransporter(const class cMsgStartTransporter& msg);
    void OnMsgStartAirPlaneOnPath(const class cMsgStartAirPlaneOnPath& msg);
    void OnMsgChangeAirplaneSpeed(const class cMsgChangeAirplaneSpeed& msg);
    void OnMsgAddUnitTerrainObject(const class cMsgAddUnitTerrainObject& msg);
    void OnMsgRemoveUnitTerrainObject(const class cMsgRemoveUnitTerrainObject& msg);

    // The script's FindEntity: a named script position, else the first entity the name
    // resolves to; null for none.
    VisBaseEntity_cl* FindScriptEntity(const char* name) const;
    void ParentEntityTo(const char* entityName, const char* parentName);
    void DetachEntity(const char* names);
    void SetEntityVisible(const char* objectKey, bool visible, bool alsoPhysics);
    void StopBuildingAlarm(const char* names);
    static void RegisterCommandMessageHandlers();
    // Every searchlight weapon of the units watches the targets; the driving player's unit
    // stops watching.
    void CheckReflector(const char* unitNames, const char* targetNames, float seconds, float radius);
    void UncheckReflector();
    // The units damage what they run into at the strength; empty lists keep the units' own.
    void EnableEntityCollisions(const char* unitNames, float strength, const char* excludedNames,
                                const char* includedNames);
    void DisableEntityCollisions(const char* unitNames);
    // Hangs the entity on the owners' bone at the offset (position, Euler angles in degrees).
    void AttachEntityToBone(const char* ownerNames, VisBaseEntity_cl* entity, const char* bone,
                            const VisVector_cl& position, const VisVector_cl& rotation);
    // Every child and rider of the owners moves onto the bone where it stands.
    void AttachAllChildrenToBone(const char* ownerNames, const char* bone);
    // The distance at which a unit's last route point counts as reached; negative: only the
    // forced value (none).
    void SetUnitTargetReachThreshold(const char* names, float distance);

    // ---- Game cameras: player 2's view in a split screen, and the rendered frame's camera work.
public:
    cGameCamera* mSecondCamera = nullptr;
    // Once a rendered frame: the fade mask takes its colour, the active cameras place the view.
    void FrameUpdateCameras();
    // The name of the camera that drove the last rendered frame of play; "" before any.
    static const char* GetLastFrameCameraName();
    // A camera going away must not stay the mission's choice.
    void ForgetCamera(const cGameCamera* camera);
    // ---- The mission's own cameras: the free camera of the console and the pause, and the
    // path walker of scripted fly-bys, started at the next rendered frame after the request.
public:
    cFreeGameCamera* GetFreeGameCamera();
    cPathWalkerCamera* GetPathWalkerCamera();
    bool IsFreeCameraActive() const;
    bool IsMovieCameraActive() const;
    // The script's StartPathWalkerCamera: a later request before the next frame wins.
    void RequestPathWalkerCamera(const char* pathName, const char* lookPathName, float speed, bool smooth);
    bool IsPathWalkerRequested() const { return mPathWalkerRequest; }
    bool IsPathWalkerSmooth() const { return mPathWalkerFlag; }
    // The pending request starts: both paths looked up by name, the path walker made active.
    void BeginPathWalkerCamera();

private:
    std::unique_ptr<cFreeGameCamera> mOwnedFreeCamera;
    std::unique_ptr<cPathWalkerCamera> mPathWalkerCamera;
    bool mPathWalkerRequest = false;
    bool mPathWalkerFlag = true;
    VString mPathWalkerPath;
    VString mPathWalkerLookPath;
    float mPathWalkerSpeed = 0.0f;

    // ---- Mission flow, objective markers and game mode; the environment, rendering and
    // resources. Markers follow the host (host-if-local); the environment is local.
public:
    static constexpr int OBJECTIVE_MARKER_SLOTS = 256;
    // Marker sets one objective holds; AddMarkerToObjective refuses more.
    static constexpr int MAX_MARKERS_PER_OBJECTIVE = 64;
    struct cUnitMarker
    {
        std::vector<cEntityHandle> mUnits;   // empty: the slot has no unit marker
        int mType = 0;                       // 1 objective, 2 friendly, 3 neutral, 0 none
        float mHeight = 0.0f;
        int mParam = -1;
        cEntityHandle mClosestTo;            // the unit nearest to it is marked
    };
    struct cPathMarker
    {
        const class VisPath_cl* mPath = nullptr;   // held by the scene; null: no path marker
        int mType = 0;
        float mReach = 0.0f;
        int mParam = -1;
        int mNode = 0;
    };
    struct cCheckpointCopy
    {
        float mMissionTime = 0.0f;
        int mScore = 0;
        int mAmmo[2][2] = {};   // the driving player's, then the other local player's
    };
    // The marker slot of a script or wire id: its low byte.
    static int MarkerSlot(int id) { return id & 0xFF; }
    void SetPrimaryObjective(const char* names, int id, float height, int param, const char* closest);
    void SetPrimaryObjective_Friendly(const char* names, int id, float height, int param, const char* closest);
    void SetPrimaryObjective_Neutral(const char* names, int id, float height, int param, const char* closest);
    // Exactly -1 clears every slot; any other id its low byte's.
    void ClearPrimaryObjective(int id);
    void SetObjectiveUnitMarker(int slot, const cEntityHandle* units, int count, int type, float height, int param,
                                const cEntityHandle& closestTo);
    void SetObjectivePathMarker(int slot, const class VisPath_cl* path, int type, float reach, int param);
    void ResetObjectiveMarkers();
    // Every rendered frame, for the driving player.
    void UpdateUnitMarkers();
    void UpdatePathMarkers();
    const cUnitMarker& GetUnitMarker(int slot) const { return mUnitMarkers[MarkerSlot(slot)]; }
    const cPathMarker& GetPathMarker(int slot) const { return mPathMarkers[MarkerSlot(slot)]; }
    void OnMsgPrimaryObjective(const class cMsgPrimaryObjective& msg);
    void OnMsgPrimaryObjective_Friendly(const class cMsgPrimaryObjective_Friendly& msg);
    void OnMsgPrimaryObjective_Neutral(const class cMsgPrimaryObjective_Neutral& msg);
    void OnMsgClearPrimaryObjective(const class cMsgClearPrimaryObjective& msg);
    void OnMsgSetPlayerActionArea(const class cMsgSetPlayerActionArea& msg);
    void OnMsgPlayerRocketHitEvent(const class cMsgPlayerRocketHitEvent& msg);
    static void RegisterFlowMessageHandlers();

    // "SINGLE", "COOP" or "PVP"; false (nothing changes) for any other name.
    bool SetGameMode(const char* mode);
    bool IsCoop() const;
    bool IsSinglePlayer() const;
    void SetState(const char* stateName);
    const VString& GetScriptState() const { return mScriptState; }
    // A rectangle that is empty or not finite, or a height that is not finite, is refused
    // (false, warned) and the previous limits stay.
    bool SetWorldBorder(const VisVector_cl& minCorner, const VisVector_cl& maxCorner);
    bool SetPlayerHeightLimit(float height);
    void SetSupplyStartHeight(float height);
    // False for a team outside 0-14.
    bool SetTeamAttack(int attacker, int target);
    void SetCheckpoint(int checkpoint);
    static int GetCurrentCheckpoint() { return sCurrentCheckpoint; }
    const cCheckpointCopy& GetCheckpointCopy() const { return mCheckpoint; }
    // Above 0 (and finite): the game's speed; 0 or below: pauses a running game, resumes a paused one.
    void SetGameSpeedMultiplier(float factor);
    static bool IsGamePaused();
    void SetPlayerActionArea(const char* areaName);
    const float* GetWorldBorder() const { return mWorldBorder; }
    float GetPlayerHeightLimit() const { return mPlayerHeightLimit; }
    float GetSupplyStartHeight() const { return mSupplyStartHeight; }

    // The environment (every peer's script calls these; nothing travels).
    void SetFarClip(float distance);
    void SetFarClipScale(float scale);
    float GetNearClip() const { return mNearClip; }
    void ApplyFarClip(VisBaseEntity_cl* entity) const;
    void SetFog(float firstDistance, float secondDistance, float red, float green, float blue);
    void EnableFog(bool on);
    void EnableSky(bool on);
    int CollectParticles(const char* key);
    class VisParticleEffect_cl* GetParticleFromList(int index) const;
    int CollectLights(const char* key);
    VisLightSource_cl* GetLightFromList(int index) const;
    void EnableLight(const char* key, bool on);
    // The level's end lets go of the collected effects and lights.
    void ClearCollectedEnvironment();
    // False: each unit of the LOD area remembers whether it was active and is switched off;
    // true: those that were active come back.
    void SetLODAreaActive(const char* areaName, bool active);
    void RemoveUnitFromLODArea(const char* areaName, const char* objectKey);
    void LoadTerrainSectors(const VisVector_cl& position, int radius);
    void LoadAllTerrainSectors();
    void PurgeResources();
    // False (with a warning) for a name outside the data roots.
    bool PrecacheEffect(const char* fileName, size_t length);
    int GetPrecacheCount() const { return mPrecacheCount; }
    // The rail after `path` in link table `table` (0-3) becomes `next` (none when no such path).
    void SetNextPath(const char* path, const char* next, int table);
    // The first entity with that object key when it is an area; null otherwise (script FindArea).
    class cAiArea* FindArea(const char* name) const;
    VisVector_cl GetPathFirstPos(const char* areaName) const;

private:
    void ApplyPrimaryObjective(const cMsgBase& msg, const VString& names, int id, float height, int param,
                               const VString& closest, int type);
    static inline int sCurrentCheckpoint = -1;   // survives level restarts
    cUnitMarker mUnitMarkers[OBJECTIVE_MARKER_SLOTS];
    cPathMarker mPathMarkers[OBJECTIVE_MARKER_SLOTS];
    cCheckpointCopy mCheckpoint;
    // Minimum corner, then maximum corner; the level start widens it to the terrain.
    float mWorldBorder[6] = {-22250.0f, -22250.0f, 0.0f, 22250.0f, 22250.0f, 0.0f};
    float mPlayerHeightLimit = 1000.0f;
    float mNearClip = 5.0f;
    int mPrecacheCount = 0;
    // ---- Script orders to units: their AI, speed, formations and trains, their weapons and
    // targets, and combat (auto fire, chain explosions, blasts, fire along paths), with the
    // handlers of their messages. A peer other than the host commands only the units it runs;
    // ranges are checked where the order is given and again where a message arrives.
public:
    static constexpr int MAX_FIRE_ON_PATH = 16;
    static constexpr int MAX_BLAST_SHAPES = 200;
    struct cFireOnPath
    {
        class VisPath_cl* mPath = nullptr;   // the scene's; null once the fire reached the end
        float mRate = 0.0f;                  // path parameter a second
        float mSpawnInterval = 0.0f;
        VString mEffectName;
        float mHitDamage = 0.0f;             // percent of the maximum HP a second of exposure
        float mHitRadius = 0.0f;
        float mParam = 0.0f;
        float mTime = 0.0f;
    };
    void SetUnitArea(const char* names, const char* area, bool reAttach);
    void AddUnitRandomPathArea(const char* names, const char* area);
    void SetUnitBehaviour(const char* names, int behaviour);
    void SetUnitActionMode(const char* names, int mode);
    void SetUnitLook(const char* names, const VisVector_cl& position);
    void SetMaxSpeed(const char* names, float speed);
    void SetMaxSpeedPercent(const char* names, float percent);
    void SetUnitRange(const char* names, float range);
    void SetTargetPriority(const char* units, const char* targets, int priority);
    void SetFormationRange(const char* formation, float range);
    void SetFormationKeepDistance(const char* formation, bool keep, float distance);
    void AddUnitToFormation(const char* names, const char* formation, float range);
    void RemoveUnitFromFormation(const char* names, const char* formation);
    void SetTrainPathIndex(const char* names, int index);
    void InitTrainSpeed(const char* names, float speed);
    // The named trains take the path, stand at the position, and store the flag as halted.
    void TeleportTrain(const char* names, const char* path, const VisVector_cl& position, bool halted);
    void RemovePlayerTankMovementArea(const char* area);
    void SetTarget(const char* units, const char* targets);
    void AddUnitWeaponTarget(const char* units, const char* targets);
    void RemoveUnitWeaponTarget(const char* units, const char* target);
    void SetUnitWeaponTargetArea(const char* units, const char* area);
    void ClearUnitWeaponTargetArea(const char* units);
    void SetUnitForceFire(const char* units, int primary, const char* target);
    void SelectUnitPrimaryWeapon(const char* units, int group);
    void SelectUnitSecondaryWeapon(const char* units, int group);
    void SetEnableWeapon(const char* units, const char* weapon, int enable);
    void ClearPlayerLockObjects();
    void SetEnableSecondaryWeapon(const char* units, int enable);
    void SetAutoFireEnabled(const char* units, int primary, int enabled);
    void EnableUnitControlFire(const char* units);
    void DisableUnitControlFire(const char* units);
    void SetChainExplosion(const char* names, float speed, float randomSpeedRatio);
    void DoBlast(const char* name, float radius, float impulse, float damage, float exponent);
    void SetFireOnPath(const char* path, float speed, float spawnInterval, const char* effect, float hitDamage,
                       float hitRadius);
    void AddObjectToPlayerLock(const char* names);
    // The driving and the gunning local player may throw chaff, or not.
    void SetChaffEnabledForPlayer(bool enable);
    int GetFireOnPathCount() const { return mFireOnPathCount; }
    const cFireOnPath& GetFireOnPath(int index) const { return mFireOnPath[index]; }
    static void RegisterUnitOrderHandlers();
    static void RegisterFireOnPathHandler();
    void OnMsgSetUnitArea(const class cMsgSetUnitArea& msg);
    void OnMsgSetUnitBehaviour(const class cMsgSetUnitBehaviour& msg);
    void OnMsgSetUnitActionMode(const class cMsgSetUnitActionMode& msg);
    void OnMsgSetUnitLook(const class cMsgSetUnitLook& msg);
    void OnMsgSetMaxSpeed(const class cMsgSetMaxSpeed& msg);
    void OnMsgAddUnitToFormation(const class cMsgAddUnitToFormation& msg);
    void OnMsgRemoveUnitFromFormation(const class cMsgRemoveUnitFromFormation& msg);
    void OnMsgSetTarget(const class cMsgSetTarget& msg);
    void OnMsgAddUnitWeaponTarget(const class cMsgAddUnitWeaponTarget& msg);
    void OnMsgSetUnitForceFire(const class cMsgSetUnitForceFire& msg);
    void OnMsgEnableWeapon(const class cMsgEnableWeapon& msg);
    void OnMsgSetAutoFireEnabled(const class cMsgSetAutoFireEnabled& msg);
    void OnMsgEnableUnitControlFire(const class cMsgEnableUnitControlFire& msg);
    void OnMsgSetChainExplosion(const class cMsgSetChainExplosion& msg);
    void OnMsgSetFireOnPath(const class cMsgSetFireOnPath& msg);
    // Each step of a running level: the fires advance along their paths.
    void StepFireOnPath();
    void ClearFireOnPath();
    // Leaving a level: no fire runs on, and the players may throw chaff again.
    void ResetUnitOrders();

private:
    cFireOnPath mFireOnPath[MAX_FIRE_ON_PATH];
    int mFireOnPathCount = 0;

    // ---- Presentation and HUD functions of the script: subtitles, hints, radio lines, the
    // health indicator, fades, banners, score, vision modes, tone mapping and rumble.
public:
    float GetEndDelayTotal() const { return mEndDelayTotal; }
    void Subtitle(int textId, float time);
    // False (with the reason) for a command that is not a plain call.
    [[nodiscard]] bool Hint(int textId, float time, bool autoHide, const char* command, int type, VString& error);
    void HideHint();
    void RemoveAllHints();
    void GuiSetBar2Visible(int mode);
    void GuiSetBar2Text(int textId);
    void GuiSetBar2Value(float value);
    void SetShowObjectives(bool show);
    // False (with the reason) for a command that is not a plain call.
    [[nodiscard]] bool HealthIndicator(const char* names, int textId, const char* command, int barType, VString& error);
    void DisableHealthIndicator();
    void Fade(int fadeType, float timeIn, float timeOut);
    void FadeColor(int fadeType, float timeIn, float timeOut, VColorRef colour);
    void DebugPrint(const char* text, int kind);
    void RadioMessage(const char* text);
    void RadioMessage_Objective(const char* text);
    void ShowAchievement(const char* textureName, float time);
    void AddScore(int playerIndex, int points);
    void AddScoreValue(float points);
    void Awesome(int textId, int points);
    void SetUnitMarkerDistance(float nearDistance, float farDistance);
    void SetGuiDistortion(bool on);
    void AddCameraShake(float strength, float time, int first, int second);
    void SetEnableFlir(int playerIndex, int mode, bool allowed);
    void SetFlirType(int playerIndex, int mode);
    void SetToneMapping(float f1, float c1, float c2, float c3, float f2, float f3);
    void SetToneMappingDefault();
    void StoreDefaultToneMapping();
    void AddRumble(int lowMotor, int highMotor, float seconds);
    void StopAllRumbles();
    void StartPathWalkerCamera(const char* pathName, const char* secondName, float speed, bool flag);
    void OnMsgSubtitle(const class cMsgSubtitle& msg);
    void OnMsgHint(const class cMsgHint& msg);
    void OnMsgHealthIndicator(const class cMsgHealthIndicator& msg);
    void OnMsgRadioMessage(const class cMsgRadioMessage& msg);
    static void RegisterPresentationMessageHandlers();
    float GetDefaultToneMapping(int index) const { return index >= 0 && index < 6 ? mToneMappingDefault[index] : 0.0f; }

    const VString& GetHealthIndicatorNames() const { return mHealthIndicatorNames; }
    const VString& GetHealthIndicatorCommand() const { return mHealthIndicatorCommand; }
    float GetUnitMarkerDistance(int index) const { return index == 1 ? mUnitMarkerDistance[1] : mUnitMarkerDistance[0]; }

private:
    VString mHealthIndicatorNames;
    VString mHealthIndicatorCommand;
    float mUnitMarkerDistance[2] = {0.0f, 0.0f};
    float mToneMappingDefault[6] = {1.0f, 255.0f, 255.0f, 255.0f, 1.0f, 0.0f};

    // ---- The flight-limit checks, water, level words, score values, reverb, ground hits,
    // tree waving and mesh unloading of the script; all local. A few old commands are kept
    // for the scripts that still call them and do nothing.
public:
    void CheckLevelBorder(bool on);
    void CheckMaxHeight(bool on);
    void CheckWaterHeight(bool on);
    void CheckTerrainAvoidance(bool on);
    // True as soon as one living named entity (64 at most) stands below the water height.
    bool IsUnderWater(const char* names) const;
    // The level's water height from now on, also where the level has no water surface.
    // False (nothing changes) for a height that is not a number.
    bool SetWaterHeight(float height);
    // The water surface whose key gives the level's water height; the height is looked up again.
    void SetWaterName(const char* name);
    const VString& GetWaterName() const { return mWaterName; }
    // "day" or "night", "savanna" or "highland"; any other word leaves its half alone.
    void SetLevelParameters(const char* daytime, const char* climate);
    int GetLevelDaytime() const { return mLevelDaytime; }
    int GetLevelClimate() const { return mLevelClimate; }
    // The points each named entity's death gives (64 at most).
    void SetScoreValue(const char* names, float value);
    // A null or empty name switches reverb off.
    void SetReverb(const char* presetName);
    // False (with a warning) for a value that names no material.
    bool SetGroundHitMaterial(int material);
    // False for a radius that is not a number.
    bool SetTreeWaveRadius(float radius);
    void SetEnableTreeWave(const char* names, bool on);
    void EnableMeshUnloadingForActionAreas(bool on) { mMeshUnloadingForActionAreas = on; }
    bool IsMeshUnloadingForActionAreas() const { return mMeshUnloadingForActionAreas; }
    int GetDifficulty() const { return mDifficulty; }
    // Checkpoints are set with SetCheckpoint; this one is kept for old scripts.
    void SaveCheckpoint(int) {}
    // Appends a marker set to the objective: every physics entity whose key is the entity key.
    void AddMarkerToObjective(const char* identifier, int type, const char* entityKey, float height);
    // Shows the markers of the exclusive root objective's tree on both local players' HUDs.
    void ShowObjectiveMarkers();
    // Every submesh of the placed static mesh is drawn between the mission's near and far clip.
    void ApplyFarClipToStaticMesh(class VisStaticMeshInstance_cl* instance) const;
    // At a level start: mesh unloading off, the ground's own hit material, and the level's
    // static meshes drawn to the mission's far clip.
    void StartLevelSettings();

private:
    int mLevelDaytime = 1;   // 1 day, 0 night
    int mLevelClimate = 1;   // 1 savanna, 2 highland
    bool mMeshUnloadingForActionAreas = false;
    // ---- Helicopter rotors, acceleration, take-off and landing, path look target, pickup types.
public:
    void SetHeliRotorVisibility(const char* names, bool visible);
    void SetHeliAccelParameters(const char* names, float accelFactor, float inertiaTarget);
    // Takes its arguments and changes nothing: the game draws no rotation acceleration.
    void SetHeliGfxRotationAccel(const char* names, float x, float y, float z);
    void StartTakeOff(const char* names);
    void StartLanding(const char* names);
    // The look entity must be a physics entity; anything else clears the look target.
    void SetHeliMoveOnPathLookUnit(const char* names, const char* lookName, float fadeTime, float smoothing,
                                   float weight, float degrees);
    // A type outside none to collectible is refused with a warning.
    void SetPickupType(const char* names, int pickupType);
    // ---- Cutscenes: the scripted cameras the script makes, the cutscene's identifier, skip
    // and after-command, its own delayed calls, its end (one message to the host) and skip.
public:
    class cCutsceneCamera* AddCutsceneCamera();
    // Null leaves no active camera; the overlay hides and the local players' units stop
    // taking input all the same.
    void ActivateCutsceneCamera(class cCutsceneCamera* camera);
    void SetCutsceneCameraFov(float startFov, float endFov, float ratePercent);
    void SetCutsceneIdentifier(const char* name);
    // Stored only while the network game holds at most one player.
    void EnableCutsceneSkip(const char* code);
    void RunCommandAfterCutscene(const char* code);
    void CutsceneDelayedCall(float delaySeconds, const char* code);
    void SelectPlayerCamera(int index);
    void EnablePlayerCameraChange(bool enable);
    void SetPlayerCameraCollisionRadius(float radius);
    // Script event "Event_CutsceneFinished" ("*s") of a camera whose path has ended.
    void RaiseCutsceneFinished(const char* identifier);
    void SkipCutscene();
    void OnMsgStopCutscene(const class cMsgStopCutscene& msg);
    static void RegisterCutsceneHandlers();
    // The play state's post-think: every cutscene camera steps.
    void StepCutsceneCameras();
    // Once a rendered frame: a finished scripted camera sends the end to the host once; a
    // client gives its own players their view and control back at the same time.
    void UpdateCutsceneEnd();
    // The mission step: the cutscene's delayed calls, then the skip window. True while the
    // window is open (the mission time then stands still).
    bool StepCutscene();
    // The level's end: every cutscene camera goes, with the cutscene's state.
    void ResetCutscenes();
    bool IsCutsceneRunning() const { return mCutsceneRunning; }
    float GetCutsceneSkipTime() const { return mCutsceneSkipTime; }
    // While the overlay is hidden for a named cutscene: its skip time less 1 s; else -1.
    float GetSkipPromptTime() const;
    const VString& GetCutsceneSkipCommand() const { return mCutsceneSkipCommand; }
    const VString& GetCommandAfterCutscene() const { return mCommandAfterCutscene; }
    const VString& GetCutsceneIdentifier() const { return mCutsceneIdentifier; }
    const std::vector<cDelayedCall>& GetCutsceneDelayedCalls() const { return mCutsceneDelayedCalls; }
    int GetCutsceneCameraCount() const { return static_cast<int>(mCutsceneCameras.size()); }
    // Cutscene cameras a level's script may hold; AddCutsceneCamera refuses more (null).
    static constexpr int MAX_CUTSCENE_CAMERAS = 64;
    bool IsCutsceneEndSent() const { return mCutsceneEndSent; }
    int GetCutsceneEndCount() const { return mCutsceneEnds; }
    class cEventList& GetCutsceneStartEvent();
    class cEventList& GetCutsceneEndEvent();

private:
    // The local half of a cutscene's end: cameras, delayed calls, menu, overlay, players.
    void RestoreAfterCutscene();
    std::vector<std::shared_ptr<class cCutsceneCamera>> mCutsceneCameras;
    VString mCutsceneIdentifier;
    VString mCutsceneSkipCommand;
    VString mCommandAfterCutscene;
    float mCutsceneSkipTime = 0.0f;
    std::vector<cDelayedCall> mCutsceneDelayedCalls;
    bool mCutsceneEndSent = false;
    bool mCutsceneRunning = false;
    int mCutsceneEnds = 0;
    std::shared_ptr<class cEventList> mCutsceneStartEvent;
    std::shared_ptr<class cEventList> mCutsceneEndEvent;
    // ---- Unit controls of the script, each acting on this peer only: collision groups and
    // switches, physics removal, destruction direction, the players' units and skin, lights,
    // forced sound emitters, scripted infantry animations, motion states, terrain meshes,
    // birth and render model. Collision groups are 0 to 31; a motion time must be positive.
public:
    static constexpr int COLLISION_GROUP_COUNT = 32;
    void SetCollisionGroup(const char* names, int group);
    void TurnCollisionOn(const char* names, int on);
    void SetUnitCanRemovePhysx(const char* names, bool allowed);
    void SetDestroyDirection(const char* names, const VisVector_cl& direction);
    void UnmountUnit(const char* names);
    // The unit keyed `secondKey` (and not `firstKey`) goes to player 2 in local co-op and
    // leaves the scene otherwise; every other one goes to player 1.
    void SetPlayerUnit2(const char* names, const char* firstKey, const char* secondKey);
    void SetPlayerSkin(const char* names);
    int GetModelIndex() const;
    // Light kinds 0 lamp, 1 reflector, 2 brake light.
    void SetLightForEntity(const char* names, int lightKind, bool on);
    void SetAllLightsForEntity(const char* names, bool on);
    void EnableForcePlaySoundEntity(const char* objectKey);
    void DisableForcePlaySoundEntity(const char* objectKey);
    // A duration of 0 lasts until the animation has played out.
    void AddAnimationForInfantry(const char* names, int animState, float duration, float speed);
    void StartAnimationForInfantry(const char* names, bool loop);
    void SetUnitCurrentMotionState(const char* names, float duration, float forward, float side, float vertical,
                                   float fifth, bool flag);
    void SetPlayerCurrentMotionState(float duration, float forward, float side, float vertical, float fifth);
    // The inputs that carry each unit to the target in the time.
    void SetUnitCurrentMotionStateToMove(const char* names, const VisVector_cl& target, float seconds, bool flag);
    void AddUnitTerrainMesh(const char* names, const char* meshName, bool keepGround);
    void RemoveUnitTerrainMesh(const char* names, const char* meshName);
    void ForceBirth(const char* names);
    // Refuses an unsafe file name and a model the game does not know.
    void SetRenderModel(const char* names, const char* modelFile);

    // ---- Presentation effects and level ambience: the level's fog and depth of field, its
    // daytime, climate and particle tint, the camera-following, vision-mode and area effects,
    // the nature sound, one-shot sounds and effects on every peer, the voice-over switches.
    // All but PlayAV change this peer only.
public:
    static constexpr int CUTSCENE_SOUND_SLOTS = 256;
    static constexpr int FOG_CURVE_VECTORS = 6;
    static constexpr int FOG_POINT_FLOATS = 6;
    void CaptureDepthFog();
    void SetFogDefault();
    void SetDepthOfField(bool withFocus, const char* names, float first, float second);
    void SetLevelParticleColor(int c1, int c2, int c3, int alpha);
    void SetCameraEffect(const char* name, bool fixedIntensity, bool fixedDirection, bool meshEmitter);
    void SetCameraEffectParameter(int flickerValue, int flickerPeriod, const VisVector_cl& colour, float alpha);
    void PlayFlirEffect(const char* name, const VisVector_cl& position, const VisVector_cl& orientation, int mask);
    void CreateEffectsInArea(const char* areaName, const char* effectName, int count, float minInterval,
                             float maxInterval, const VisVector_cl& orientation, bool flag);
    void EnableVO(bool on);
    void EnableCrankleVO(bool on);
    void PlayAV(const char* soundKey, const char* effectName, const VisVector_cl& position,
                const VisVector_cl& orientation);
    void PlayAudio(const char* soundKey, const char* names);
    void OnMsgPlayAV(const class cMsgPlayAV& msg);
    static void RegisterEffectMessageHandlers();
    // The driving player's vision mode changed: the vision-mode effects show or hide.
    void ApplyFlirEffectVisibility();
    // Stops the one-shot sounds that started while a cutscene hid the overlay.
    void StopCutsceneSounds();
    // The colour of four script numbers (c1 red, c2 green, c3 blue): each truncated, then
    // its low 8 bits; in memory the bytes run c3, c2, c1, alpha.
    static VColorRef ScriptColour(float c1, float c2, float c3, float alpha);
    class cLevelAmbience& GetAmbience() { return *mAmbience; }
    const class cSoundInstance& GetCutsceneSound(int slot) const;
    bool IsCutsceneSoundPausedWithMenu(int slot) const;
    const std::vector<float>& GetFogCurve(int index) const;

    VColorRef mAmbientColor = VColorRef(255, 255, 255);

private:
    // The level start, every step and the level's end.
    void StartAmbience();
    void StepAmbience();
    void ResetAmbience();

    struct cCutsceneSounds;
    static class cLevelAmbience* NewAmbience();
    static void DeleteAmbience(class cLevelAmbience* ambience);
    static cCutsceneSounds* NewCutsceneSounds();
    static void DeleteCutsceneSounds(cCutsceneSounds* sounds);
    std::unique_ptr<class cLevelAmbience, void (*)(class cLevelAmbience*)> mAmbience{NewAmbience(), &DeleteAmbience};
    std::unique_ptr<cCutsceneSounds, void (*)(cCutsceneSounds*)> mCutsceneSounds{NewCutsceneSounds(),
                                                                               &DeleteCutsceneSounds};
    std::vector<float> mFogCurves[FOG_CURVE_VECTORS];

    // ---- Script proxies: engine objects of the game's script classes reach scripts as their class.
    cScriptProxyHook mScriptProxyHook;
    // ---- The player-tank movement areas the script names: a player's vehicle is held to
    // them (an area is listed once; a removed one drops out).
public:
    class cSplinePathArea* GetPlayerTankMovementArea(int index) const;   // null outside the list
    int GetPlayerTankMovementAreaCount() const { return static_cast<int>(mPlayerTankMovementAreas.size()); }
    void ListPlayerTankMovementArea(class cSplinePathArea* area);
    void UnlistPlayerTankMovementArea(const class cSplinePathArea* area);
    void ClearPlayerTankMovementAreas() { mPlayerTankMovementAreas.clear(); }

private:
    std::vector<cEntityHandle> mPlayerTankMovementAreas;
};
