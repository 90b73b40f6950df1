#pragma once

#include "core/tGlobalInstance.h"

#include <string>
#include <vector>

// The menu system as the game flow sees it before the menus and their script exist: one
// object, made after the first scene load and deleted when the application quits. It
// keeps what the game states ask of the menu script, so the flow can be followed.
class cMenuSystem : public tGlobalInstance<cMenuSystem>
{
public:
    static constexpr const char* MAIN_MENU_SCENE = "data\\level\\mainmenu\\mainmenu.vscene";

    static cMenuSystem* MainMenu() { return Instance(); }
    // Once a rendered frame while a scene is loaded. Stands in for the main menu script:
    // entering the main menu it loads the main menu scene, and a level named on the command
    // line is started from there once a run.
    // Once a frame in a level: follows the last device used (the keyboard mode, and the
    // device-changed flag for one frame), then the menu state's own work.
    void UpdateInput();
    void FollowLastInputDevice();
    bool IsPauseMenuOpen() const { return mPauseMenuOpen; }

    // The menu script's statements, in the order they were run since its last restart.
    void RestartMenuScript();
    void ExecuteScript(const char* statement);
    const std::vector<std::string>& GetExecutedStatements() const { return mStatements; }
    int GetScriptRestartCount() const { return mScriptRestarts; }
    // Which controller the menu's actions read: 0 the active user's.
    void MapMenuInput(int mode) { mMenuInputMode = mode; }
    int GetMenuInputMode() const { return mMenuInputMode; }
    void SetMenuActive(bool active) { mMenuActive = active; }
    bool IsMenuActive() const { return mMenuActive; }
    // Set for one frame when the active controller changes between pad and keyboard.
    bool HasInputDeviceChanged() const { return mInputDeviceChanged; }
    void SetInputDeviceChanged(bool changed) { mInputDeviceChanged = changed; }

    // Nothing while a level, play or the statistics screen is current; otherwise the menu
    // state loads the scene. True when it loaded or adopted one.
    bool LoadMenuScene(const char* sceneName);
    void LoadCameraPathTimes() { ++mCameraPathTimeLoads; }
    void ClearModels() { ++mModelClears; }
    void PurgeImages() { ++mImagePurges; }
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

private:
    // What the menu script does when hosting or joining through the lobbies: the host
    // starts the level once its joiner is admitted and ready; a joiner searches until a
    // lobby is listed, joins it and gets ready once admitted. A failed join searches
    // again; after a session that ended it keeps searching but joins no other.
    void RunSessionTest(int startLevel);

    // The developer network test's part of the menu: host and wait for a joiner, then
    // start the level on both; or join, and let the host start it.
    void RunNetworkTest(int startLevel);

    std::vector<std::string> mStatements;
    int mScriptRestarts = 0;
    int mMenuInputMode = -1;
    int mScore = 0;
    int mScoreTime = 0;
    int mLoseMenus = 0;
    bool mMenuActive = false;
    bool mInputDeviceChanged = false;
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

    // ---- The end screens after a won level: the win menu and the final credits.
public:
    void StartWinMenu();
    void StartFinalCredits();
    // The end screen's shot counts: player 0 the driving, 1 the gunning one, negative both.
    static int Stats_GetNumMachineGunBulletsShooted(int player);
    static int Stats_GetNumRocketsShooted(int player);
};

// Records the desktop resolution for the menus' resolution choices.
void MenuSystem_ReadDesktopResolution();
// The resolution recorded last; 0 x 0 before the first read.
void MenuSystem_GetDesktopResolution(int& width, int& height);
