#include "ui/cMenuSystem.h"

#include "MyGameManager.h"
#include "cGameState.h"
#include "cMenuState.h"
#include "core/iGameAppFrame.h"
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
#include "ui/cMainMenu.h"

#include "Vision/VVideo.h"
#include "Vision/VisError_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <cstring>

namespace
{
int gDesktopWidth = 0;
int gDesktopHeight = 0;
}

void cMenuSystem::NoticeLobbyStatement(const char* statement)
{
    if (std::strcmp(statement, "SessionsFound()") == 0)
        mSessionsFound = true;
    else if (std::strcmp(statement, "JoinToSessionFailed()") == 0 || std::strcmp(statement, "SocketConnectionFailed()") == 0)
        mJoinFailed = true;
}

bool cMenuSystem::RunCommandLineFlow()
{
    if (!IsMainInstance() || cGameState::GetCurrentGameState() != cGameState::MENU_MAIN)
        return true;
    // The menu state remembers its scene, so asking every frame loads it once.
    (void)LoadMenuScene(MAIN_MENU_SCENE);
    // Unloading the level's scene on the program's way out frees this menu system with it.
    if (MainMenu() != this)
        return false;
    const int startLevel = MyGameManager::GlobalManager().GetStartLevel();
    if (startLevel < 0 || mCommandLineLevelStarted || MyGameManager::GlobalManager().IsAppQuitting())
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

bool cMenuSystem::LoadMenuScene(const char* sceneName)
{
    if (cGameState::GetCurrentGameState() > cGameState::MENU_MAIN)
        return false;
    cMenuState* menu = cMenuState::Instance();
    return menu && menu->LoadMenuScene(sceneName);
}

void cMenuSystem::Quit()
{
    mPauseMenuOpen = false;
    if (iGameAppFrame* frame = iGameAppFrame::Get())
        frame->QuitRequested() = true;
    if (VisionApp_cl* app = Vision::GetVisionApp())
        app->SetWantsToQuit(true);
}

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
    cGameState::SetCurrentLevel(level);
    if (network)
        network->SetLevelIndex(levelIndex);
    return true;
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

void cMenuSystem::StartGame() { cGameState::RequestGameState(cGameState::LEVEL_LOADING); }

void cMenuSystem::CreateSession(int role, int levelIndex, int difficulty, int rankedMode)
{
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network)
        return;
    network->CreateSession(role, levelIndex, difficulty, rankedMode);
    if (cPlatformManager* platform = network->GetPlatformManager())
        platform->FillLobbyInfo(true);
}

void cMenuSystem::SearchSessions(bool quickMatch)
{
    if (cNetworkManager* network = cNetworkManager::Instance())
    {
        network->SearchSessions();
        network->FindQuickMatch(quickMatch);
    }
}

void cMenuSystem::DestroyMultiplayer()
{
    if (cNetworkManager* network = cNetworkManager::Instance())
        network->LeaveSession();
}

void cMenuSystem::UpdateReadyStatus(bool ready)
{
    if (cNetworkManager* network = cNetworkManager::Instance())
        network->SetReady(ready);
}

void cMenuSystem::HostStartGame()
{
    if (cNetworkManager* network = cNetworkManager::Instance())
        network->HostStartGame();
}

void cMenuSystem::RunSessionTest(int startLevel)
{
    constexpr int SEARCH_INTERVAL_FRAMES = 30;
    cNetworkManager& network = *cNetworkManager::Instance();
    cPlatformManager* platform = network.GetPlatformManager();
    cNetwork* session = platform ? platform->GetNetwork() : nullptr;
    if (!session)
        return;
    ++mSessionFrames;
    cLobbyInfo& lobby = platform->GetLobbyInfo();
    if (network.GetTestOptions().mHostSession)
    {
        if (!mSessionCreated)
        {
            mSessionCreated = true;
            VisError_cl::Get().SystemMessage("Hosting a session of level %d", startLevel);
            CreateSession(cNetworkSessionSettings::ROLE_DRIVER, startLevel, cNetworkSessionSettings::DIFF_NORMAL,
                          cNetworkSessionSettings::RM_RANKED);
            return;
        }
        if (!lobby.mIsOtherReady || !network.HasJoinerInfo() || !platform->IsPeerAdmitted(1) ||
            !GetLevelInfo(startLevel))
            return;
        mCommandLineLevelStarted = true;
        network.SetLevelIndex(startLevel);
        lobby.mMapIndex = startLevel;
        HostStartGame();
        return;
    }
    // Joining.
    if (session->GetSession())
    {
        // Back in the menus after it, the first search goes out at once.
        mNextSearchFrame = mSessionFrames;
        // A quick match that found the host's lobby gone opens one of this peer's own: a
        // joiner leaves it and looks for the host's again.
        if (mJoinFailed || session->GetSession()->IsOwnedByLocalUser())
        {
            mJoinFailed = false;
            DestroyMultiplayer();
        }
        else if (!mReadySent && platform->IsAdmittedToSession())
        {
            mReadySent = true;
            mPlayedSession = true;
            UpdateReadyStatus(true);
        }
        return;
    }
    mReadySent = false;
    mJoinFailed = false;
    if (session->GetState() == cNetwork::STATE_JOINING)
        return;
    if (mSessionsFound)
    {
        mSessionsFound = false;
        const int listed = platform->GetNumSessions();
        network.Trace("platform search lobbies=%d", listed);
        // One session a run: once it ended this peer only watches the list. A lobby listed,
        // the quick match joins one of those it finds; asked with none listed, it would open
        // a lobby of its own instead of waiting for the host's.
        if (listed > 0 && !mPlayedSession)
        {
            mNextSearchFrame = mSessionFrames + SEARCH_INTERVAL_FRAMES * 4;
            SearchSessions(true);
            return;
        }
        mNextSearchFrame = mSessionFrames + SEARCH_INTERVAL_FRAMES;
        return;
    }
    // A search that never answered is asked again too.
    if (mSessionFrames < mNextSearchFrame)
        return;
    mNextSearchFrame = mSessionFrames + SEARCH_INTERVAL_FRAMES * 4;
    SearchSessions(false);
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

void cMenuSystem::StartLoseMenu()
{
    ++mLoseMenus;
    if (mLoseMenus == 1 && !Vision::IsInEditor())
        if (cPadVibration* vibration = GetPadVibration())
            vibration->StopAll();
    ExecuteScript("StartLoseMenu()");
    cGameState::RequestGameState(cGameState::MENU_MAIN);
}

void cMenuSystem::StartWinMenu()
{
    SetMenuActive(true);
    ExecuteScript("StartWinMenu()");
}

void cMenuSystem::StartFinalCredits()
{
    SetMenuActive(true);
    ExecuteScript("StartFinalCredits()");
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
