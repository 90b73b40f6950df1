#pragma once

#include "Vision/VString.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisTypedEngineObject_cl.h"
#include "Vision/VisVector_cl.h"
#include "audio/cSoundTemplate.h"
#include "mission/cDelayedCall.h"

#include <memory>
#include <string>
#include <vector>

class VInputMap;
class VisBaseEntity_cl;
class VisPath_cl;
class VisScreenMask_cl;
class cLobbyInfo;
class cMenuControl;
class cMenuScene;
struct cLevelInfo;
struct lua_State;

// The game-code half of the menus. The menu script "data\gui\menu\Menu.lua" builds and
// drives the screens; this object loads it, runs the game's statements in it, keeps its
// delayed calls and its fade, reads the menu input and updates and paints its scenes.
// The game manager makes the main instance after the first scene load and deletes it when
// the application quits. Everything runs on the main thread.
class cMenuSystem : public VisTypedEngineObject_cl
{
    V_DECLARE_DYNCREATE(cMenuSystem)

public:
    static constexpr const char* MAIN_MENU_SCENE = "data\\level\\mainmenu\\mainmenu.vscene";
    static constexpr const char* SCRIPT_FILE = "data\\gui\\menu\\Menu.lua";
    static constexpr const char* CURSOR_TEXTURE = "data\\menu\\asset\\pc_cursor.dds";
    static constexpr const char* FADE_TEXTURE = "Textures\\plainwhite.dds";
    static constexpr int ACTION_COUNT = 12;
    static constexpr int INPUT_TRIGGERS = 23;
    static constexpr int INPUT_ALTERNATIVES = 16;
    static constexpr int MAX_DELAYED_CALLS = 64;
    // Menu systems scripts may make besides the main one; past it a new one is refused.
    static constexpr int MAX_SCRIPT_MENU_SYSTEMS = 8;
    static constexpr int MAX_STATEMENT_CHARS = 511;
    static constexpr int CAPTURE_SLOTS = 30;
    // A scene's or a hover's navigation ends after this many steps.
    static constexpr int MAX_NAVIGATION_STEPS = 64;
    // In play: the pause menu's key, and P (the camera's place to the clipboard while paused).
    static constexpr int PAUSE_TRIGGER = 17;
    static constexpr int CAMERA_PLACE_TRIGGER = 14;
    enum eSound : int
    {
        SOUND_LEFT_RIGHT = 0,
        SOUND_UP_DOWN,
        SOUND_NEXT,
        SOUND_PREV,
        SOUND_PAUSE,
        SOUND_COUNT
    };
    enum eStatementResult : int
    {
        STATEMENT_RAN,
        STATEMENT_FAILED,
        STATEMENT_SKIPPED
    };

    // The main instance when `mainInstance`; a script's own menu system (or one made by class
    // name) loads no script.
    explicit cMenuSystem(bool mainInstance = true);
    ~cMenuSystem() override;
    cMenuSystem(const cMenuSystem&) = delete;
    cMenuSystem& operator=(const cMenuSystem&) = delete;

    static cMenuSystem* MainMenu() { return sMainMenu; }
    static cMenuSystem* Instance() { return sMainMenu; }
    // True while a constructor runs (the main instance's runs the script's Init).
    static bool IsBuilding() { return sBuilding > 0; }
    static int GetScriptMenuSystemCount() { return sScriptMenuSystems; }
    bool IsMainInstance() const { return sMainMenu == this; }
    // Pushes the menu system as the script's `self`; set by the script binding.
    static inline void (*sOwnerPusher)(lua_State* state, void* owner) = nullptr;

    // ---- The menu script
    void LoadMenuScript();
    void RestartMenuScript();
    void ClearScenes();
    bool HasScript() const { return mScriptInstance != nullptr; }
    // Runs one statement on the menu script; skipped without one. Every game statement,
    // navigation, delete, first-render and keyframe text goes through here. A kept statement
    // names the script method that stored it (`storedBy`), so its failure report does too.
    eStatementResult ExecuteScript(const char* statement, const char* storedBy = nullptr);
    // Runs a keyframe's easing statement with `progress` as the animation time; the time it
    // leaves behind.
    float RunKeyframeScript(const char* statement, float progress, const char* storedBy = nullptr);
    // The Lua name of the menu script method running now; null outside one. Statements the
    // menus keep remember it.
    static const char* GetScriptMethod() { return sScriptMethod; }
    static void SetScriptMethod(const char* method) { sScriptMethod = method; }
    // Whether the last statement run failed (its owner drops a stored one).
    bool LastStatementFailed() const { return mLastStatementFailed; }
    // At most MAX_DELAYED_CALLS wait; more are refused with a warning (false).
    bool DelayedCall(float delaySeconds, const char* command);
    const std::vector<cDelayedCall>& GetDelayedCalls() const { return mDelayedCalls; }
    static void Subtitle(int textId, float duration);
    int GetScriptRestartCount() const { return mScriptRestarts; }
    // The statements offered since the last restart, oldest first (at most 256).
    const std::vector<std::string>& GetExecutedStatements() const { return mStatements; }

    // ---- Per frame
    // The frame tick's update: input, delayed calls, scenes, fade, then the menu flow.
    void UpdateInput();
    // The paint: scenes, cursor, fade.
    void Render();
    void SetMenuActive(bool active);
    // Darkens the screen to black over the time (0: at once); the next activation ends it.
    void FadeOut(float durationSeconds);
    bool IsFadeActive() const { return mFadeActive; }
    // 0 clear to 1 black.
    float GetFadeRatio() const;
    bool IsMenuActive() const { return mMenuActive; }
    float GetFrameTime() const { return mFrameTime; }
    void SetFrameTime(float seconds) { mFrameTime = seconds; }
    long long GetFrameNumber() const { return mFrameNumber; }
    const char* GetCurrentSceneName() const;
    void PurgeMenuTextures();
    void RefreshMenuTexts();

    // ---- Scenes (the script's methods)
    cMenuScene* NewScene(const char* name);
    void SetScene(cMenuScene* scene);
    cMenuScene* GetScene() const { return mCurrentScene; }
    cMenuScene* GetAsyncDialogScene() const { return mAsyncDialogScene; }
    void SetTime(float time) { mTime = time; }
    float GetTime() const { return mTime; }
    float Pow(float exponent) const;
    float Sin() const;
    // The virtual screen: the real one over min(width / 1280, height / 720); 0 x 0 without a
    // video mode.
    float GetScreenWidth() const;
    // Pixels a virtual unit, with the video's pixel size (0 x 0 and scale 1 without one).
    static float GetVirtualScale(float& width, float& height);
    float GetScreenHeight() const;
    float ConvertPositionX(float x, int from, int to) const;
    float ConvertPositionY(float y, int from, int to) const;
    // Destroys a control of this menu's scenes (after the running pass); one that no scene
    // holds is left alone.
    void RemoveControl(cMenuControl* control);

    // ---- Menu input
    void BuildInputMap(int layout);
    int GetInputLayout() const { return mInputLayout; }
    void ClearInputs();
    bool GetMouseLeft() const { return mMouseClicked; }
    float GetMouseX() const { return mMouseX; }
    float GetMouseY() const { return mMouseY; }
    bool IsCursorEnabled() const { return mCursorEnabled; }
    void SetCursorEnabled(bool enabled) { mCursorEnabled = enabled; }
    void SetMouseClicked(bool clicked) { mMouseClicked = clicked; }
    bool HasPointerMoved() const { return mMouseX != mLastMouseX || mMouseY != mLastMouseY; }
    void RecordPointer() { mLastMouseX = mMouseX; mLastMouseY = mMouseY; }
    bool IsControllerDisconnected() const { return mControllerDisconnected; }
    bool IsControllerChanged() const { return mControllerChanged; }
    // Starts the capture of two keys into key-binding slots `control` and `control` + 1;
    // only slots 0-29.
    void SetCurrentControlPress(int control);
    int GetCaptureState() const { return mCaptureState; }
    void SetSigninActive(bool active);
    // The gate a navigation statement passes: repeat timing and the menu sound.
    void OnNavigate(int nav, const VString& statement);
    float GetActionHoldTime(int action) const;
    bool IsActionReady(int action) const;
    void StartActionRepeat(int action);
    void PlaySound(int sound);
    // Follows the last device used (the keyboard mode, and the device-changed flag for one frame).
    void FollowLastInputDevice();
    bool HasInputDeviceChanged() const { return mInputDeviceChanged; }

    // A pass over the scenes: destruction asked for inside waits until the outermost ends.
    class cPass
    {
    public:
        explicit cPass(cMenuSystem& menus);
        ~cPass();
        cPass(const cPass&) = delete;
        cPass& operator=(const cPass&) = delete;

    private:
        cMenuSystem& mMenus;
    };
    bool IsInPass() const { return mPassDepth > 0; }

private:
    friend class cPass;
    bool ReadScriptFile(std::vector<char>& text) const;
    void CreateScriptInstance();
    void DestroyScriptInstance();
    void ProcessDelayedCalls();
    void AdvanceFade();
    void UpdateScenes();
    void AdvanceActionTimers();
    void ReadTriggers(bool consoleOpen);
    void UpdateKeyCapture();
    void UpdateMouse();
    void ReadMousePosition();
    void CheckController();
    void RunPauseKeys(bool consoleOpen);
    void SweepDoomed();
    void DrawQuad(const char* texture, float x, float y, float w, float h, uint32_t argb) const;
    void RecordStatement(const char* statement);
    // The stand-in menu flow: false when it freed this menu system.
    [[nodiscard]] bool RunCommandLineFlow();
    // The menu scene a script asked for: false when loading it freed this menu system.
    [[nodiscard]] bool RunRequestedMenuScene();
    static inline VString sRequestedMenuScene;
    static inline bool sMenuSceneRequested = false;

    static inline cMenuSystem* sMainMenu = nullptr;
    static inline int sBuilding = 0;
    static inline const char* sScriptMethod = nullptr;
    static inline int sScriptMenuSystems = 0;
    bool mMadeForScript = false;
    bool mLastStatementFailed = false;

    std::unique_ptr<VInputMap> mInputMap;
    int mInputLayout = -1;
    float mActionHoldTime[ACTION_COUNT];
    float mActionRepeatDelay[ACTION_COUNT];
    void* mScriptInstance = nullptr;           // the script manager's instance; null without Menu.lua
    bool mMenuActive = false;
    const cLevelInfo* mCurrentLevel = nullptr;
    std::vector<cMenuScene*> mScenes;
    std::vector<cMenuScene*> mRetiredScenes;   // cleared while a pass ran
    cMenuScene* mCurrentScene = nullptr;
    cMenuScene* mAsyncDialogScene = nullptr;
    float mTime = 0.0f;
    std::vector<cDelayedCall> mDelayedCalls;
    float mFrameTime = 0.0f;
    long long mFrameNumber = 0;
    bool mCursorEnabled = true;
    bool mMouseClicked = false;
    bool mMouseWasDown = false;
    float mMouseX = 0.0f;
    float mMouseY = 0.0f;
    float mLastMouseX = 0.0f;
    float mLastMouseY = 0.0f;
    // The pointer is drawn from the first time the mouse moves or a button of it is pressed.
    bool mPointerShown = false;
    float mPointerHomeX = 0.0f;   // the mouse's position in pixels when the menus were made
    float mPointerHomeY = 0.0f;
    bool mFadeActive = false;
    float mFadeDuration = 0.0f;
    float mFadeElapsed = 0.0f;
    VisMatrix4x4_cl mFadeColorMatrix;
    cSoundTemplate mSounds[SOUND_COUNT];
    bool mControllerDisconnected = false;
    bool mControllerChanged = false;
    short mCaptureControl = 0;
    int mCaptureState = 0;
    bool mSigninActive = false;
    bool mConsoleOpen = false;
    bool mInputDeviceChanged = false;
    int mPassDepth = 0;
    int mScriptRestarts = 0;
    std::vector<std::string> mStatements;

    // ---- Menu flow: game states, pause, the menu camera over the menu level, the menu
    // helicopters, the black screen and the menu music.
public:
    enum eMenuCameraPath : int
    {
        MCP_MAIN = 0,
        MCP_MAIN_TO_MISSION,
        MCP_MISSION,
        MCP_MISSION_TO_HELI,
        MCP_HELI_CHANGE_1,
        MCP_HELI_CHANGE_2,
        MCP_HELI_CHANGE_3,
        MCP_HELI_CHANGE_4,
        MCP_HELI_CHANGE_5,
        MCP_COUNT
    };
    static constexpr int MENU_ENTITY_COUNT = 5;
    static constexpr float DEFAULT_PAUSE_MUSIC_VOLUME = 0.5f;
    // One path of the menu camera; t runs along both engine paths, the weight blends it in.
    struct cCameraPath
    {
        VisPath_cl* mPositionPath = nullptr;   // the scene's, not owned
        VisPath_cl* mTargetPath = nullptr;
        float mT = 0.0f;
        float mTSpeed = 1.0f;
        float mTDirection = 0.0f;
        float mWeight = 0.0f;
        float mWeightSpeed = 1.0f;
        float mWeightDirection = 1.0f;
        VisVector_cl mLastPosition{0.0f, 0.0f, 0.0f};   // kept for a path that is missing
        VisVector_cl mLastTarget{0.0f, 0.0f, 0.0f};
    };

    void StartMainMenu();
    void StartMissionsMenu();
    void StartNextLevel();
    void RestartLevel();
    void StartCampaignMenu();
    void StartWinMenu();
    void StartFinalCredits();
    void StartPauseMenu();
    void StartLoseMenu();
    void PauseResume();
    void Quit();
    void PauseQuit();
    void OptionsQuit();
    void PauseRestartLevel();
    void PauseRestartCheckpoint();
    void StartGame();
    // A row outside the level table is refused with a warning (false), the level kept.
    bool StartLevel(int levelIndex);
    // Only while the game state is 4 or lower; true when the menu state loaded a new scene.
    bool LoadMenuScene(const char* sceneName);
    // A script's load waits for the main menu system's next frame: loading unloads the world,
    // and on the program's way out frees the menu system, under the statement that asked.
    static void RequestMenuScene(const char* sceneName);
    void SetCheckpoint(int checkpoint);
    void SetCameraPath(int path, bool forward);
    bool IsCameraPath(int path) const;
    void PlayMenuMusic();
    void PlayCreditsMusic();
    bool IsQuitting() const;
    void SetGamePaused(bool pause, bool freeCamera);
    bool IsGamePaused() const { return mGamePaused; }
    bool IsPauseMenuOpen() const { return mGamePaused; }
    void ShowBlackScreen(bool show);
    bool IsBlackScreenShown() const;
    void ReadCameraPathSettings();
    void ResetMenuEntities();
    void PlaceMenuHelicopters();
    void LoadMenuEntity(int slot, const char* modelFile);
    // The loaded scene's engine paths into the records, then one camera step.
    void FindCameraPaths();
    // One step of the menu camera by `mFrameTime`.
    void UpdateCameraPath();
    VisBaseEntity_cl* GetMenuEntity(int slot) const;
    const char* GetMenuEntityName(int slot) const;
    static float GetPauseMusicVolume() { return sPauseMusicVolume; }
    // How often the lose menu was started (the end screens and tests follow it).
    int GetLoseMenuCount() const { return mLoseMenus; }

    // ---- Menu services: armament, options, display modes, profile, sessions, scores.
    static constexpr int MAX_RESOLUTIONS = 64;
    static constexpr int DEFAULT_RESOLUTION_WIDTH = 1024;
    static constexpr int DEFAULT_RESOLUTION_HEIGHT = 768;
    struct cResolution
    {
        int mWidth = DEFAULT_RESOLUTION_WIDTH;
        int mHeight = DEFAULT_RESOLUTION_HEIGHT;
    };
    int GetNumArmamentHeli() const;
    int GetArmamentHeliID(int model) const;
    int GetArmamentHeliName(int model) const;
    int GetArmamentHeliDesc(int model) const;
    float GetArmamentHeliDescValue(int model, int k) const;
    float GetArmamentHeliStatSpeed(int model) const;
    float GetArmamentHeliStatShield(int model) const;
    float GetArmamentHeliStatHandling(int model) const;
    const char* GetArmamentHeliStatWeapon(int model, int k) const;
    int GetNumArmamentWeapon(int slot) const;
    int GetArmamentWeaponName(int slot, int choice) const;
    int GetArmamentWeaponDesc(int slot, int choice) const;
    float GetArmamentWeaponDescValue(int slot, int choice, int k) const;
    const char* GetArmamentWeaponIcon(int slot, int choice) const;
    void SetArmamentHeli(int model);
    void SetArmamentSkins(int skin);
    void SetArmamentWeapon(int slot, int choice);
    int GetHeliID() const;

    void SetMusicVolume(float volume);
    void SetSoundVolume(float volume);
    float GetSoundVolume() const { return mSoundVolume; }
    void EnumResolutions();
    int GetNumResolution() const { return mResolutionCount; }
    const char* GetResolution(int index) const;
    static const char* GetGraphicsResolution(int width, int height);
    // The size the game is drawn at now, in the same form and buffer: the chosen mode applies
    // only at the next start, and a window given its size keeps that one.
    static const char* GetDisplayResolution();
    void SetGraphicsResolution(const char* text);
    int GetResolutionWidth() const { return mResolution.mWidth; }
    int GetResolutionHeight() const { return mResolution.mHeight; }
    void EnableAntialias(bool on);
    // The application's vertical sync: the program gives it to its window.
    void EnableVsync(bool on);
    void EnableSubtitle(bool on);
    void SetLanguage(int language);
    void SetInputLayout(int layout);
    void SetInputLayout2(int layout);
    void EnableVibration(bool on);
    void SetMouseSpeed(float speed);
    void SetDifficulty(int difficulty);
    int GetDifficulty() const;
    void SetCoop(bool coop);
    bool IsCoop() const;
    bool IsCooperative() const { return IsCoop(); }
    bool IsGame() const;
    static const char* GetControlName(int slot);

    // The profile's fields by the script's names; an index outside the field reads 0 and
    // writes nothing; counters add and saturate.
    static int Profile_Get(const char* name, int index = 0);
    static void Profile_Set(const char* name, int value, int index = 0);
    static int Profile_GetVersion();
    static void Profile_SetVersion(int value);
    static int Profile_GetContinue();
    static void Profile_SetContinue(int value);
    static int Profile_GetControl();
    static void Profile_SetControl(int value);
    static int Profile_GetKeyboardLayout();
    static void Profile_SetKeyboardLayout(int value);
    static int Profile_GetControllerLayout();
    static void Profile_SetControllerLayout(int value);
    static int Profile_GetControllerLayout2();
    static void Profile_SetControllerLayout2(int value);
    static int Profile_GetMouseSpeed();
    static void Profile_SetMouseSpeed(int value);
    static int Profile_GetVibration();
    static void Profile_SetVibration(int value);
    static int Profile_GetLanguage();
    static void Profile_SetLanguage(int value);
    static int Profile_GetSubtitle();
    static void Profile_SetSubtitle(int value);
    static int Profile_GetMusic();
    static void Profile_SetMusic(int value);
    static int Profile_GetSound();
    static void Profile_SetSound(int value);
    static int Profile_GetAntialias();
    static void Profile_SetAntialias(int value);
    static int Profile_GetVsync();
    static void Profile_SetVsync(int value);
    static int Profile_GetGraphicsDetail();
    static void Profile_SetGraphicsDetail(int value);
    static int Profile_GetLostArkFound();
    static void Profile_SetLostArkFound(int value);
    static int Profile_GetInvertY();
    static void Profile_SetInvertY(int value);
    static int Profile_GetHeliKillCount();
    static void Profile_SetHeliKillCount(int value);
    static int Profile_GetUnitKillCount();
    static void Profile_SetUnitKillCount(int value);
    static int Profile_GetBuildingKillCount();
    static void Profile_SetBuildingKillCount(int value);
    static int Profile_GetSmashCount();
    static void Profile_SetSmashCount(int value);
    static int Profile_GetHeli(int heli);
    static void Profile_SetHeli(int value, int heli);
    static int Profile_GetUsedHeli(int heli);
    static void Profile_SetUsedHeli(int value, int heli);
    static int Profile_GetSkin(int skin);
    static void Profile_SetSkin(int value, int skin);
    static int Profile_GetHiddenCrate(int crate);
    static void Profile_SetHiddenCrate(int value, int crate);
    static int Profile_GetOndoKill(int character);
    static void Profile_SetOndoKill(int value, int character);
    static int Profile_GetRefineControl(int slot);
    static void Profile_SetRefineControl(int value, int slot);
    static int Profile_GetLevel(int level, int row);
    static void Profile_SetLevel(int value, int level, int row);
    static int Profile_GetResolutionWidth();
    static int Profile_GetResolutionHeight();
    static bool Profile_Load();
    static bool Profile_Save();
    static void Profile_UnlockAllLevelAndHeli();
    static void Profile_ResetAllLevelAndHeli();
    static void Profile_SetResolution(int width, int height);

    // The menu script's entries into network play and the platform.
    void CreateSession(int role, int levelIndex, int difficulty, int rankedMode);
    void SearchSessions(bool quickMatch);
    int GetNumSessions() const;
    const char* GetFoundSessionInfo(int session, const char* key) const;
    void JoinToSession(int session);
    bool CheckSinglePlayerFeature() const;
    bool CheckOnlineStatus(bool unused) const;
    bool IsUserOnline() const;
    cLobbyInfo* GetLobbyInfo() const;
    void UpdateReadyStatus(bool ready);
    void HostStartGame();
    void DestroyMultiplayer();
    void ShowGamerCard(int player);
    void ShowAchievements();
    void UnlockAchievement(int achievement);
    void ShowStatsOverlay();
    bool WriteScoreToLeaderboard(long long board, long long score, long long time, long long extra);
    void QueryLeaderboard(float a, float b, float c, float d);
    void QueryBestScore(int board);
    const char* GetLeaderboardQueryResult(int row, int column) const;
    int GetTotalNumberOfRows() const;

    // Notices from the platform, network and sign-in layers: each runs its statement.
    void WriteScoreToLeaderboardFinished();
    void QueryLeaderboardFinished();
    void NotifyUpdateBestScore();
    void NotifySessionsFound();
    void NotifyJoinedToSession();
    void NotifyJoinToSessionFailed();
    void NotifySocketConnectionFailed();
    void NotifyCreateQuickMatchSession();
    void NotifyJoinQuickMatchSession();
    void UpdateLobbyInfo();
    void NotifySubSigninSuccessful();

    // The won level's score and time (game code: the mission update on a win).
    void SetScore(int score, int seconds);
    int GetMissionScore() const { return mMissionScore; }
    int GetMissionTimeInSeconds() const { return mMissionTime; }
    const char* GetMissionTime() const;
    int GetTimeScore() const;
    int GetOverallScore() const { return mMissionScore + GetTimeScore(); }
    // The end screen's shot counts: player 0 the driving, 1 the gunning one, negative both.
    static int Stats_GetNumMachineGunBulletsShooted(int player);
    static int Stats_GetNumRocketsShooted(int player);

private:
    // Shared by every start operation: the menu on, fade cleared, filters open, inputs
    // cleared, then the statement.
    void ActivateMenu(const char* statement);
    void LeaveToMenus(const char* statement);
    void PauseForMenu();
    // False when the game was not paused by the menus.
    void ResumeFromMenu(bool keepActionTimers);
    void CloseMenu(bool keepActionTimers);
    void CheckMenuMusic();
    void RunPlayKeys();
    bool IsRunningMenuMusic() const;
    void CreateScreenMask();
    // Hosting or joining through the lobbies from the command line: hands the session to
    // Menu.lua's lobby screen ("HostSessionLobby(level)", "JoinSessionLobby(level)").
    void RunSessionTest(int startLevel);
    // The developer network test's part of the menu: host and wait for a joiner, then
    // start the level on both; or join, and let the host start it.
    void RunNetworkTest(int startLevel);

    static inline float sPauseMusicVolume = DEFAULT_PAUSE_MUSIC_VOLUME;

    cCameraPath mCameraPaths[MCP_COUNT];
    VisBaseEntity_cl* mMenuEntities[MENU_ENTITY_COUNT] = {};
    VString mMenuEntityNames[MENU_ENTITY_COUNT];
    std::unique_ptr<VisScreenMask_cl> mScreenMask;
    bool mGamePaused = false;
    bool mMenuMusicActive = false;
    bool mNoScriptPauseWarned = false;
    float mPausedMusicFade = 1.0f;
    float mPausedGameVolume = 1.0f;
    float mSoundVolume = 1.0f;
    cResolution mResolution;
    cResolution mResolutions[MAX_RESOLUTIONS];
    int mResolutionCount = 0;
    int mMissionScore = 0;
    int mMissionTime = 0;
    int mLoseMenus = 0;
    bool mCommandLineLevelStarted = false;
    bool mNetworkTestStarted = false;
    bool mSessionCreated = false;     // the command line's session was handed to the lobby screen
    bool mSessionLobbyOpen = false;   // ... in this visit of the menus
    int mSessionFrames = 0;
};

// Records the desktop resolution for the menus' resolution choices.
void MenuSystem_ReadDesktopResolution();
// The resolution recorded last; 0 x 0 before the first read.
void MenuSystem_GetDesktopResolution(int& width, int& height);
