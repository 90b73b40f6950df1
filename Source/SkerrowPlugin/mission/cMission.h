#pragma once

#include "Vision/VString.h"
#include "Vision/VisTypedEngineObject_cl.h"
#include "ai/BurningInfantry.h"
#include "entities/cEntityHandle.h"
#include "mission/cDelayedCall.h"
#include "mission/cObjective.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct cLevelRecord;
class cMusicManager;
class VisBaseEntity_cl;
class cSettingsDatabase;
class VisVector_cl;
class cGameCamera;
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
    void PostStep() {}
    // The frame's component work with the render time since the last frame.
    void FrameTick(float frameSeconds);
    void FrameTick2() {}
    // A level change: every component goes, fixed-capacity managers first.
    void Reset();

    // The level start once its scene is loaded; the level stays the started one until the
    // next start or reset.
    void StartLevel(const cLevelRecord* level);
    // The level box's grids: the unit registry's spatial grids, filled with every active,
    // living base entity, and the static object grid. The level start builds them over the
    // scene's terrain; a level without terrain gets them from its script's world border.
    void BuildLevelGrids(const VisVector_cl& minCorner, const VisVector_cl& maxCorner);
    const cLevelRecord* GetStartedLevel() const { return mStartedLevel; }
    int GetLevelStartCount() const { return mLevelStarts; }
    // Restores the checkpoint the level was entered at (-1: the start of the level).
    void LoadCheckpoint(int checkpointIndex) { mLoadedCheckpoint = checkpointIndex; }
    int GetLoadedCheckpoint() const { return mLoadedCheckpoint; }
    void SetUpHeliBases() {}
    // Script code to run after a delay: on the fine list (every step) or the coarse one
    // (every tenth step). `where` names the scheduling place for errors.
    void DelayedCall(float delaySeconds, const char* statement, bool fine, const char* where = nullptr);
    const std::vector<cDelayedCall>& GetDelayedCalls() const { return mDelayedCalls; }

    cMusicManager* GetMusicManager();
    // Script event "Event_StartBuildingAlert" ("*ss": the building's object key and script id).
    void RaiseStartBuildingAlert(const char* objectKey, const char* scriptId);

    // Receives the script events the mission raises; unset, they go nowhere.
    static inline void (*sScriptEventSink)(const char* eventName, const char* first, const char* second) = nullptr;
    // Queues a named unit event for the mission script; only the play state takes events.
    void PostScriptEvent(VisBaseEntity_cl* entity, const char* eventName, const char* parameter);
    float GetWaterHeight() const { return mWaterHeight; }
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
    void SetFreeCameraActive(bool on, bool movie);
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
    void AddKilledEntity(int32_t handleIndex, int32_t handleSerial);
    // Health and damage taken of a player or friendly unit, by the balance table for the
    // difficulty; units of other teams, and any difficulty outside 1..3, are left alone.
    void ApplyDifficultyToUnit(cAiUnit& unit) const;
    int GetKilledEntityCount() const { return static_cast<int>(mKilledEntities.size()); }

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

    float mBalanceMultipliers[BALANCE_ENTRIES] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    float mWaterHeight = NO_WATER_HEIGHT;
    bool mWaterFound = false;
    VString mWaterName = "Ocean";
    float mFarClipScale = 1.0f;
    int mCheckpointIndex = -1;           // the checkpoint a level load starts from; -1 the start
    int mDifficulty = 2;
    float mViewDistance = 7500.0f;       // how far the level is drawn
    float mFarClipDistance = 7500.0f;    // the level's far clip; the object grid hides beyond it
    int mCampaignNumber = 0;             // campaign mission 1 to 13 of the level, 0 for none
    float mBlastDamageSpeed = 300.0f;    // "Global" "BlastDamageSpeed": units per second of a blast wave
    bool mEnableBrokenControl = false;   // blasts push helicopters only in this mode
    bool IsEnabledBrokenControl() const { return mEnableBrokenControl; }
    void SetEnableBrokenControl(bool on) { mEnableBrokenControl = on; }
    float mBalanceEnemyWeaponDamageMul = 1.0f;
    float mBalanceEnemyHPBalanceMul = 1.0f;
    float mBalancePlayerWeaponDamageMul = 1.0f;
    std::vector<int64_t> mKilledEntities;   // handle index and serial packed
    // The camera set; the cameras are not owned.
    cGameCamera* mActiveCamera = nullptr;
    cGameCamera* mFreeCamera = nullptr;
    cGameCamera* mPreviousCamera = nullptr;  // the one the free camera replaced
    bool mForcedFreeCamera = false;          // a pause's end keeps the free camera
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
    static VString GetScriptPath(const cLevelRecord& level, int gameType);
    cMissionScript* GetScript() const { return mScript.get(); }
    bool HasScript() const;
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
    void StartLevelScript(const cLevelRecord* level);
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
    void SendToOthers(class cMsgBase* msg);

    std::unique_ptr<cMissionScript> mScript;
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
    int mEndState = END_RUNNING;
    float mEndDelay = 0.0f;
    float mEndDelayTotal = 1.0f;
    int mLastLevelResult = END_RUNNING;
    size_t mKilledExamined = 0;

    const cLevelRecord* mStartedLevel = nullptr;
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
    const cCountDown& GetCountDown() const { return mCountDown; }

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
    cCountDown mCountDown;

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
    cBurningInfantryManager& GetBurningInfantry() { return mBurningInfantry; }

private:
    cBurningInfantryManager mBurningInfantry;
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
};

