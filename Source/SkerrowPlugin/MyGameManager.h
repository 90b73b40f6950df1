#pragma once

#include "player/cPlayer.h"

#include "Vision/VCallback.h"
#include "Vision/VColorRef.h"
#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

#include <cstdint>
#include <memory>
#include <vector>

class IVFileStreamManager;
class cGameCamera;
class cMission;
class cNetworkManager;
struct cNetTestOptions;
class cSettingsDatabase;
class IVisPhysicsModule_cl;

// Something an entity asked to be told about once a frame in the editor.
class iEventSubscription
{
public:
    virtual ~iEventSubscription() = default;
    virtual void Fire() = 0;
};

// The game's central object: one static instance that hooks the engine's
// callbacks, owns the game-wide objects and runs the game's work once per fixed
// step and once per rendered frame.
class MyGameManager : public IVisCallbackHandler_cl
{
public:
    static constexpr int PLAYER_COUNT = 2;
    static constexpr int WEAPON_SLOTS = 6;
    static constexpr int INPUT_HISTORY = 3;
    static constexpr int COMMAND_LINE_CHARS = 127;

    static MyGameManager& GlobalManager();

    void OneTimeInit();
    void OneTimeDeInit();
    void OnQuit();
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
    int GetCallbackSortingKey(VCallback* callback) override { return 0; }

    // Per step and per frame, driven by the program's tick.
    void PreThink();
    void PostThink();
    void RenderFrameTick(float interpolation);
    void RenderScene();
    void UpdateNetworkConnection();
    void UpdatePlatformInPause();
    bool ShouldRunGameUpdate() const;
    bool GetSystemMenuActive() const;
    float GetFixTimeStep() const { return mFixTimeStep; }
    float GetGameSpeedMultiplier() const { return mGameSpeedMultiplier; }
    float GetNetworkClockSpeedChange() const;
    void SetCommandLine(const char* commandLine);
    // False, with one line naming the word and the levels there are, when a word of the command
    // line (or playLevel, the --play level ending it) is no level whose scene is in gameFolder and
    // nothing else in a form the game reads, or when the game would not read the line whole; the
    // line is then not handed on.
    [[nodiscard]] static bool CheckCommandLine(const char* commandLine, const char* playLevel, const char* gameFolder,
                                               VString& outRefusal);
    // The developer network test the program's command line asked for.
    void SetNetTestOptions(const cNetTestOptions& options);

    // Services for the rest of the game.
    void SetGameSpeedMultiplier(float multiplier);
    void SetGameMode(int mode) { mGameMode = mode; }
    // 0 single, 1 local co-op, 2 local versus, 3 network; a change re-lays the players'
    // controls and, in play, gives them their units for the mode.
    void SetCoopMode(int mode);
    cMission* GetMission() const { return mMission.get(); }
    cPlayer* GetPlayer(int index);
    cNetworkManager* GetNetworkManager() const { return mNetworkManager.get(); }
    cSettingsDatabase* GetSettings() const { return mSettings.get(); }
    cSettingsDatabase* GetTreeSettings() const { return mTreeSettings.get(); }
    std::vector<std::unique_ptr<iEventSubscription>>& GetEventSubscriptions() { return mEventSubscriptions; }
    IVisPhysicsModule_cl* GetPhysicsModule();
    bool IsAppQuitting() const;
    // After every load of the main settings: watermark, control configuration, rumble.
    void OnMainSettingsLoaded();
    void ReadWaterMark();
    void ResetMissionChecks();
    void ApplyControlLayouts();
    void ClearPlayers();
    void ResetPlayersForLevel();
    // At the play state's start: the players' input maps for their devices and layouts.
    void InitPlayersInput();
    // The player helicopter of the current level and game mode, from its settings group.
    VString GetPlayerHeliSettingsGroup() const;
    VString GetPlayerHeliModel(int token) const;
    VString GetPlayerHeliSettingsKey(int token) const;
    VString GetPlayerHeliSpotlightKey(int token) const;
    int GetPlayerHeliID() const;
    int CountPlayerHeliModels() const;
    void SetPlayerHeliModelIndex(int index);
    int GetPlayerHeliObjectIndex(const char* objectName) const;
    // Weapon choices of group "PlayerWeapons.<name>", one list a weapon slot.
    int CountWeaponChoices(const char* name, int slot) const;
    VString GetPlayerWeaponChoice(const char* name, int slot) const;
    int GetWeaponSlotSelection(int slot) const;
    void SetWeaponSlotSelection(int slot, int index);
    // The game's cameras in the order they came; not owned. Null is ignored; removing takes
    // the first equal entry and keeps the order.
    void AddCamera(cGameCamera* camera);
    void RemoveCamera(cGameCamera* camera);
    const std::vector<cGameCamera*>& GetCameras() const { return mCameras; }
    // The camera while it is still listed, else null: a remembered camera may have gone
    // with its level.
    cGameCamera* FindListedCamera(cGameCamera* camera) const;
    VisVector_cl GetViewPosition() const;   // the engine's main camera
    // The graphics detail name of the signed-in user's profile.
    const char* GetDetailLevelName() const;
    // Ground from the level's terrain. Off the terrain, on a non-finite position or without
    // terrain the answer is the fallback: well below the water (or -9999 without a mission).
    float GetTerrainHeight(const VisVector_cl& position) const;
    float GetTerrainHeightBelow(const VisVector_cl& position) const;
    float GetGroundHeight(const VisVector_cl& position) const;      // terrain or water, the higher
    float GetGroundHeightBelow(const VisVector_cl& position) const;
    // z := the height; x and y stay. A non-finite answer leaves the position alone.
    void SnapToTerrain(VisVector_cl& position) const;
    void SnapToGround(VisVector_cl& position) const;
    // Hands the mission's water to the scene the renderer draws, as every frame begins.
    void ShowWater() const;
    // Editor drawing through the frame's debug lines; each does nothing outside the editor.
    // With follow ground, points sit on the higher of terrain and water plus the offset.
    void DrawGroundCircle(const VisVector_cl& centre, float radius, bool followGround, VColorRef color,
                          float heightOffset) const;
    void DrawGroundLine(const VisVector_cl& from, const VisVector_cl& to, int segments, bool followGround,
                        VColorRef color, float heightOffset) const;

    bool IsLevelActive() const { return mLevelActive; }
    bool AreSceneObjectsCreated() const { return mSceneObjectsCreated; }
    int GetStartLevel() const { return mStartLevel; }
    void ClearStartLevel() { mStartLevel = -1; }
    // The command-line level plays until its result (the word "play"), without failing itself.
    bool IsPlayToResult() const { return mPlayToResult; }
    bool IsCook() const { return mCook; }
    const char* GetPlatformName() const { return mPlatformName.AsChar(); }
    uint32_t GetStepCount() const { return mStepCount; }
    float GetGameTime() const { return mGameTime; }
    float GetRenderTime() const { return mRenderTime; }
    float GetPrevRenderTime() const { return mPrevRenderTime; }
    float GetInterpolationFactor() const { return mInterpolation; }
    int GetPlayerMode() const { return mPlayerMode; }
    int GetGameMode() const { return mGameMode; }
    // GAMETYPE_ 0 mission, 1 survive, 2 race, 3 rocket: picks the level script's suffix.
    int GetGameType() const { return mGameType; }
    void SetGameType(int gameType) { mGameType = gameType >= 0 && gameType <= 3 ? gameType : 0; }
    float GetPhysicsTurnOffRangeSquared() const { return mPhysicsTurnOffRangeSq; }
    const char* GetWaterMark() const { return mWaterMark.AsChar(); }

    float mStepInputX = 0.0f;
    float mStepInputY = 0.0f;
    float mStepInputZ = 0.0f;
    float mInputHistoryX[INPUT_HISTORY] = {};
    float mInputHistoryY[INPUT_HISTORY] = {};
    float mFrameTime = 0.0f;  // measured frame time, written by the program's tick
    bool mCheckLevelBorder = true;
    bool mCheckMaxHeight = true;
    bool mCheckWaterHeight = true;
    bool mCheckTerrainAvoidance = true;
    int mWeaponSlotSelection[WEAPON_SLOTS] = {};

private:
    MyGameManager();
    ~MyGameManager() override;

    void OnEngineInit();
    void OnEngineDeInit();
    void OnEditorModeChanged(int oldMode, int newMode);
    void OnBeforeSceneLoaded(const char* sceneFileName);
    void OnAfterSceneLoaded();
    void OnSceneUnloaded();
    void OnFrameBegin();
    void OnFrameEnd();
    void ReadBalanceMultipliers();      // and the blast wave speed of the "Global" group
    void ReadPlayerHitLimit();
    void RunNetProbe();

    float mFixTimeStep = 0.05f;
    float mGameSpeedMultiplier = 1.0f;
    bool mSceneObjectsCreated = false;
    bool mLevelActive = false;
    IVisPhysicsModule_cl* mPhysicsModule = nullptr;
    VString mWaterMark;
    cPlayer mPlayers[PLAYER_COUNT];
    int mPlayerCount = PLAYER_COUNT;
    std::unique_ptr<cNetworkManager> mNetworkManager;
    std::unique_ptr<cSettingsDatabase> mSettings;
    std::unique_ptr<cSettingsDatabase> mTreeSettings;
    int mPlayerMode = 0;
    int mGameMode = 0;
    int mGameType = 0;
    bool mPlayToResult = false;
    int mPlayerHeliModel = 0;
    uint32_t mStepCount = 0;
    std::unique_ptr<cMission> mMission;
    float mRenderTime = 0.0f;
    float mPrevRenderTime = 0.0f;
    float mGameTime = 0.0f;
    float mInterpolation = 0.0f;
    float mPhysicsTurnOffRangeSq = 0.0f;
    std::vector<std::unique_ptr<iEventSubscription>> mEventSubscriptions;
    std::vector<cGameCamera*> mCameras;
    int mStartLevel = -1;
    bool mCook = false;
    VString mPlatformName;

public:
    // The render hook: laser trails and muzzle flashes at the sprite stage, the player's
    // trails again at the second stage; nothing at other stages.
    static constexpr unsigned int RENDER_HOOK_SPRITES = 0x8000u;
    static constexpr unsigned int RENDER_HOOK_PLAYER_SPRITES = 0x10000u;
    void OnRenderHook(unsigned int stage);

    // ---- The local players at level start: roles, weapon sets, pads and which
    // "PlayerEntity" each takes by game mode (network play counts as mode 3), then each
    // player's level initialisation in the mode's order (the driver first).
public:
    void InitPlayersForLevel();
    void ArrangePlayersForLevel();
    // The units the local players control in player mode `kind` (0 to 3): the first its own
    // with every seat; in co-op both their own with their seats; in versus the second the
    // level's "PlayerEntity2"; in single play the second none. Network play changes nothing.
    void AssignPlayerUnits(int kind);
    // The order the last arrangement initialises the players in.
    int GetPlayerInitOrder(int position) const { return mPlayerInitOrder[position == 1 ? 1 : 0]; }
    // The effective game mode: 3 in a network session, else the chosen one.
    int GetArrangementMode() const;
    // Co-op: player 1 drives (else player 2 does); input 0 keyboard + pad, 1 pad + keyboard,
    // 2 two pads.
    void SetCoopDriverChoice(bool player1Drives) { mCoopPlayer1Drives = player1Drives; }
    // Any other arrangement is refused with a warning; co-op then keeps the single-player layout.
    void SetCoopInputArrangement(int arrangement);
    int GetCoopInputArrangement() const { return mCoopInputArrangement; }

private:
    bool mCoopPlayer1Drives = true;
    int mCoopInputArrangement = 0;
    int mPlayerInitOrder[PLAYER_COUNT] = {0, 1};
    // ---- Long loads that do not come back to the main loop (a level script precaching its
    // effects) redraw the loading screen now and then: at most every 0.33 s.
public:
    // Always true (the load goes on).
    bool RefreshLoadingScreen(bool fullDraw);
    // The next request redraws whatever the clock says.
    void ResetLoadingRefresh() { mLoadingRefreshed = false; }

private:
    int64_t mLastLoadingRefresh = 0;
    bool mLoadingRefreshed = false;

    // ---- Skins: the variant (0 to 2) the players' helicopters wear.
public:
    static constexpr int SKIN_COUNT = 3;
    int GetSelectedSkin() const { return mSelectedSkin; }
    void SetSelectedSkin(int skin) { mSelectedSkin = skin >= 0 && skin < SKIN_COUNT ? skin : 0; }
    int GetPlayerHeliModelIndex() const { return mPlayerHeliModel; }
    // The entity's model wears the variant's textures; nothing for a variant outside 0 to 2
    // or an entity without a model. A plain engine entity wears its model file's.
    static void ApplyModelSkin(class VisBaseEntity_cl* entity, int skin);

private:
    int mSelectedSkin = 0;
};

// The engine's current file stream manager: the game's own while it is installed.
IVFileStreamManager* GetFileManager();
