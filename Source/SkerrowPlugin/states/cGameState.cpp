#include "states/cGameState.h"

#include "physics/cEffectSystem.h"

#include "states/cControlTestState.h"
#include "states/cLevelLoadingState.h"
#include "states/cMenuState.h"
#include "states/cMultiTestGameState.h"
#include "states/cRagdollTestState.h"
#include "states/cSplitScreenState.h"
#include "states/cTitleScreenState.h"
#include "mission/LevelBoards.h"
#include "mission/cLevelTable.h"
#include "net/cNetworkManager.h"
#include "ui/cLoadingBar.h"
#include "ui/cMenuSystem.h"

#include "Vision/VCallback.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VPathHelper.h"
#include "Vision/VSceneLoader.h"
#include "Vision/VString.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"
#include "Vision/VPrintableText.h"

namespace
{
// Owning. Raw, so a state left at exit is not torn down among the statics.
cGameState* gCurrent = nullptr;
eGameState gRequested = cGameState::TITLE;  // the first switch of a run shows the title screen
const cLevelInfo* gCurrentLevel = nullptr;
VString gLastSceneError;
cGameState::tStateFactory gFactory = nullptr;

cGameState* CreateGameState(eGameState id)
{
    if (gFactory)
        if (cGameState* state = gFactory(id))
            return state;
    switch (id)
    {
    case cGameState::TITLE: return new cTitleScreenState();
    case cGameState::MENU_QUICK_START:
    case cGameState::MENU_MAIN:
    case cGameState::MENU_STATISTICS: return new cMenuState();
    case cGameState::LEVEL_LOADING: return new cLevelLoadingState();
    case cGameState::CONTROL_TEST: return new cControlTestState();
    case cGameState::NETWORK_TEST: return new cMultiTestGameState();
    case cGameState::PLAY: return new cSplitScreenState();
    case cGameState::RAGDOLL_TEST: return new cRagdollTestState();
    default: return nullptr;  // requests are checked, so no such id gets here
    }
}

void SetNetworkState(int state)
{
    if (cNetworkManager* network = cNetworkManager::Instance())
        network->SetState(state);
}

// Clears the current pointer first: nobody reaches a state through it while it is destroyed.
void DeleteCurrent()
{
    cGameState* dying = gCurrent;
    gCurrent = nullptr;
    delete dying;
}

// The video size, or 0 while the engine's video is not up.
void GetScreenSize(int& width, int& height)
{
    const VisionApp_cl* app = Vision::GetVisionApp();
    const bool up = app && app->IsEngineInitialized();
    width = up ? app->mVideoConfig.mWidth : 0;
    height = up ? app->mVideoConfig.mHeight : 0;
}
}

void cGameState::RequestGameState(eGameState id)
{
    if (id != NONE && (id < TITLE || id > RAGDOLL_TEST))
    {
        VisError_cl::Get().Warning("Game state %d does not exist; the request for it is ignored", id);
        return;
    }
    gRequested = id;
}

eGameState cGameState::GetRequestedGameState() { return gRequested; }
eGameState cGameState::GetCurrentGameState() { return gCurrent ? gCurrent->mStateId : NONE; }

void cGameState::UpdateGameStateChanges()
{
    if (!IsChangePending())
        return;
    if (gCurrent)
    {
        if (!Vision::IsInEditor())
            gCurrent->Stop();
        gCurrent->DeInit();
        DeleteCurrent();
    }

    // What a state reads before play is its load: a file there but unusable ends the run. Only
    // the level's own load names the level; play's own Init still reads for the level.
    VLoadFailure::SetPlaying(false);
    // The teardown may have requested something else: that request counts.
    const eGameState id = gRequested;
    if (id != PLAY)
        VLoadFailure::SetLead(nullptr);
    if (id <= MENU_MAIN)
        SetNetworkState(cNetworkManager::STATE_NO_SESSION);
    if (id == NONE)
        return;

    gCurrent = CreateGameState(id);
    if (!gCurrent)
        return;
    // Current before Init, so a scene the state loads in Init sees its id.
    const bool inEditor = Vision::IsInEditor();
    gCurrent->Init(inEditor);
    if (!inEditor)
        gCurrent->Start();
    VLoadFailure::SetPlaying(IsPlayState());
}

bool cGameState::IsChangePending() { return gCurrent ? gCurrent->mStateId != gRequested : gRequested != NONE; }
bool cGameState::IsLevelLoading() { return GetCurrentGameState() == LEVEL_LOADING; }

bool cGameState::IsPlayState()
{
    const eGameState id = GetCurrentGameState();
    return id == CONTROL_TEST || id == NETWORK_TEST || id == PLAY;
}

bool cGameState::IsInMenu()
{
    const eGameState id = GetCurrentGameState();
    return id == MENU_QUICK_START || id == MENU_MAIN;
}

bool cGameState::IsPlayStateWithMenuFlag()
{
    const cMenuSystem* menus = cMenuSystem::MainMenu();
    return IsPlayState() && menus && menus->IsPauseMenuOpen();
}

void cGameState::CurrentPreThink()
{
    if (gCurrent)
        gCurrent->PreThink();
}

void cGameState::CurrentPostThink()
{
    if (gCurrent)
        gCurrent->PostThink();
}

void cGameState::CurrentUpdate()
{
    if (gCurrent)
        gCurrent->Update();
}

void cGameState::CurrentFrameTick()
{
    if (gCurrent)
        gCurrent->FrameTick();
}

void cGameState::CurrentStart()
{
    if (gCurrent)
        gCurrent->Start();
}

void cGameState::CurrentStop()
{
    if (gCurrent)
        gCurrent->Stop();
}

void cGameState::CurrentRender()
{
    if (gCurrent)
        gCurrent->Render();
}

void cGameState::DestroyCurrent()
{
    if (gCurrent)
    {
        gCurrent->DeInit();
        DeleteCurrent();
    }
    gRequested = NONE;
}

bool cGameState::LoadScene(const char* sceneName, bool showLoadingBar, bool setNetworkState)
{
    cLoadingBar::SetVisible(showLoadingBar);
    if (showLoadingBar)
    {
        int width = 0;
        int height = 0;
        GetScreenSize(width, height);
        cLoadingBar::Init(width - 200, height - 160);
    }
    if (setNetworkState)
        SetNetworkState(GetCurrentGameState() > MENU_MAIN ? cNetworkManager::STATE_SCENE_LOADING
                                                          : cNetworkManager::STATE_NO_SESSION);
    VisError_cl::Get().SystemMessage("loading scene %s", VPrintableText(sceneName).c_str());
    gLastSceneError.Reset();
    if (!sceneName || sceneName[0] == '\0')
    {
        gLastSceneError = "no scene file is named";
        return false;
    }

    VSceneLoader loader;
    DeInitWorld();
    Vision::InitWorld();
    VString fileName = sceneName;
    if (!VPathHelper::HasExtension(sceneName, "vscene"))
        fileName += ".vscene";
    if (GetRequestedGameState() != TITLE)
        cEffectSystem::Get().PreloadLevelEffects();
    if (!loader.LoadScene(fileName.AsChar(), 0, false))
    {
        // The loader keeps its reason to itself; without this a missing scene goes unseen.
        VisError_cl::Get().Warning("Scene '%s' was not loaded: %s", VPrintableText(fileName.AsChar()).c_str(),
                                   loader.GetLastError());
        gLastSceneError = loader.GetLastError();
        // A scene that is there but does not load is never shown as an empty world.
        if (VisFile_cl::Get().Exists(fileName.AsChar()))
            VLoadFailure::FileRefused("%s", loader.GetLastError());
        return false;
    }
    return true;
}

void cGameState::DeInitWorld()
{
    VisCallbacks_cl& callbacks = Vision::Callbacks();
    callbacks.OnWorldDeInit.TriggerCallbacks();
    Vision::DeInitWorld();
    callbacks.OnWorldDeInitDone.TriggerCallbacks();
}

const char* cGameState::GetLastSceneError() { return gLastSceneError.AsChar(); }
const cLevelInfo* cGameState::GetCurrentLevel() { return gCurrentLevel; }
void cGameState::SetCurrentLevel(const cLevelInfo* level) { gCurrentLevel = level; }
void cGameState::SetStateFactory(tStateFactory factory) { gFactory = factory; }

void StartLevelLoading(int levelIndex)
{
    const cLevelInfo* level = GetLevelInfo(levelIndex);
    if (!level)
    {
        VisError_cl::Get().Warning("Level %d is not in the level table (%d levels); it is not loaded", levelIndex,
                                   GetLevelCount());
        return;
    }
    cGameState::SetCurrentLevel(level);
    cGameState::RequestGameState(cGameState::LEVEL_LOADING);
    if (cNetworkManager* network = cNetworkManager::Instance())
    {
        network->SetLevelIndex(levelIndex);
        // A joiner's win keeps its score on the level's own boards too.
        SetPlatformLevelBoards(network->GetPlatformManager(), level);
    }
}
