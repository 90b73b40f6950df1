#include "ui/cMenuSystem.h"

#include "MyGameManager.h"
#include "states/cGameState.h"
#include "states/cMenuState.h"
#include "core/ClampedInt.h"
#include "core/iGameAppFrame.h"
#include "mission/LevelBoards.h"
#include "mission/cLevelTable.h"
#include "net/cLobbyInfo.h"
#include "net/cNetwork.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "net/cNetworkSessionSettings.h"
#include "net/cPlatformManager.h"
#include "net/cSession.h"
#include "player/cPadVibration.h"
#include "player/cPlayer.h"
#include "System/cClipboard.h"
#include "ai/ground/InfantryAnimationTables.h"
#include "audio/cMusicManager.h"
#include "audio/cSoundInstance.h"
#include "audio/cSoundManager.h"
#include "mission/cMission.h"
#include "player/cGameCamera.h"
#include "ui/TextBlock.h"
#include "ui/cGuiOverlay.h"
#include "ui/cMainMenu.h"
#include "ui/cMenuScene.h"
#include "ui/cPlayerHud.h"

#include "Vision/VInputMap.h"
#include "Vision/VVideo.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisParticleGroupManager_cl.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <cstdio>
#include <cstring>

namespace
{
int gDesktopWidth = 0;
int gDesktopHeight = 0;
}

bool cMenuSystem::RunCommandLineFlow()
{
    if (!IsMainInstance() || cGameState::GetCurrentGameState() != cGameState::MENU_MAIN)
    {
        mSessionLobbyOpen = false;
        return true;
    }
    // The menu state remembers its scene, so asking every frame loads it once.
    (void)LoadMenuScene(MAIN_MENU_SCENE);
    // Unloading the level's scene on the program's way out frees this menu system with it.
    if (MainMenu() != this)
        return false;
    const int startLevel = MyGameManager::GlobalManager().GetStartLevel();
    if (mCommandLineLevelStarted || MyGameManager::GlobalManager().IsAppQuitting())
        return true;
    // A joiner plays the level its host names, so it joins with or without a level word.
    if (!cMenuState::IsCommandLineRun())
        return true;
    cNetworkManager* network = cNetworkManager::Instance();
    if (network && network->GetTestOptions().IsSessionActive())
    {
        RunSessionTest(startLevel);
        return true;
    }
    if (network && network->GetTestOptions().IsActive())
    {
        RunNetworkTest(startLevel);
        return true;
    }
    // A command-line level is played once; its end brings the game back here and out.
    mCommandLineLevelStarted = true;
    if (StartLevel(startLevel))
        StartGame();
    return true;
}

void cMenuSystem::RequestMenuScene(const char* sceneName)
{
    sRequestedMenuScene = sceneName ? sceneName : "";
    sMenuSceneRequested = true;
}

bool cMenuSystem::RunRequestedMenuScene()
{
    if (!IsMainInstance() || !sMenuSceneRequested)
        return true;
    const VString scene = sRequestedMenuScene;
    sMenuSceneRequested = false;
    (void)LoadMenuScene(scene.AsChar());
    return MainMenu() == this;
}

void cMenuSystem::RunNetworkTest(int startLevel)
{
    cNetworkManager& network = *cNetworkManager::Instance();
    const cNetTestOptions& options = network.GetTestOptions();
    if (!mNetworkTestStarted)
    {
        mNetworkTestStarted = true;
        // The quick-start menu's HOST and PEER entries, with the command line's address.
        if (options.mHost)
            cMainMenu::StartNetworkHost();
        else
        {
            cMainMenu::StartNetworkPeer(options.mJoinAddress.AsChar(), options.mHostPort);
            // The host names the level; a joiner never starts one alone.
            mCommandLineLevelStarted = true;
        }
        return;
    }
    if (!options.mHost || !network.HasJoinerInfo() || !GetLevelInfo(startLevel))
        return;
    mCommandLineLevelStarted = true;
    network.SetLevelIndex(startLevel);
    if (cPlatformManager* platform = network.GetPlatformManager())
        platform->GetLobbyInfo().mMapIndex = startLevel;
    network.HostStartGame();
}

void cMenuSystem::RunSessionTest(int startLevel)
{
    // Menu.lua's lobby screen plays the session: the host's once, the joiner's each time the
    // game is back in the menus (after a session it only watches the list).
    constexpr int STEP_FRAMES = 30;
    const bool host = cNetworkManager::Instance()->GetTestOptions().mHostSession;
    if (mSessionLobbyOpen)
    {
        // The screen's steps keep the game's frame count, not the menus' delayed calls.
        if (++mSessionFrames % STEP_FRAMES == 0)
            (void)ExecuteScript("LobbyStep()");
        return;
    }
    if (host && mSessionCreated)
        return;
    mSessionLobbyOpen = true;
    mSessionFrames = 0;
    mSessionCreated = true;
    if (host && !GetLevelInfo(startLevel))
    {
        VisError_cl::Get().Warning("Level %d is not in the level table; no session is hosted", startLevel);
        return;
    }
    if (host)
        VisError_cl::Get().SystemMessage("Hosting a session of level %d", startLevel);
    char statement[48];
    std::snprintf(statement, sizeof(statement), "%s(%d)", host ? "HostSessionLobby" : "JoinSessionLobby", startLevel);
    ActivateMenu(statement);
}

void MenuSystem_ReadDesktopResolution()
{
    VVideoMode mode;
    if (!VVideo::GetAdapterMode(0, mode))
        return;
    gDesktopWidth = mode.mWidth;
    gDesktopHeight = mode.mHeight;
}

void MenuSystem_GetDesktopResolution(int& width, int& height)
{
    width = gDesktopWidth;
    height = gDesktopHeight;
}

namespace
{
int SumOfCounter(int player, int cGameStatistics::*counter)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    const cPlayer* driving = game.GetPlayer(0);
    const cPlayer* gunning = game.GetPlayer(1);
    const auto count = [counter](const cPlayer* who) { return who ? who->GetStatistics().*counter : 0; };
    if (player == 0)
        return count(driving);
    if (player == 1)
        return count(gunning);
    if (player < 0)
        return count(driving) + (gunning != driving ? count(gunning) : 0);
    return 0;
}
}

int cMenuSystem::Stats_GetNumMachineGunBulletsShooted(int player)
{
    return SumOfCounter(player, &cGameStatistics::mMachineGunBulletsShot);
}

int cMenuSystem::Stats_GetNumRocketsShooted(int player) { return SumOfCounter(player, &cGameStatistics::mRocketsShot); }

// ---- Starting menus

void cMenuSystem::ActivateMenu(const char* statement)
{
    SetMenuActive(true);
    if (cSoundManager* sound = GetSoundManager())
    {
        sound->SetLowPassCutoff(cSoundManager::OPEN_CUTOFF);
        sound->SetGameLowPassCutoff(cSoundManager::OPEN_CUTOFF);
    }
    ClearInputs();
    (void)ExecuteScript(statement);
}

void cMenuSystem::LeaveToMenus(const char* statement)
{
    cGameState::SetCurrentLevel(nullptr);
    if (cMenuState* menu = cMenuState::Instance())
        menu->SetMenuMode(cMenuState::MODE_MAIN);
    cGameState::RequestGameState(cGameState::MENU_MAIN);
    ActivateMenu(statement);
}

void cMenuSystem::StartMainMenu() { LeaveToMenus("StartMainMenu()"); }
void cMenuSystem::StartMissionsMenu() { LeaveToMenus("StartMissionsMenu()"); }
void cMenuSystem::StartNextLevel() { LeaveToMenus("StartNextLevel()"); }
void cMenuSystem::RestartLevel() { LeaveToMenus("RestartLevel()"); }

void cMenuSystem::StartCampaignMenu()
{
    cGameState::RequestGameState(cGameState::MENU_MAIN);
    if (cMenuState* menu = cMenuState::Instance())
        menu->SetMenuMode(cMenuState::MODE_MAIN);
    ActivateMenu("StartCampaignMenu()");
    PlaceMenuHelicopters();
}

void cMenuSystem::StartWinMenu()
{
    ActivateMenu("StartWinMenu()");
    cSoundInstance ignored;
    (void)PlaySettingsSound("Sound", "MissionCompleted", ignored);
}

void cMenuSystem::StartFinalCredits() { ActivateMenu("StartFinalCredits()"); }

void cMenuSystem::StartPauseMenu()
{
    ActivateMenu("StartPauseMenu()");
    PauseForMenu();
    if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0))
        player->ApplyVisionMode(cPlayer::VISION_PAUSE);
    PlaySound(SOUND_PAUSE);
}

void cMenuSystem::StartLoseMenu()
{
    ++mLoseMenus;
    ActivateMenu("StartLoseMenu()");
    PauseForMenu();
    // Without a script no screen would ever leave the lost level, and a level named on the
    // command line runs unattended: back to the menus.
    if (!mScriptInstance || MyGameManager::GlobalManager().GetStartLevel() != -1)
        cGameState::RequestGameState(cGameState::MENU_MAIN);
}

// ---- Pause and resume

void cMenuSystem::PauseForMenu()
{
    if (mGamePaused)
        return;
    // Only the script's screens can end a pause.
    if (!mScriptInstance)
    {
        if (!mNoScriptPauseWarned && cGameState::IsPlayState())
        {
            VisError_cl::Get().Warning("No menu script: the pause and lose menus do not pause the game");
            mNoScriptPauseWarned = true;
        }
        return;
    }
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        overlay->GetRadioInstance().Pause();
    if (!Vision::IsInEditor())
        if (cPadVibration* vibration = GetPadVibration())
            vibration->StopAll();
    mGamePaused = true;
    SetGamePaused(true, false);
}

void cMenuSystem::ResumeFromMenu(bool keepActionTimers)
{
    if (mGamePaused)
    {
        if (cGuiOverlay* overlay = cGuiOverlay::Instance())
            overlay->GetRadioInstance().Resume();
        if (!Vision::IsInEditor())
            if (cPadVibration* vibration = GetPadVibration())
                vibration->StopAll();
        mGamePaused = false;
        SetGamePaused(false, false);
    }
    CloseMenu(keepActionTimers);
}

void cMenuSystem::CloseMenu(bool keepActionTimers)
{
    mMenuActive = false;
    // A current scene refuses to hide, so it is forgotten first.
    mCurrentScene = nullptr;
    mAsyncDialogScene = nullptr;
    for (size_t i = 0; i < mScenes.size(); ++i)
        mScenes[i]->SetVisible(false);
    if (!keepActionTimers)
        ClearInputs();
}

void cMenuSystem::SetGamePaused(bool pause, bool freeCamera)
{
    iGameAppFrame* frame = iGameAppFrame::Get();
    bool detachedFlag = false;
    bool& paused = frame ? frame->GamePaused() : detachedFlag;
    if (frame && paused == pause)
        return;
    paused = pause;
    Vision::SetConsoleOpen(false);
    MyGameManager& game = MyGameManager::GlobalManager();
    cMission* mission = game.GetMission();
    cSoundManager* sound = GetSoundManager();
    if (pause)
    {
        if (freeCamera && mission)
            mission->ActivateFreeCamera(true, false);
        VisParticleGroupManager_cl::GlobalManager().SetTimeScale(0.0f);
        mPausedMusicFade = sound->GetMusicFade();
        mPausedGameVolume = sound->GetGameVolume();
        sound->SetMusicFade(sPauseMusicVolume);
        sound->SetGameCategoryVolume(0.0f);
        return;
    }
    if (mission)
        mission->ActivateFreeCamera(false, false);
    VisParticleGroupManager_cl::GlobalManager().SetTimeScale(game.GetGameSpeedMultiplier());
    sound->SetMusicFade(mPausedMusicFade);
    sound->SetGameCategoryVolume(mPausedGameVolume);
    for (int i = 0; i < MyGameManager::PLAYER_COUNT; ++i)
        if (cPlayer* player = game.GetPlayer(i))
            player->SetInputBlocked(true);
}

void cMenuSystem::PauseResume()
{
    ResumeFromMenu(false);
    if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0))
        player->ClearVisionMode(cPlayer::VISION_PAUSE);
}

void cMenuSystem::Quit()
{
    ResumeFromMenu(false);
    if (iGameAppFrame* frame = iGameAppFrame::Get())
        frame->QuitRequested() = true;
    if (VisionApp_cl* app = Vision::GetVisionApp())
        app->SetWantsToQuit(true);
}

void cMenuSystem::PauseQuit()
{
    ResumeFromMenu(false);
    ShowBlackScreen(true);
    cGameState::RequestGameState(cGameState::MENU_MAIN);
}

void cMenuSystem::OptionsQuit()
{
    ResumeFromMenu(false);
    ShowBlackScreen(true);
    cGameState::RequestGameState(cGameState::NONE);
    if (iGameAppFrame* frame = iGameAppFrame::Get())
        frame->QuitRequested() = true;
    if (VisionApp_cl* app = Vision::GetVisionApp())
        app->SetWantsToQuit(true);
}

void cMenuSystem::PauseRestartLevel()
{
    PauseRestartCheckpoint();
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->mCheckpointIndex = -1;
}

void cMenuSystem::PauseRestartCheckpoint()
{
    ResumeFromMenu(true);
    ShowBlackScreen(true);
    cGameState::RequestGameState(cGameState::LEVEL_LOADING);
}

void cMenuSystem::StartGame() { cGameState::RequestGameState(cGameState::LEVEL_LOADING); }

bool cMenuSystem::StartLevel(int levelIndex)
{
    const cLevelInfo* level = GetLevelInfo(levelIndex);
    if (!level)
    {
        VisError_cl::Get().Warning("Level %d is not in the level table; it is not started", levelIndex);
        return false;
    }
    // A level of our own: whatever session came before, this peer is the host, alone.
    cNetworkManager* network = cNetworkManager::Instance();
    if (network && network->GetPlayerManager())
    {
        network->GetPlayerManager()->RemoveAllPlayers();
        network->GetPlayerManager()->SetHostPlayer(true);
    }
    ClearInfantryAnimCache();
    cGameState::SetCurrentLevel(level);
    StartCampaignMenu();
    if (network)
    {
        network->SetLevelIndex(levelIndex);
        SetPlatformLevelBoards(network->GetPlatformManager(), level);
    }
    ClearInputs();
    return true;
}

void cMenuSystem::SetCheckpoint(int checkpoint)
{
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->mCheckpointIndex = ClampedAdd(checkpoint, -2);
}

bool cMenuSystem::IsQuitting() const
{
    const iGameAppFrame* frame = iGameAppFrame::Get();
    return frame && const_cast<iGameAppFrame*>(frame)->QuitRequested();
}

// ---- The black screen

void cMenuSystem::CreateScreenMask()
{
    mScreenMask = std::make_unique<VisScreenMask_cl>(FADE_TEXTURE);
    mScreenMask->SetPos(0.0f, 0.0f);
    mScreenMask->SetOrder(100);
    float width = 0.0f;
    float height = 0.0f;
    GetVideoSize(width, height);
    mScreenMask->SetTargetSize(width, height);
    mScreenMask->SetColor(VColorRef(0, 0, 0, 255));
    mScreenMask->SetVisible(false);
}

void cMenuSystem::ShowBlackScreen(bool show)
{
    if (mScreenMask)
        mScreenMask->SetVisible(show);
    // The HUDs show while the black screen does not; a quitting program leaves them.
    if (!MyGameManager::GlobalManager().IsAppQuitting())
        cPlayerHud::SetLocalHudsShown(!show);
}

bool cMenuSystem::IsBlackScreenShown() const { return mScreenMask && mScreenMask->IsVisible(); }

// ---- Menu music

bool cMenuSystem::IsRunningMenuMusic() const
{
    const iGameAppFrame* frame = iGameAppFrame::Get();
    const bool paused = frame && const_cast<iGameAppFrame*>(frame)->GamePaused();
    return IsMainInstance() && !paused && cGameState::GetCurrentGameState() != cGameState::LEVEL_LOADING;
}

void cMenuSystem::PlayMenuMusic()
{
    if (!IsRunningMenuMusic())
        return;
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->GetMusicManager()->PlayMenuMusic();
}

void cMenuSystem::PlayCreditsMusic()
{
    if (!IsRunningMenuMusic())
        return;
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->GetMusicManager()->PlayCreditsMusic();
}

void cMenuSystem::CheckMenuMusic()
{
    if (!IsRunningMenuMusic())
        return;
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    cMusicManager* music = mission ? mission->GetMusicManager() : nullptr;
    if (mMenuActive != mMenuMusicActive)
    {
        mMenuMusicActive = mMenuActive;
        if (mMenuActive && music)
            music->LoadLevelMusic();
    }
    if (mMenuMusicActive && music)
        music->Update();
}

// ---- Keys in play: the pause menu, and the camera's place for level makers

void cMenuSystem::RunPlayKeys()
{
    if (!IsMainInstance() || !cGameState::IsPlayState() || mConsoleOpen || !mInputMap)
        return;
    if (mInputMap->GetTrigger(PAUSE_TRIGGER) != 0.0f)
    {
        StartPauseMenu();
        return;
    }
    const iGameAppFrame* frame = iGameAppFrame::Get();
    if (mInputMap->GetTrigger(CAMERA_PLACE_TRIGGER) == 0.0f || !frame || !const_cast<iGameAppFrame*>(frame)->GamePaused())
        return;
    VisVector_cl position = Vision::GetMainCameraPosition();
    VisVector_cl target = position + Vision::GetMainCameraRotation().GetColumn(0);
    if (const cMission* mission = MyGameManager::GlobalManager().GetMission(); mission && mission->mActiveCamera)
    {
        position = mission->mActiveCamera->GetPosition();
        target = position + mission->mActiveCamera->GetDirection();
    }
    char text[256];
    std::snprintf(text, sizeof(text), "Pos:\r\n%f\r\n%f\r\n%f\r\n\r\nTarget:\r\n%f\r\n%f\r\n%f\r\n\r\n", position.x,
                  position.y, position.z, target.x, target.y, target.z);
    cClipboard::SetText(text);
}
