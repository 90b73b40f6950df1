#pragma once

#include "Vision/VString.h"
#include "Vision/VisTypedEngineObject_cl.h"

#include <cstdint>
#include <string>
#include <vector>

struct cLevelRecord;
class cMusicManager;
class VisBaseEntity_cl;
class cSettingsDatabase;
class VisVector_cl;
class cGameCamera;
class cAiUnit;
class VisLightSource_cl;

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
    // A script statement to run after a delay; kept in order until the level resets.
    struct cDelayedCall
    {
        float mDelaySeconds = 0.0f;
        std::string mStatement;
    };
    void DelayedCall(float delaySeconds, const char* statement, bool flag);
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
    // Once the mission has its result and the end delay is over; no result exists yet.
    bool IsMissionEndDelayOver() const { return false; }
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

private:
    static constexpr size_t MAX_DELAYED_CALLS = 64;
    const cLevelRecord* mStartedLevel = nullptr;
    int mLevelStarts = 0;
    int mLoadedCheckpoint = -1;
    std::vector<cDelayedCall> mDelayedCalls;
};

