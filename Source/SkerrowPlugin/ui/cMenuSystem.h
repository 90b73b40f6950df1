#pragma once

#include "Vision/VString.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisTypedEngineObject_cl.h"
#include "audio/cSoundTemplate.h"
#include "mission/cDelayedCall.h"

#include <memory>
#include <string>
#include <vector>

class VInputMap;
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
    static constexpr int MAX_STATEMENT_CHARS = 511;
    static constexpr int CAPTURE_SLOTS = 30;
    // A scene's or a hover's navigation ends after this many steps.
    static constexpr int MAX_NAVIGATION_STEPS = 64;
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
    bool IsMainInstance() const { return sMainMenu == this; }
    // Pushes the menu system as the script's `self`; set by the script binding.
    static inline void (*sOwnerPusher)(lua_State* state, void* owner) = nullptr;

    // ---- The menu script
    void LoadMenuScript();
    void RestartMenuScript();
    void ClearScenes();
    bool HasScript() const { return mScript != nullptr; }
    // Runs one statement on the menu script; skipped without one. Every game statement,
    // navigation, delete, first-render and keyframe text goes through here.
    eStatementResult ExecuteScript(const char* statement);
    // Runs a keyframe's easing statement with `progress` as the animation time; the time it
    // leaves behind.
    float RunKeyframeScript(const char* statement, float progress);
    // Whether the last statement run failed (its owner drops a stored one).
    bool LastStatementFailed() const { return mLastStatementFailed; }
    // At most MAX_DELAYED_CALLS wait; more are refused with a warning.
    void DelayedCall(float delaySeconds, const char* command);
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
    int GetSceneCount() const { return static_cast<int>(mScenes.size()); }
    cMenuScene* GetSceneAt(int index) const;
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

    static inline cMenuSystem* sMainMenu = nullptr;
    static inline int sBuilding = 0;
    bool mLastStatementFailed = false;

    std::unique_ptr<VInputMap> mInputMap;
    int mInputLayout = -1;
    float mActionHoldTime[ACTION_COUNT];
    float mActionRepeatDelay[ACTION_COUNT];
    void* mScript = nullptr;           // the script manager's instance; null without Menu.lua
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

    // ---- Kept from the menus' stand-in until the menu flow and services are built: the
    // main menu scene, the command-line level, the lobby tests and the end screens.
public:
    bool IsPauseMenuOpen() const { return mPauseMenuOpen; }
    // Nothing while a level, play or the statistics screen is current; otherwise the menu
    // state loads the scene. True when it loaded or adopted one.
    bool LoadMenuScene(const char* sceneName);
    void LoadCameraPathTimes() { ++mCameraPathTimeLoads; }
    void ClearModels() { ++mModelClears; }
    void PurgeImages()
    {
        ++mImagePurges;
        PurgeMenuTextures();
    }
    // The menu's full-screen mask; the local players' HUDs get the opposite visibility.
    void SetMenuOverlayVisible(bool visible) { mOverlayVisible = visible; }
    bool IsMenuOverlayVisible() const { return mOverlayVisible; }
    int GetCameraPathTimeLoads() const { return mCameraPathTimeLoads; }
    int GetModelClears() const { return mModelClears; }
    int GetImagePurges() const { return mImagePurges; }
    // The won level's score and time (the statistics screen shows them).
    void SetScore(int score, int time) { mScore = score; mScoreTime = time; }
    int GetScore() const { return mScore; }
    int GetScoreTime() const { return mScoreTime; }
    // The lost level's menu: back to the main menu.
    void StartLoseMenu();
    int GetLoseMenuCount() const { return mLoseMenus; }
    // Closes the pause menu and quits the application.
    void Quit();
    // Makes that level of the level table the one to play, with this peer as the host.
    // False for an index the table does not hold.
    [[nodiscard]] bool StartLevel(int levelIndex);
    // Leaves the menus for the loading of the chosen level.
    void StartGame();
    // The menu script's entries into network play through the platform's lobbies.
    void CreateSession(int role, int levelIndex, int difficulty, int rankedMode);
    void SearchSessions(bool quickMatch);
    void DestroyMultiplayer();
    void UpdateReadyStatus(bool ready);
    void HostStartGame();
    void StartWinMenu();
    void StartFinalCredits();
    // The end screen's shot counts: player 0 the driving, 1 the gunning one, negative both.
    static int Stats_GetNumMachineGunBulletsShooted(int player);
    static int Stats_GetNumRocketsShooted(int player);

private:
    // What the menu script does when hosting or joining through the lobbies: the host
    // starts the level once its joiner is admitted and ready; a joiner searches until a
    // lobby is listed, joins it and gets ready once admitted. A failed join searches
    // again; after a session that ended it keeps searching but joins no other.
    void RunSessionTest(int startLevel);
    // The developer network test's part of the menu: host and wait for a joiner, then
    // start the level on both; or join, and let the host start it.
    void RunNetworkTest(int startLevel);
    // The statements the lobby flow waits for.
    void NoticeLobbyStatement(const char* statement);

    int mScore = 0;
    int mScoreTime = 0;
    int mLoseMenus = 0;
    bool mPauseMenuOpen = false;
    bool mOverlayVisible = false;
    bool mCommandLineLevelStarted = false;
    bool mNetworkTestStarted = false;
    bool mSessionsFound = false;      // "SessionsFound()" ran
    bool mJoinFailed = false;         // "JoinToSessionFailed()" ran
    bool mSessionCreated = false;
    bool mReadySent = false;
    bool mPlayedSession = false;      // a joiner was admitted once this run
    int mSessionFrames = 0;
    int mNextSearchFrame = 0;
    int mCameraPathTimeLoads = 0;
    int mModelClears = 0;
    int mImagePurges = 0;
};

// Records the desktop resolution for the menus' resolution choices.
void MenuSystem_ReadDesktopResolution();
// The resolution recorded last; 0 x 0 before the first read.
void MenuSystem_GetDesktopResolution(int& width, int& height);
