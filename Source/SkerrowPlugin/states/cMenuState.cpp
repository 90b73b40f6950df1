/*
 * Runs the menus as one game state with three modes, where the mode decides both the state id and
 * which of two owned screens is active. Init builds both screens and activates the one that fits
 * the mode, and SetMenuMode later swaps them in place. LoadMenuScene shares a file-wide flag with
 * the title screen, so a scene loaded there is taken over and not loaded twice. DeInit closes the
 * screens first, then waits for the loader, and only then clears the global object lists.
 */
#include "states/cMenuState.h"

#include "entities/BaseEntityLists.h"

#include "MyGameManager.h"
#include "render/cObjectGridCuller.h"
#include "states/cTitleScreenState.h"
#include "ai/units/cUnitRegistry.h"
#include "core/cZipLoadTask.h"
#include "entities/cComponentManagerBase.h"
#include "entities/cComponentManagerBase2.h"
#include "entities/cIndestructibleStatic.h"
#include "entities/cPhysXEntity.h"
#include "mission/cMission.h"
#include "net/cNetworkManager.h"
#include "render/cFakeLightBatch.h"
#include "ui/cLoadingBar.h"
#include "ui/cMainMenu.h"
#include "ui/cMenuSystem.h"
#include "ui/cStatistics.h"

#include "Vision/VisError_cl.h"
#include "Vision/Vision.h"

#include <cstring>

namespace
{
// A one-shot hand-over: the first LoadMenuScene that finds it set clears it. It is not a member,
// so it can be set while no menu state exists.
bool gMainMenuSceneLoaded = false;

eGameState StateOfMode(int mode)
{
    switch (mode)
    {
    case cMenuState::MODE_QUICK_START: return cGameState::MENU_QUICK_START;
    case cMenuState::MODE_STATISTICS: return cGameState::MENU_STATISTICS;
    default: return cGameState::MENU_MAIN;
    }
}
}

cMenuState::cMenuState() : cGameState(MENU_MAIN)
{
    const eGameState requested = GetRequestedGameState();
    // The base id and the default mode already agree on the main menu, so only the other two
    // requests change them, and both must change together.
    if (requested == MENU_QUICK_START)
        mMode = MODE_QUICK_START;
    else if (requested == MENU_STATISTICS)
        mMode = MODE_STATISTICS;
    else
        return;
    mStateId = requested;
}

cMenuState::~cMenuState() = default;

void cMenuState::SetMainMenuSceneLoaded(bool loaded) { gMainMenuSceneLoaded = loaded; }
bool cMenuState::IsMainMenuSceneLoaded() { return gMainMenuSceneLoaded; }

bool cMenuState::IsCommandLineRun()
{
    const cNetworkManager* network = cNetworkManager::Instance();
    const bool joiner =
        network && (!network->GetTestOptions().mJoinAddress.IsEmpty() || network->GetTestOptions().mJoinSession);
    // A start level of -1 means that none was named.
    return MyGameManager::GlobalManager().GetStartLevel() != -1 || joiner;
}

void cMenuState::ActivateModeContext(bool active)
{
    // The main menu mode has no screen here and falls through. The null tests let SetMenuMode run
    // before Init and after DeInit.
    if (mMode == MODE_QUICK_START && mQuickStartMenu)
        mQuickStartMenu->SetActivate(active);
    else if (mMode == MODE_STATISTICS && mStatistics)
        mStatistics->SetActivate(active);
}

void cMenuState::Init(bool inEditor)
{
    // The quick-start menu sits in the menu level too: it adopts the title's load of it.
    if (mMode == MODE_QUICK_START && !inEditor)
        (void)LoadMenuScene(cTitleScreenState::MAIN_MENU_SCENE);
    mQuickStartMenu = std::make_unique<cMainMenu>();
    mStatistics = std::make_unique<cStatistics>();
    ActivateModeContext(true);
}

void cMenuState::SetMenuMode(int mode)
{
    if (mode == mMode)
        return;
    // The range test relies on the modes being consecutive: -1 and 3 are refused. A mode added at
    // the end needs this bound and StateOfMode extended.
    if (mode < MODE_QUICK_START || mode > MODE_STATISTICS)
    {
        VisError_cl::Get().Warning("Menu mode %d does not exist; the menu stays in mode %d", mode, mMode);
        return;
    }
    // The old screen must be closed before mMode changes, because ActivateModeContext picks the
    // screen by mMode.
    ActivateModeContext(false);
    mMode = mode;
    ActivateModeContext(true);
    mStateId = StateOfMode(mode);
}

bool cMenuState::LoadMenuScene(const char* sceneName)
{
    // The adoption comes before the name is compared and returns early, so it also skips the
    // command-line quit below.
    if (gMainMenuSceneLoaded)
    {
        gMainMenuSceneLoaded = false;
        mMenuScene = cTitleScreenState::MAIN_MENU_SCENE;
        return true;
    }
    // strcmp must not be given a null pointer.
    const char* name = sceneName ? sceneName : "";
    if (std::strcmp(name, mMenuScene.AsChar()) == 0)
        return false;
    mMenuScene = name;
    (void)LoadScene(name, true, true);
    cLoadingBar::DeInit();
    // A command-line level ends the run when its menu comes back; a player of the lobbies
    // stays in them (the run ends with its frames) unless it plays to the result.
    const cNetworkManager* network = cNetworkManager::Instance();
    const bool inLobbies = network && network->GetTestOptions().IsSessionActive();
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    const bool sessionPlayed = inLobbies && network->GetTestOptions().mPlayToResult && mission &&
                               mission->GetLevelStartCount() > 0;
    // With a start level named and no session, the run quits here. In a session played to its
    // result it stays while the level start count is 0 and quits once it is 1.
    if (IsCommandLineRun() && (!inLobbies || sessionPlayed))
        if (cMenuSystem* menus = cMenuSystem::MainMenu())
            menus->Quit();
    return true;
}

void cMenuState::PreThink()
{
    if (cUnitRegistry* registry = cUnitRegistry::Instance())
        registry->Step();
}

void cMenuState::FrameTick()
{
    if (mMode != MODE_QUICK_START || !mQuickStartMenu || !mQuickStartMenu->IsActive())
        return;
    const MyGameManager& game = MyGameManager::GlobalManager();
    // The tick gets the time between the last two rendered frames.
    mQuickStartMenu->OnTickFunction(game.GetRenderTime() - game.GetPrevRenderTime());
}

void cMenuState::DeInit()
{
    // Deactivation needs the screens alive, so it precedes the resets.
    ActivateModeContext(false);
    mQuickStartMenu.reset();
    mStatistics.reset();
    if (cMenuSystem* menus = cMenuSystem::MainMenu())
        menus->SetMenuActive(false);
    if (cNetworkManager* network = cNetworkManager::Instance())
        network->ClearQueues();
    // The clearing below starts only once the loader is idle.
    cZipLoadTask::Instance().WaitUntilIdle();

    // The finished level's game objects go before the next level or the title.
    FakeLights_Clear();
    cIndestructibleStatic::ResetTable();
    if (cUnitRegistry* registry = cUnitRegistry::Instance())
    {
        registry->FreeLookupTables();
        registry->Clear();
    }
    BaseEntityLists_Clear();
    cPhysXEntity::ClearGlobalLists();
    ObjectGrid_Destroy();
    ComponentManagers_ResetAll();
    ComponentManagers2_ResetAll();
}
