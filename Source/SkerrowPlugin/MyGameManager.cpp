/*
 * Runs the game's top level between the engine and the game: it hooks the engine callbacks, steps
 * and draws the current game state, and holds the settings, mission, network manager and players.
 * OneTimeInit builds the long-lived objects and registers the hooks; the first loaded scene then
 * loads the settings and makes the fonts and menus, and OnQuit takes the rest down. A fixed step
 * is PreThink followed by PostThink, while RenderFrameTick draws between steps from an
 * interpolation value. The level flag, set after a scene loads and cleared when it unloads, gates
 * most of that work. The rest answers questions from shared state: command-line words, player
 * seats, helicopter and weapon settings, cameras and ground height.
 */
#include "MyGameManager.h"

#include "core/GameConsole.h"
#include "weapons/cChaff.h"

#include "script/ScriptModuleGame.h"
#include "Vision/VPostProcessToneMapping.h"
#include "Vision/VScriptManager.h"
#include "Vision/VScriptVision.h"

#include "ai/heli/cHeliWinch.h"
#include "ai/units/cUnitRegistry.h"
#include "audio/cMusicManager.h"
#include "mission/cRefuel.h"
#include "audio/cSoundManager.h"
#include "states/cGameState.h"
#include "states/cSplitScreenState.h"
#include "states/cTitleScreenState.h"
#include "core/cCustomFileSystem.h"
#include "core/cLevelArchiveList.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsOverrides.h"
#include "render/cFakeLightBatch.h"
#include "core/cProfile.h"
#include "core/cSettingsGroup.h"
#include "core/cWin32FileSystem.h"
#include "core/cZipCache.h"
#include "core/iGameAppFrame.h"
#include "core/cZipLoadTask.h"
#include "entities/cEntityVisibility2.h"
#include "entities/cCopyTransformToVision.h"
#include "cZipLoadHost.h"
#include "entities/cAutoRotate.h"
#include "entities/cComponentManagerBase2.h"
#include "entities/EntityClassRegistry.h"
#include "entities/cBaseEntity.h"
#include "msggen/msGenSetHP.h"
#include "mission/cSupply.h"
#include "mission/cWave.h"
#include "mission/cLevelTable.h"
#include "mission/cMission.h"
#include "net/cNetEntityTable.h"
#include "net/cNetTestOptions.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "net/cPlatformManager.h"
#include "net/cPlatformSteam.h"
#include "physics/cBlastDamage.h"
#include "physics/cCollisionGroupPairs.h"
#include "physics/cEffectSystem.h"
#include "physics/cRagdoll.h"
#include "physics/cRaycastScene.h"
#include "player/cGameStatistics.h"
#include "player/cPadVibration.h"
#include "render/cHeightMap.h"
#include "render/cHeightMapRegistry.h"
#include "render/cMeshManager.h"
#include "ui/cFontCache.h"
#include "ui/cGuiOverlay.h"
#include "ui/cLocTable.h"
#include "ui/cMenuSystem.h"
#include "physics/cDebrisLimiter.h"
#include "weapons/cBulletPoolManager.h"

#include "Vision/VLoadFailure.h"
#include "Vision/VPrintableText.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisCallbackData.h"
#include "Vision/VisScene_cl.h"
#include "Vision/VisError_cl.h"
#include "ai/units/cUnitTrace.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisParticleGroupManager_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"
#include "render/cFakeMuzzleBatch.h"
#include "weapons/cLaserBulletManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace
{
// One host serves both the zip load task and the mesh manager. It is built on first call and lives
// to the end of the process, so the pointers handed out in OneTimeInit stay valid until OnQuit
// clears them.
cZipLoadHost& ZipLoadHost()
{
    static cZipLoadHost host;
    return host;
}

// Collision groups that never meet; each row lists the groups its first group ignores.
struct cCollisionRule
{
    // Unused places in the row are filled with 0 by the initializer, and OnEngineInit skips 0.
    // Group 0 therefore cannot be listed as ignored, and a row holds at most 24 groups.
    int mGroup;
    int mIgnored[24];
};

// Pairs may appear from both sides, as 7 with 8 and 8 with 7; the second entry only switches off
// the same pair again. A group listed in its own row, such as 16, does not collide with its own
// kind.
const cCollisionRule COLLISION_RULES[] = {
    {7, {6, 7, 8, 20}},
    {8, {7, 8, 9, 10, 11, 12, 20, 21, 22}},
    {12, {9, 10, 11, 12, 21, 22, 25}},
    {13, {6, 7, 8, 9, 10, 11, 12, 13, 14, 21, 22}},
    {14, {9, 10, 11, 14, 21, 22}},
    {15, {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25}},
    {16, {6, 7, 8, 11, 12, 14, 16, 17, 22}},
    {17, {12, 14, 17}},
    {18, {6, 9, 10, 11, 12, 14, 16, 17, 18, 22}},
    {19, {6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 28}},
    {20, {7, 8, 11, 20}},
    {25, {9, 10, 11, 12, 21, 22, 25}},
    {26, {7, 9, 10, 11, 20, 21, 22, 26}},
    {27, {7, 9, 10, 11, 20, 21, 22, 27}},
    {28, {7, 9, 10, 11, 19, 20, 21, 22, 28}},
    {29, {7, 9, 10, 11, 20, 21, 22, 29}},
    {30, {7, 9, 10, 11, 20, 21, 22, 30}},
};

// The order of these three lists fixes where each multiplier lands in the mission's array. The
// index is side * 6 + kind * 3 + difficulty, so "FriendlyDamage_Normal" is 6 + 3 + 1 = 10.
// Reordering a list moves the values without any error.
const char* const BALANCE_SIDES[] = {"Player", "Friendly"};
const char* const BALANCE_KINDS[] = {"HP", "Damage"};
const char* const BALANCE_DIFFICULTIES[] = {"Casual", "Normal", "Expert"};

// Indexed by weapon slot, and each name is a key in a "PlayerWeapons" settings group. The order
// and count must agree with WEAPON_SLOTS, which is the only bound checked before the lookup.
const char* const WEAPON_SLOT_NAMES[] = {"Defensive",   "MachineGunPilot", "MachineGunGunner",
                                         "BasicRocket", "HomingMissile",   "SpecialRocket"};
// Indexed by the profile's graphics detail, clamped to 0 to 4 in GetDetailLevelName.
const char* const DETAIL_LEVEL_NAMES[] = {"Minimum", "Low", "Medium", "High", "Maximum"};
// Indexed by mGameMode, 0 to 3; the suffix ends the helicopter settings group's name.
const char* const GAME_MODE_SUFFIXES[] = {".mission", ".survive", ".race", ".rocket"};

// Token `index` of a list separated by any of `separators`; empty when there are fewer.
VString ListToken(const char* list, int index, const char* separators)
{
    // Runs of separators are skipped as one, so empty entries do not count: in "a,,b" token 1 is
    // "b". A negative index matches no token and gives the empty string once the list ends. The
    // list must not be null.
    const char* at = list;
    for (int token = 0;; ++token)
    {
        at += strspn(at, separators);
        if (*at == '\0')
            return VString();
        const size_t length = strcspn(at, separators);
        if (token == index)
            return VString(at, static_cast<int>(length));
        at += length;
    }
}
// Ground and water height used while there is no mission to ask for a water level.
constexpr float NO_WATER_GROUND = -9999.0f;
// How far below the mission's water the ground is put where no terrain height is known: water at
// 20 gives ground at -4980.
constexpr float WATER_GROUND_DROP = 5000.0f;

// A load or reload of the main settings refreshes what the manager copies out of them.
class cMainSettingsListener : public iSettingsLoadListener
{
public:
    void OnSettingsLoaded(cSettingsDatabase&) override { MyGameManager::GlobalManager().OnMainSettingsLoaded(); }
};
// A static object, so it outlives the settings database that OneTimeInit hands its address to.
cMainSettingsListener gMainSettingsListener;

// The engine callbacks the manager works at, in the order it hooks them.
std::array<VCallback*, 10> HookedCallbacks()
{
    // Registering and deregistering both walk this list, so a callback added here is released as
    // well. A new entry also needs its branch in OnHandleCallback, and the array size must grow
    // with it.
    VisCallbacks_cl& c = Vision::Callbacks();
    return {&c.OnEngineInit,        &c.OnEngineDeInit, &c.OnEditorModeChanged, &c.OnBeforeSceneLoaded,
            &c.OnAfterSceneLoaded,  &c.OnWorldDeInit,  &c.OnFrameBegin,        &c.OnFrameEnd,
            &c.OnRegisterScriptFunctions, &c.OnRenderHook};
}

cSettingsGroup* GlobalSettings(cSettingsDatabase* settings)
{
    // Lets callers hold one pointer and test it once, whether or not the database exists yet.
    return settings ? &settings->GetGroup("Global") : nullptr;
}
}

MyGameManager& MyGameManager::GlobalManager()
{
    // Created on first use, so a settings load or callback that asks for it early still finds a
    // built manager.
    static MyGameManager manager;
    return manager;
}

MyGameManager::MyGameManager()
{
    // A player does not know its seat until told; ClearPlayers has to repeat this after it
    // replaces the players.
    for (int i = 0; i < PLAYER_COUNT; ++i)
        mPlayers[i].SetIndex(i);
}

MyGameManager::~MyGameManager()
{
    // The players' cameras leave the camera list while it still exists.
    for (cPlayer& player : mPlayers)
        player.Reset();
}

void MyGameManager::OneTimeInit()
{
    // No level runs until OnAfterSceneLoaded says so; until then the step and frame methods do
    // only their work outside a level.
    mLevelActive = false;
    for (VCallback* callback : HookedCallbacks())
        callback->RegisterCallback(this);

    // Seconds per step, 20 steps a second. PostThink and RenderFrameTick use the same 0.05 as a
    // literal, so a change here has to be made there too.
    mFixTimeStep = 0.05f;
    cTitleScreenState::ResetForNewRun();
    cZipCache::SetPlayStateQuery(&cGameState::IsPlayState);
    cZipLoadTask::Instance().SetHost(&ZipLoadHost());
    cMeshManager::Get().SetHost(&ZipLoadHost());
    // No pointer is kept here: OnQuit finds both objects through their Instance functions and
    // deletes them there.
    new cUnitRegistry();
    new cLocTable();
    std::fill(std::begin(mInputHistoryX), std::end(mInputHistoryX), 0.0f);
    std::fill(std::begin(mInputHistoryY), std::end(mInputHistoryY), 0.0f);
    // The databases are only created here. Their files are read in OnAfterSceneLoaded, so settings
    // read before the first scene find nothing loaded by this class.
    mSettings = std::make_unique<cSettingsDatabase>(cSettingsDatabase::eFileSet::MAIN);
    mTreeSettings = std::make_unique<cSettingsDatabase>(cSettingsDatabase::eFileSet::TREES);
    // Must come before the first Load, or the overrides, the water mark and the players' controls
    // would miss that load.
    mSettings->SetLoadListener(&gMainSettingsListener);
    mMission = std::make_unique<cMission>();
    // An existing registry is kept, so a second start does not replace one that others already
    // point to.
    if (!cHeightMapRegistry::Instance())
        new cHeightMapRegistry();
    // Pad rumble and the Win32 file system are made for the game only. OnQuit makes the same test
    // before it releases them.
    const bool inEditor = Vision::IsInEditor();
    if (!inEditor)
    {
        cPadVibration::Create();
        if (!cWin32FileSystem::Instance())
            new cWin32FileSystem();
    }
    if (!mNetworkManager)
    {
        mNetworkManager = std::make_unique<cNetworkManager>();
        // The level count source is set first, so the platform manager can already ask for it
        // while it is being created.
        cPlatformManager::SetLevelCountSource(&GetLevelCount);
        mNetworkManager->CreatePlatformManager();
    }
}

void MyGameManager::OneTimeDeInit()
{
    // Only the hooks go here; the objects made in OneTimeInit stay until OnQuit.
    for (VCallback* callback : HookedCallbacks())
        callback->DeregisterCallback(this);
}

void MyGameManager::OnQuit()
{
    // The loaders lose their host before anything else is torn down, so neither can call back into
    // the manager's half-released parts.
    cZipLoadTask::Instance().SetHost(nullptr);
    cMeshManager::Get().SetHost(nullptr);
    // The physics module goes with the engine; a later start fetches the new one.
    mPhysicsModule = nullptr;
    mCameras.clear();
    cEffectSystem::Get().Release();
    if (cFontCache* fonts = cFontCache::Instance())
        fonts->ReleaseFonts();
    // The mission goes before the settings databases, and both go before the players are wiped.
    // Methods called after this point must cope with null pointers, which is why so many here test
    // mMission and mSettings.
    mMission.reset();
    mSettings.reset();
    mTreeSettings.reset();
    delete cUnitRegistry::Instance();
    delete cLocTable::Instance();
    // Runs after the mission is gone but while the manager still stands, so each player lets go of
    // its unit and is replaced by a blank one.
    ClearPlayers();
    VPostProcessToneMapping::ReleaseFromRendererNode();
    VPostProcessDepthOfField::ReleaseFromRendererNode();
    if (!Vision::IsInEditor())
        cPadVibration::Destroy();
    mNetworkManager.reset();
    delete cHeightMapRegistry::Instance();
    if (!Vision::IsInEditor())
        cWin32FileSystem::ReleaseInstance();
}

void MyGameManager::OnHandleCallback(IVisCallbackDataObject_cl* data)
{
    // The sender's address tells which callback fired, and it alone makes the casts below correct:
    // each branch casts to the data type that its callback sends. Compare the sender before
    // touching any derived field.
    VisCallbacks_cl& callbacks = Vision::Callbacks();
    VCallback* sender = data->mSender;
    if (sender == &callbacks.OnEngineInit)
        OnEngineInit();
    else if (sender == &callbacks.OnEngineDeInit)
        OnEngineDeInit();
    else if (sender == &callbacks.OnEditorModeChanged)
    {
        const auto* change = static_cast<VisEditorModeChangedData_cl*>(data);
        OnEditorModeChanged(change->mOldMode, change->mNewMode);
    }
    else if (sender == &callbacks.OnBeforeSceneLoaded)
        OnBeforeSceneLoaded(static_cast<VisSceneCallbackData_cl*>(data)->mSceneFileName);
    else if (sender == &callbacks.OnAfterSceneLoaded)
        OnAfterSceneLoaded();
    else if (sender == &callbacks.OnWorldDeInit)
        OnSceneUnloaded();
    else if (sender == &callbacks.OnFrameBegin)
        OnFrameBegin();
    else if (sender == &callbacks.OnFrameEnd)
        OnFrameEnd();
    else if (sender == &callbacks.OnRenderHook)
        OnRenderHook(static_cast<VisRenderHookData_cl*>(data)->mStage);
    else if (sender == &callbacks.OnRegisterScriptFunctions)
    {
        // The script state may not exist when the callback fires; then nothing is registered and
        // only a warning is left.
        lua_State* state = VScriptManager::Global().GetLuaState();
        if (state)
        {
            // The engine's own module first: module "game" takes its vectors.
            (void)VScriptVision::Open(state);
            (void)ScriptModule_OpenGame(state);
            (void)ScriptModule_OpenText(state);
        }
        else
            VisError_cl::Get().Warning("Unable to create Lua game Module, lua_State is NULL!");
    }
}

void MyGameManager::OnEngineInit()
{
    // The editor gets no collision rules, raycast scene or component reset from here.
    // OnEngineDeInit skips the editor too, so the two stay paired.
    if (Vision::IsInEditor())
        return;
    cCollisionGroupPairs& pairs = cCollisionGroupPairs::Get();
    // Walks the full width of each row; the zeros are filler, not a group.
    for (const cCollisionRule& rule : COLLISION_RULES)
        for (int ignored : rule.mIgnored)
            if (ignored != 0)
                pairs.DisableCollision(rule.mGroup, ignored);
    if (!cRaycastScene::Instance())
        new cRaycastScene();
    // An engine started again in this process finds the component storage freed by the last
    // one's end, and may load its first level before any menu resets it.
    ComponentManagers2_ResetAll();
}

void MyGameManager::OnEngineDeInit()
{
    if (Vision::IsInEditor())
        return;
    // The game state ends first, while the component storage and raycast scene it may use still
    // exist.
    cGameState::DestroyCurrent();
    ComponentManagers2_FreeAll();
    cRaycastScene::Release();
}

void MyGameManager::OnEditorModeChanged(int oldMode, int newMode)
{
    VisError_cl::Get().SystemMessage("editor mode changed from %d to %d", oldMode, newMode);
    // Modes 2 and 3 both count as playing. Going from 2 to 3 keeps both flags true and does
    // nothing, 1 to 2 starts the state, and 3 to 1 stops it.
    const bool wasPlaying = oldMode == 2 || oldMode == 3;
    const bool isPlaying = newMode == 2 || newMode == 3;
    if (wasPlaying && !isPlaying)
        cGameState::CurrentStop();
    else if (!wasPlaying && isPlaying)
        cGameState::CurrentStart();
}

void MyGameManager::OnBeforeSceneLoaded(const char* sceneFileName)
{
    if (cCustomFileSystem* files = cCustomFileSystem::Instance())
    {
        if (cZipCache* cache = files->GetCache())
        {
            // Printed and then zeroed before each scene, so the next printout covers only what was
            // read since this load began.
            cache->PrintStatistics();
            cache->ResetStatistics();
        }
    }
    if (Vision::IsInEditor())
        return;
    cSoundManager* sound = GetSoundManager();
    // Sound starts with the first scene of the game and is left alone on later ones.
    if (!sound->IsInitialized())
        sound->Init();
    // Zero means the scene belongs to no known level, and the archives mounted before stay as they
    // are.
    const int level = cLevelArchiveList::FindLevel(sceneFileName);
    cLevelArchiveList* archives = cLevelArchiveList::Instance();
    if (level != 0 && archives)
    {
        // The old level's archives are unmounted before the new ones are mounted, so files of two
        // levels are not mounted together.
        archives->UnmountAll();
        archives->Mount(level);
    }
}

void MyGameManager::ReadPlayerHitLimit()
{
    // Without the database or the key, the effect system keeps the limit it already has.
    cSettingsGroup* global = GlobalSettings(mSettings.get());
    int limit = 0;
    if (global && global->GetInt("PlayerHitEffectMaxPerSec", &limit))
        cEffectSystem::Get().mPlayerHitEffectMaxPerSec = limit;
}

void MyGameManager::ReadBalanceMultipliers()
{
    // Needs both the settings and the mission: the factors are read from one and written into the
    // other. Called after the settings load, since an earlier call would fill the array from
    // defaults.
    cSettingsGroup* global = GlobalSettings(mSettings.get());
    if (!global || !mMission)
        return;
    // Starts at the default, which stands when the key is missing.
    float blastSpeed = cBlastDamage::DEFAULT_BLAST_SPEED;
    global->GetFloat("BlastDamageSpeed", &blastSpeed);
    cBlastDamage::SetBlastSpeed(blastSpeed);
    int entry = 0;
    char key[64];
    for (const char* side : BALANCE_SIDES)
        for (const char* kind : BALANCE_KINDS)
            for (const char* difficulty : BALANCE_DIFFICULTIES)
            {
                // Builds names such as "PlayerHP_Casual"; the longest, "FriendlyDamage_Casual",
                // fits easily in the 64 bytes.
                snprintf(key, sizeof(key), "%s%s_%s", side, kind, difficulty);
                // A missing key reads as 1, so the entry becomes 1.01: the percentage on top of 1.
                float percent = 1.0f;
                global->GetFloat(key, &percent);
                // Percent to factor: 25 gives 1.25 and -40 gives 0.6, while -100 gives 0 and is
                // replaced by 1.
                float multiplier = 1.0f + percent * 0.01f;
                // Written as a negated comparison so that a NaN, which fails any comparison, is
                // caught along with zero and negative values.
                if (!(multiplier > 0.0f))
                    multiplier = 1.0f;  // a unit must never take zero or negative damage or health
                mMission->mBalanceMultipliers[entry++] = multiplier;
            }
}

namespace
{
bool IsMenuState(eGameState state)
{
    // The states that get no bullet pool and show no water.
    return state == cGameState::TITLE || state == cGameState::MENU_MAIN || state == cGameState::MENU_QUICK_START ||
           state == cGameState::MENU_STATISTICS;
}
}

void MyGameManager::OnAfterSceneLoaded()
{
    const bool inEditor = Vision::IsInEditor();
    // Runs for the first scene only, in the editor too. The flag is cleared again when a scene
    // unloads while the application quits, so a level change keeps these objects.
    if (!mSceneObjectsCreated)
    {
        mSceneObjectsCreated = true;
        if (cLocTable* table = cLocTable::Instance())
            table->Load();
        // Loading comes before the two reads below, which copy values out of the main settings.
        mSettings->Load();
        mTreeSettings->Load();
        ReadPlayerHitLimit();
        ReadBalanceMultipliers();
        mMission->GetMusicManager()->Init();
        if (!inEditor)
        {
            new cFontCache();
            new cMenuSystem();
        }
    }
    // The editor stops here, so this method never marks a level active for it and makes no overlay
    // or pools.
    if (inEditor)
        return;
    mLevelActive = true;
    if (!cGuiOverlay::Instance())
        new cGuiOverlay();
    // Menus fire nothing: their scenes get no pooled bullets.
    if (!IsMenuState(cGameState::GetCurrentGameState()))
    {
        // The state must already be the one that will play the scene, because it decides whether
        // the pools are made.
        cBulletPoolManager::Create();
        cDebrisLimiter::Get().PreparePool();
    }
}

void MyGameManager::OnSceneUnloaded()
{
    const bool inEditor = Vision::IsInEditor();
    VisionApp_cl* app = Vision::GetVisionApp();
    // The objects of the first scene are freed only when the application is quitting; on a plain
    // level change they stay for the next scene. Clearing the flag makes a second unload skip this
    // block.
    if (app && app->WantsToQuit() && mSceneObjectsCreated)
    {
        mSceneObjectsCreated = false;
        if (cFontCache* fonts = cFontCache::Instance())
        {
            fonts->Destroy();
            delete fonts;
        }
        delete cMenuSystem::MainMenu();
        cMusicManager::Destroy();
        cRefuel::Destroy();
    }
    // The mission's controllers go with the world; the next level makes fresh ones.
    cWave::Destroy();
    // Runs at each unload, whether or not the application quits.
    cSupply::Destroy();
    if (app && app->WantsToQuit())
        cMission::FreeHelperEntities();
    // Subscriptions still waiting are dropped without being fired, as what they refer to may go
    // with the scene.
    mEventSubscriptions.clear();
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
    {
        overlay->Destroy();
        delete overlay;
    }
    if (mNetworkManager)
        mNetworkManager->ClearQueues();
    // From here the shared stores of effects, meshes, bullets and muzzle flashes are emptied so
    // that none of them carries objects of this scene into the next.
    cEffectSystem::Get().Clear();
    cMeshManager::Get().Reset();
    cLaserBulletManager::Instance().Reset();
    cLaserBulletManager::Instance().ClearTrailBatches();
    FakeMuzzles_DestroyAll();
    EntityClassRegistry_Clear();
    if (!inEditor)
    {
        // From now on PreThink stops early and sets the step count back to 0, and RenderFrameTick
        // draws no level parts.
        mLevelActive = false;
        cBulletPoolManager::Destroy();
        // The pool's entities go with the scene: free them while they exist.
        cDebrisLimiter::Get().Reset();
    }
}

void MyGameManager::OnFrameBegin()
{
    // Done each frame in game and editor alike, so a changed water height shows on the next frame.
    ShowWater();
    if (!Vision::IsInEditor())
    {
        GetSoundManager()->Update();
        return;
    }
    // Only the editor asks for a load each frame; the game keeps the settings from its first scene
    // unless something else loads them.
    if (mSettings)
        mSettings->Load();
    if (mTreeSettings)
        mTreeSettings->Load();
}

void MyGameManager::ShowWater() const
{
    // The surface is drawn at the height the rounds splash on; a menu keeps the last level's
    // height and shows no water.
    VisScene_cl& scene = VisScene_cl::Get();
    // The editor counts as played; the game needs an active level and a state that is not a menu.
    const bool played = Vision::IsInEditor() || (mLevelActive && !IsMenuState(cGameState::GetCurrentGameState()));
    if (mMission && played)
    {
        // The height is asked for before the valid flag is tested, and is used only if the flag is
        // set. Without it the code falls through and removes the water.
        const float height = mMission->GetWaterHeight();
        if (mMission->mWaterHeightValid)
        {
            scene.SetWater(height);
            return;
        }
    }
    scene.ClearWater();
}

void MyGameManager::OnFrameEnd()
{
    // The state updates each frame, in game and editor; the queued subscriptions below are fired
    // here only in the editor.
    cGameState::CurrentUpdate();
    if (!Vision::IsInEditor())
        return;
    for (std::unique_ptr<iEventSubscription>& subscription : mEventSubscriptions)
        subscription->Fire();
    // Each subscription fires once and is then destroyed with the list.
    mEventSubscriptions.clear();
}

void MyGameManager::PreThink()
{
    // Mouse and stick movement is taken once per step and only while the play state exists.
    // Without it the step inputs keep their last values.
    if (cSplitScreenState* play = cSplitScreenState::Instance())
    {
        float deltaX = 0.0f;
        float deltaY = 0.0f;
        float deltaZ = 0.0f;
        play->TakeStepInputDelta(deltaX, deltaY, deltaZ);
        const float scale = mPlayers[0].GetMouseSensitivity();
        // Runs from the oldest entry down, so each value is moved on before the newer one
        // overwrites it. Going upward would copy entry 0 into the whole history.
        for (int entry = INPUT_HISTORY - 1; entry > 0; --entry)
        {
            mInputHistoryX[entry] = mInputHistoryX[entry - 1];
            mInputHistoryY[entry] = mInputHistoryY[entry - 1];
        }
        // Stored with the sensitivity already applied; the third axis is neither scaled nor
        // smoothed.
        mInputHistoryX[0] = scale * deltaX;
        mInputHistoryY[0] = scale * deltaY;
        // A little of the previous step is kept so a jerky mouse still turns smoothly.
        constexpr float KEEP = 0.85f;
        constexpr float CARRY = 1.0f - KEEP;
        // The two weights add up to 1, so a movement is spread out and not lost: a scaled 10
        // followed by 0 turns 8.5 in the first step and 1.5 in the next.
        mStepInputX = KEEP * mInputHistoryX[0] + CARRY * mInputHistoryX[1];
        mStepInputY = KEEP * mInputHistoryY[0] + CARRY * mInputHistoryY[1];
        mStepInputZ = deltaZ;
    }
    // Without a level nothing below runs, neither the network nor the loading task, and the count
    // starts again at 1 with the next level's first step.
    if (!mLevelActive)
    {
        mStepCount = 0;
        return;
    }
    ++mStepCount;
    if (mNetworkManager)
    {
        // The network goes first, so messages that have arrived are in place before the state and
        // the players think.
        mNetworkManager->Update();
        mNetworkManager->UpdatePlatform();
        RunNetProbe();
    }
    cEffectSystem::Get().Update();
    cMeshManager::Step();
    cZipLoadTask::Instance().Update();
    if (!Vision::IsInEditor())
        cGameState::CurrentPreThink();
    // Tested a second time because the state has just run and the flag may have changed since the
    // top of the method.
    if (mLevelActive)
        for (cPlayer& player : mPlayers)
            player.PreThink();
}

void MyGameManager::PostThink()
{
    // Players finish their step before the state does, the same order as the network flush below
    // relies on to send the whole step's results.
    if (mLevelActive)
        for (cPlayer& player : mPlayers)
            player.PostThink();
    // The clock advances on each step, with or without a level, so render times stay continuous
    // across loading.
    mGameTime += 0.05f;
    if (mLevelActive)
    {
        cGameState::CurrentPostThink();
        // The trace is written during play only, with the time already moved to the end of this
        // step.
        if (cGameState::GetCurrentGameState() == cGameState::PLAY)
            cUnitTrace::Step(mGameTime);
        // Flushed after the players and the state have finished, so what they sent during this
        // step leaves with it.
        if (mNetworkManager)
            mNetworkManager->Flush();
        if (cGuiOverlay* overlay = cGuiOverlay::Instance())
            overlay->StepUpdate();
        if (!Vision::IsInEditor())
            if (cPadVibration* vibration = cPadVibration::Instance())
                vibration->Update();
    }
    else if (cGameState::GetCurrentGameState() == cGameState::LEVEL_LOADING)
        cGameState::CurrentPostThink();
}

void MyGameManager::RenderFrameTick(float interpolation)
{
    mPrevRenderTime = mRenderTime;
    // Render time is the last step's time plus the part of a step already passed. With game time
    // 2.00 and interpolation 0.5 it is 2.025; the next frame at 2.05 gives a difference of 0.025.
    // That difference is the frame's delta used below.
    mRenderTime = mGameTime + 0.05f * interpolation;
    mInterpolation = interpolation;
    // While play runs the fonts' queued text of the last frame goes first, one view or two.
    if (cSplitScreenState::Instance() && cGameState::GetCurrentGameState() == cGameState::PLAY)
        if (cFontCache* fonts = cFontCache::Instance())
            fonts->ClearAllTextEntries();
    // Runs with or without a level, ahead of the passes that place and draw things for this frame.
    cRagdollManager::Instance().ApplyAllToSkeletons(interpolation);
    if (mLevelActive)
    {
        // The frame passes for entities run before the mission's tick and the cameras, so the
        // cameras are updated after objects have their interpolated places.
        EntityVisibility_FramePass();
        CopyTransformToVision_FramePass(interpolation);
        AutoRotate_UpdateAll(mRenderTime - mPrevRenderTime);
        HeliWinch_FramePass(interpolation, mRenderTime - mPrevRenderTime);
        Chaff_FramePass(interpolation);
    }
    if (mLevelActive && mMission)
        mMission->RenderFrameTick(mRenderTime - mPrevRenderTime);
    cGameState::CurrentFrameTick();
    // Cameras follow after the state's own tick, also when no level is active.
    if (mMission)
        mMission->FrameUpdateCameras();
    if (!mLevelActive)
    {
        // Outside a level the console is the only thing left to step; inside one it waits until
        // the menus are done.
        GameConsole_FrameStep(mFrameTime);
        return;
    }
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        overlay->Draw();
    DrawGameStatisticsOverlay();
    // The menu pointer is fetched again after this call instead of being kept, because the update
    // can delete the menu system.
    if (cMenuSystem* menus = cMenuSystem::MainMenu())
        menus->UpdateInput();
    // The update may have taken the menus away with the level's scene.
    if (cMenuSystem* menus = cMenuSystem::MainMenu())
        menus->Render();
    // After the menus read their keys, so the key that closes the console opens no menu.
    GameConsole_FrameStep(mFrameTime);
    // The HUDs draw after the menus' update; their frame's missile reports are then spent.
    if (mLevelActive)
        for (cPlayer& player : mPlayers)
            if (cPlayerHud* hud = player.GetHud())
            {
                // Draws first and updates after, so the HUD shows the reports gathered for this
                // frame before the update clears them.
                hud->Draw();
                hud->Update(mRenderTime - mPrevRenderTime);
            }
}

void MyGameManager::RenderScene() { cGameState::CurrentRender(); }

// The engine calls the hook with its own stage numbers.
static_assert(MyGameManager::RENDER_HOOK_SPRITES == VIS_RENDERHOOK_SPRITES &&
                  MyGameManager::RENDER_HOOK_PLAYER_SPRITES == VIS_RENDERHOOK_PLAYER_SPRITES,
              "render hook stages follow the engine's");

void MyGameManager::OnRenderHook(unsigned int stage)
{
    // Sprites belong to a view that has a unit to follow; the editor draws them always.
    if (!Vision::IsInEditor())
    {
        // Looks at player 0's view only, through GetPlayer, which in mode 1 may give the other
        // player's object.
        const cPlayer* player = GetPlayer(0);
        if (!player || !player->GetControlledUnit())
            return;
    }
    if (stage == RENDER_HOOK_SPRITES)
    {
        // Trails, muzzle flashes and fake lights share the general sprite stage; the player's own
        // trails wait for their separate stage. Other stages draw nothing here.
        cLaserBulletManager::Instance().RenderTrailBatches();
        FakeMuzzles_RenderAll();
        FakeLights_Render();
    }
    else if (stage == RENDER_HOOK_PLAYER_SPRITES)
        cLaserBulletManager::Instance().RenderPlayerTrailBatches();
}

void MyGameManager::UpdateNetworkConnection()
{
    if (mNetworkManager)
        mNetworkManager->UpdateConnection();
}

void MyGameManager::SetNetTestOptions(const cNetTestOptions& options)
{
    if (mNetworkManager)
        mNetworkManager->SetTestOptions(options);
}

void MyGameManager::RunNetProbe()
{
    // The developer test's probe: the host halves the first destructible entity's hit
    // points at a given frame; every peer reports them a few frames later.
    constexpr uint32_t REPORT_AFTER_FRAMES = 5;
    // PreThink calls this only while the network manager exists, so the pointer is not tested
    // again. A negative probe frame turns the probe off.
    const int64_t probeFrame = mNetworkManager->GetTestOptions().mProbeFrame;
    const uint32_t frame = mNetworkManager->GetFrameNumber();
    const cNetEntityTable* table = mNetworkManager->GetEntityTable();
    if (probeFrame < 0 || mNetworkManager->GetState() != cNetworkManager::STATE_IN_GAME || !table)
        return;
    // With probe frame 100 the host sends on frame 100 and each peer reports on frame 105. The
    // frame is widened to 64 bits for the comparison, so adding the delay cannot wrap.
    const bool sendNow = frame == probeFrame && mNetworkManager->IsHost();
    const bool reportNow = frame == probeFrame + REPORT_AFTER_FRAMES;
    if (!sendNow && !reportNow)
        return;
    // Starts at 1, so id 0 is never looked up. The search ends at the first entity that fits.
    for (uint32_t id = 1; id < NET_ID_COUNT; ++id)
    {
        auto* entity = dynamic_cast<cBaseEntity*>(table->Get(id));
        // Empty ids and objects of other kinds fail the cast and are passed over. When sending, an
        // entity without hit points is passed over too, since half of nothing would show no
        // change.
        if (!entity || (sendNow && entity->GetHP() <= 0.0f))
            continue;
        if (reportNow)
        {
            mNetworkManager->Trace("probe frame=%u entity=%u hp=%.3f", frame, id, entity->GetHP());
            return;
        }
        if (cMsgSetHP* msg = CreateMsgSetHP())
        {
            // An entity with 80 hit points is set to 40 on all peers.
            msg->mHP = entity->GetHP() * 0.5f;
            mNetworkManager->Send(entity, msg, cNetworkManager::TARGET_ALL);
        }
        // Stops after one entity, even when no message could be made.
        return;
    }
}

void MyGameManager::UpdatePlatformInPause()
{
    // Goes straight to the platform manager, without the step and the network update that PreThink
    // would run.
    if (cPlatformManager* platform = cPlatformManager::Instance())
        platform->Update();
}

bool MyGameManager::ShouldRunGameUpdate() const
{
    // Without a network manager the game does not update at all, as after OnQuit.
    if (!mNetworkManager)
        return false;
    return mNetworkManager->IsGameRunning();
}

bool MyGameManager::GetSystemMenuActive() const
{
    // The overlay pauses only a running game, never the menus.
    if (!mNetworkManager || mNetworkManager->GetPlayStepCount() == 0)
        return false;
    // Reports the flag as the platform manager last set it; without a platform there is no menu.
    const cPlatformManager* platform = cPlatformManager::Instance();
    return platform && platform->mSystemMenuActive;
}

float MyGameManager::GetNetworkClockSpeedChange() const
{
    // A factor on the clock, 1 meaning unchanged, which is also the answer without a network or
    // player manager.
    const cNetworkPlayerManager* players = mNetworkManager ? mNetworkManager->GetPlayerManager() : nullptr;
    return players ? players->GetClockSpeed() : 1.0f;
}

namespace
{
const char* const PLATFORM_WORDS[] = {"ps3", "pc", "xbox"};

bool IsPlatformWord(const char* word)
{
    // Compares whole words and ignores case, so "PC" matches and "pc1" does not.
    for (const char* platform : PLATFORM_WORDS)
        if (strcasecmp(word, platform) == 0)
            return true;
    return false;
}
}

void MyGameManager::SetCommandLine(const char* commandLine)
{
    // "+connect <lobby>" names a lobby to join, whatever else the line holds.
    if (cPlatformManager* platform = cPlatformManager::Instance(); platform && commandLine)
        platform->ParseCommandLine(commandLine);
    // The level, play and platform words are read only once the menu system exists, which is after
    // the first scene. An earlier call does no more than pass the line to the platform.
    if (!cMenuSystem::MainMenu() || !commandLine)
        return;
    char words[COMMAND_LINE_CHARS + 1];
    // Works on a copy because strtok_r writes into its text. The copy is cut at
    // COMMAND_LINE_CHARS, the limit that CheckCommandLine reports to the player.
    snprintf(words, sizeof(words), "%s", commandLine);
    char* state = nullptr;
    for (char* word = strtok_r(words, " ", &state); word; word = strtok_r(nullptr, " ", &state))
    {
        // The search does not stop at a match, and a later level word overwrites an earlier one,
        // so the last level named on the line wins.
        for (int level = 0; level < GetLevelCount(); ++level)
        {
            const cLevelInfo* record = GetLevelInfo(level);
            if (record && strcasecmp(word, record->mName) == 0)
            {
                mStartLevel = level;
                VisError_cl::Get().SetReportStatus(0);
            }
        }
        if (strcasecmp(word, "play") == 0)
            mPlayToResult = true;
        for (const char* platform : PLATFORM_WORDS)
            if (strcasecmp(word, platform) == 0)
                mPlatformName = platform;
    }
    // Looks in the full line, not the cut copy, and finds the letters inside longer words as well.
    // The case must match.
    mCook = strstr(commandLine, "cook") != nullptr;
}

namespace
{
// A command-line word repeated in a refusal: its start, enough to know it by.
constexpr size_t SHOWN_WORD_BYTES = 64;

// The words of a command line with where each starts; the game splits at blanks alone.
template <typename Visit>
void ForEachWord(const char* line, Visit&& visit)
{
    // Hands each word with its offset to the visitor, and stops when that returns false. For " a
    // bc" it gives "a" at 1 and "bc" at 3. Only blanks split words; a tab stays inside one.
    for (const char* at = line; *at;)
    {
        if (*at == ' ')
        {
            ++at;
            continue;
        }
        const char* end = std::strchr(at, ' ');
        const size_t length = end ? static_cast<size_t>(end - at) : std::strlen(at);
        if (!visit(std::string(at, length), static_cast<size_t>(at - line)))
            return;
        at += length;
    }
}
}

// Checks the line before the game acts on it and returns false with a reason in outRefusal. It
// first tests the --play level, then each word of the player's own, then whether the line fits the
// length the game reads. A null line is accepted.
bool MyGameManager::CheckCommandLine(const char* commandLine, const char* playLevel, const char* gameFolder,
                                     VString& outRefusal)
{
    // Cleared first, so an accepted line leaves no old reason behind.
    outRefusal.Reset();
    if (!commandLine)
        return true;
    if (!playLevel)
        playLevel = "";
    // Asked before the plug-in starts, which fills the table with the same rows.
    if (GetLevelCount() == 0)
        (void)cLevelTable::SetGameLevels();
    // A name plays only when its scene is in the game's folder: the table's rows for levels not
    // shipped load nothing and would leave the player at an empty sky.
    bool playable[cLevelTable::MAX_LEVELS] = {};
    // The reason a level cannot be played, per table row; refuseName shows it when the word names
    // that row.
    std::string unusable[cLevelTable::MAX_LEVELS];
    VString levels;
    for (int row = 0; row < GetLevelCount() && row < cLevelTable::MAX_LEVELS; ++row)
    {
        const cLevelInfo* level = GetLevelInfo(row);
        const std::string scene = std::string(level->mScenePath) + ".vscene";
        // Shipped rows go into the list of names shown to the player, the others keep their reason
        // in unusable.
        playable[row] = cLevelArchiveList::IsSceneShipped(gameFolder, scene.c_str(), &unusable[row]);
        if (!playable[row])
            continue;
        if (!levels.IsEmpty())
            levels += ", ";
        levels += level->mName;
    }
    const auto isPlayable = [&playable](const char* name) {
        const int row = cLevelTable::FindLevel(name);
        return row >= 0 && row < cLevelTable::MAX_LEVELS && playable[row];
    };
    const auto refuseName = [&](const std::string& name) {
        // Chooses between three texts: the level is known but unusable, no level can be played at
        // all, or the name is unknown and the playable ones are listed. It returns false so
        // callers can return its result directly.
        const int row = cLevelTable::FindLevel(name.c_str());
        if (row >= 0 && row < cLevelTable::MAX_LEVELS && !unusable[row].empty())
            outRefusal.Format("level %s cannot be played: %s", VPrintableText(name, SHOWN_WORD_BYTES).c_str(),
                              unusable[row].c_str());
        else if (levels.IsEmpty())
            outRefusal.Format("no level is named %s (the game's folder holds no level)",
                              VPrintableText(name, SHOWN_WORD_BYTES).c_str());
        else
            outRefusal.Format("no level is named %s (the levels: %s)", VPrintableText(name, SHOWN_WORD_BYTES).c_str(),
                              levels.AsChar());
        return false;
    };
    if (playLevel[0] != '\0' && !isPlayable(playLevel))
        return refuseName(playLevel);

    // The line ends with the --play level and its "play" mark; the words before are the player's.
    const size_t length = std::strlen(commandLine);
    // For "pc abc play" with the level abc, the tail is 3 + 5 = 8 of 11 characters, which leaves
    // 3. The word "pc" at 0 is checked, and the walk stops at "abc", which starts at 3.
    const size_t tail = playLevel[0] != '\0' ? std::strlen(playLevel) + std::strlen(" play") : 0;
    // A line shorter than the tail would wrap the unsigned difference to a huge number, so it
    // becomes 0.
    const size_t ownLength = length > tail ? length - tail : 0;
    // "+connect" invites to a lobby only where the platform reads one: at a word's start, its id
    // ending a word.
    const char* invitation = nullptr;
    const char* invitationEnd = nullptr;
    // The character before the invitation is read only when the invitation does not start the
    // line, so the test never looks in front of the text.
    const bool invited = cPlatformSteam::ReadLobbyInvitation(commandLine, &invitation, &invitationEnd) != 0 &&
                         (invitation == commandLine || invitation[-1] == ' ') &&
                         (*invitationEnd == '\0' || *invitationEnd == ' ');
    // Offsets of the invitation, so that both its mark and its id are accepted as words lying
    // inside this range.
    const size_t invitationFrom = invited ? static_cast<size_t>(invitation - commandLine) : 0;
    const size_t invitationTo = invited ? static_cast<size_t>(invitationEnd - commandLine) : 0;
    bool accepted = true;
    ForEachWord(commandLine, [&](const std::string& word, size_t at) {
        if (at >= ownLength)
            return false;
        // A level name is judged as a level first: an unplayable level that happens to be called
        // like a mark is still refused. The marks match as SetCommandLine reads them, "play" and
        // platforms in any case, "cook" anywhere inside a word.
        const bool read = (invited && at >= invitationFrom && at + word.size() <= invitationTo) ||
                          isPlayable(word.c_str()) ||
                          (cLevelTable::FindLevel(word.c_str()) < 0 &&
                           (strcasecmp(word.c_str(), "play") == 0 || IsPlatformWord(word.c_str()) ||
                            word.find("cook") != std::string::npos));
        accepted = read || refuseName(word);
        return accepted;
    });
    // A refusal already has its text, and a line within the limit loses nothing, so neither needs
    // the second walk.
    if (!accepted || length <= COMMAND_LINE_CHARS)
        return accepted;
    // The game reads the line's first characters only: name the first word they cut (blanks past
    // them cut nothing).
    bool cut = false;
    ForEachWord(commandLine, [&](const std::string& word, size_t at) {
        // A word ending exactly at the limit fits. A five-letter word starting four characters
        // before it would lose its last letter and is reported.
        if (at + word.size() <= COMMAND_LINE_CHARS)
            return true;
        cut = true;
        // Offsets past the player's own words belong to the appended --play part, so the text
        // blames that option instead of a word the player never typed.
        if (at >= ownLength)
            outRefusal.Format("the game reads its words up to character %d, and --play %s goes past it",
                              COMMAND_LINE_CHARS, VPrintableText(playLevel, SHOWN_WORD_BYTES).c_str());
        else
            outRefusal.Format("the game reads its words up to character %d, and the word %s goes past it",
                              COMMAND_LINE_CHARS, VPrintableText(word, SHOWN_WORD_BYTES).c_str());
        return false;
    });
    return !cut;
}

void MyGameManager::SetGameSpeedMultiplier(float multiplier)
{
    // The multiplier is stored whatever its value. The particles take only a positive finite one,
    // so with a pause at 0 they keep their last time scale.
    mGameSpeedMultiplier = multiplier;
    // The particles slow down with the game, bullet time included.
    if (multiplier > 0.0f && std::isfinite(multiplier))
        VisParticleGroupManager_cl::GlobalManager().SetTimeScale(multiplier);
}

void MyGameManager::SetCoopMode(int mode)
{
    if (mode < 0 || mode > 3)
    {
        VisError_cl::Get().Warning("Player mode %d is not 0 to 3; the mode stays %d", mode, mPlayerMode);
        return;
    }
    // The platform is told even when the mode does not change, and before the early return. Only
    // mode 1 counts as co-op for it.
    if (cPlatformManager* platform = cPlatformManager::Instance())
        platform->SetCoopMode(mode == 1);
    if (mode == mPlayerMode)
        return;
    // The play state hears of the change while mPlayerMode still holds the old mode.
    if (cSplitScreenState* play = cSplitScreenState::Instance())
        play->OnCoopModeChanged(mode);
    // Must be set before the players read their controls and the layouts are applied, since seats
    // depend on the mode. Going from 1 to 3 leaves mGameMode at 1.
    mPlayerMode = mode;
    // The local modes are what the cameras, the seats and the control choice read; network
    // play keeps the local one for when the session ends.
    if (mode != 3)
        mGameMode = mode;
    for (cPlayer& player : mPlayers)
        player.ReadControlSettings();
    ApplyControlLayouts();
}

cPlayer* MyGameManager::GetPlayer(int index)
{
    // An index out of range gives null, so callers can pass one unchecked and test the result.
    if (index < 0 || index >= PLAYER_COUNT)
        return nullptr;
    if (mPlayerMode != 1)
        return &mPlayers[index];
    // In mode 1 the index means a controller, and player 0's bits say which ones are his. With
    // flags 2, index 1 gives player 0 and index 0 gives player 1; with flags 1 each index gives
    // its own player.
    const int flags = mPlayers[0].GetControllerAssignmentFlags();
    const bool isPlayerZero = (flags & (1 << index)) != 0;
    return &mPlayers[isPlayerZero ? 0 : 1];
}

IVisPhysicsModule_cl* MyGameManager::GetPhysicsModule()
{
    // Kept after the first successful fetch. While there is no application the result is null and
    // the next call tries again.
    if (!mPhysicsModule)
        if (VisionApp_cl* app = Vision::GetVisionApp())
            mPhysicsModule = app->GetPhysicsModule();
    return mPhysicsModule;
}

bool MyGameManager::IsAppQuitting() const
{
    // The editor never counts as quitting, even after a failed load.
    if (Vision::IsInEditor())
        return false;
    // A file the load could not use ends the run: nothing after it loads or plays.
    if (VLoadFailure::HasFailed())
        return true;
    iGameAppFrame* frame = iGameAppFrame::Get();
    return frame && frame->QuitRequested();
}

void MyGameManager::OnMainSettingsLoaded()
{
    // Overrides go in first, so the values read below already include them.
    if (mSettings)
        SettingsOverrides_Apply(*mSettings);
    ReadWaterMark();
    for (cPlayer& player : mPlayers)
        player.ReadControlSettings();
    if (Vision::IsInEditor())
        return;
    // The profile's rumble switch; without a profile the pads rumble.
    const cProfile* profile = GetProfile();
    if (cPadVibration* vibration = GetPadVibration())
        vibration->SetEnabled(!profile || profile->Get(cProfile::Field::Vibration) != 0);
}

void MyGameManager::ReadWaterMark()
{
    // Without the database the mark read last is kept.
    cSettingsGroup* global = GlobalSettings(mSettings.get());
    if (global)
        mWaterMark = global->GetString("WaterMark");
}

void MyGameManager::ResetMissionChecks()
{
    // Turns the four checks back on, undoing whatever an earlier mission switched off.
    mCheckLevelBorder = mCheckMaxHeight = mCheckWaterHeight = mCheckTerrainAvoidance = true;
    ApplyControlLayouts();
}

void MyGameManager::ApplyControlLayouts()
{
    cSettingsGroup* global = GlobalSettings(mSettings.get());
    float range = 0.0f;
    // Kept squared, 300 becoming 90000, as its name says. A missing key leaves the former value.
    if (global && global->GetFloat("PhysicsTurnOffRange", &range))
        mPhysicsTurnOffRangeSq = range * range;
    // Pads, devices, seats and weapon sets for the mode, then each player's map in the mode's
    // order; a player whose devices were never chosen gets its map at level start.
    ArrangePlayersForLevel();
    for (const int index : mPlayerInitOrder)
    {
        cPlayer& player = mPlayers[index];
        // A negative device or layout means not chosen yet, and one of them is enough to skip the
        // player here.
        if (player.GetDevice() >= 0 && player.GetKeyboardLayout() >= 0 && player.GetPadLayout() >= 0)
            player.InitInputMap(player.GetDevice(), player.GetKeyboardLayout(), player.GetPadLayout());
    }
}

void MyGameManager::ClearPlayers()
{
    for (int i = 0; i < PLAYER_COUNT; ++i)
    {
        // The unit must not keep a controller that is about to be wiped.
        mPlayers[i].SetControlledUnit(nullptr);
        // Assigning a blank player also wipes its index, so the next line must set it again.
        mPlayers[i] = cPlayer();
        mPlayers[i].SetIndex(i);
    }
    mPlayerCount = 0;
}

void MyGameManager::ResetPlayersForLevel()
{
    // Every player reads the settings, but the full reset below happens only with two or more
    // players counted.
    if (mSettings)
        for (cPlayer& player : mPlayers)
            player.ReadSettings(*mSettings);
    if (mPlayerCount < 2)
        return;
    for (cPlayer& player : mPlayers)
        player.Reset();
}

void MyGameManager::InitPlayersInput()
{
    // Each level starts with the players' bindings rebuilt and their input blocked.
    for (cPlayer& player : mPlayers)
    {
        // A device of -1 was never chosen, so the control settings are read before the bindings
        // are built from them.
        if (player.GetDevice() == -1)
            player.ReadControlSettings();
        player.InitInput();
    }
}

VString MyGameManager::GetPlayerHeliSettingsGroup() const
{
    // For a level named Alpha in mode 1 the group is "PlayerHelicopters.Alpha.survive". No current
    // level, or a mode outside the suffix table, gives an empty name, which the callers treat as
    // no setting.
    const cLevelInfo* level = cGameState::GetCurrentLevel();
    if (!level || mGameMode < 0 || mGameMode > 3)
        return VString();
    VString group;
    group.Format("PlayerHelicopters.%s%s", level->mName, GAME_MODE_SUFFIXES[mGameMode]);
    return group;
}

namespace
{
// The value of "<key>_<model>" in the player helicopter's group, whole or one token of it.
VString HeliSetting(const MyGameManager& game, cSettingsDatabase* settings, const char* key, int model, int token)
{
    // For the key "Model" and model 2 it reads "Model_2". A negative token returns the whole
    // value; otherwise blanks, commas and semicolons all separate the tokens.
    const VString group = game.GetPlayerHeliSettingsGroup();
    if (group.IsEmpty() || !settings)
        return VString();
    char name[32];
    snprintf(name, sizeof(name), "%s_%d", key, model);
    const char* value = settings->GetGroup(group.AsChar()).GetString(name);
    return token >= 0 ? ListToken(value, token, " ,;") : VString(value);
}
}

VString MyGameManager::GetPlayerHeliModel(int token) const
{
    return HeliSetting(*this, mSettings.get(), "Model", mPlayerHeliModel, token);
}

VString MyGameManager::GetPlayerHeliSettingsKey(int token) const
{
    return HeliSetting(*this, mSettings.get(), "SettingsKey", mPlayerHeliModel, token);
}

VString MyGameManager::GetPlayerHeliSpotlightKey(int token) const
{
    return HeliSetting(*this, mSettings.get(), "SpotlightKey", mPlayerHeliModel, token);
}

int MyGameManager::GetPlayerHeliID() const
{
    // Two lookups: the first settings key of the chosen helicopter names a group, and that group
    // holds the id. The answer is 0 when either is missing.
    const VString key = GetPlayerHeliSettingsKey(0);
    int id = 0;
    if (!key.IsEmpty() && mSettings)
        mSettings->GetGroup(key.AsChar()).GetInt("mHeliID", &id);
    return id;
}

int MyGameManager::CountPlayerHeliModels() const
{
    int count = 0;
    // Counts from 0 until a model is missing, so a gap hides what follows: with Model_0, Model_1
    // and Model_3 the count is 2.
    while (!HeliSetting(*this, mSettings.get(), "Model", count, -1).IsEmpty())
        ++count;
    return count;
}

void MyGameManager::SetPlayerHeliModelIndex(int index)
{
    mPlayerHeliModel = index;
    // An index without a model falls back to 0, so the chosen helicopter is one the current level
    // and mode list, provided they list a first.
    if (HeliSetting(*this, mSettings.get(), "Model", index, -1).IsEmpty())
        mPlayerHeliModel = 0;
}

int MyGameManager::GetPlayerHeliObjectIndex(const char* objectName) const
{
    const VString group = GetPlayerHeliSettingsGroup();
    if (!objectName || group.IsEmpty() || !mSettings)
        return -1;
    // The answer is the name's place in the "ObjectKey" list, or -1 when it is not there. The
    // comparison takes the whole name.
    const char* keys = mSettings->GetGroup(group.AsChar()).GetString("ObjectKey");
    for (int token = 0;; ++token)
    {
        const VString name = ListToken(keys, token, " ,;");
        if (name.IsEmpty())
            return -1;
        if (name == objectName)
            return token;
    }
}

namespace
{
const char* WeaponChoiceList(cSettingsDatabase* settings, const char* name, int slot)
{
    // Bad input gives an empty text instead of null, so the callers can parse the result without a
    // test.
    if (!settings || !name || slot < 0 || slot >= MyGameManager::WEAPON_SLOTS)
        return "";
    VString group;
    group.Format("PlayerWeapons.%s", name);
    return settings->GetGroup(group.AsChar()).GetString(WEAPON_SLOT_NAMES[slot]);
}
}

int MyGameManager::CountWeaponChoices(const char* name, int slot) const
{
    const char* list = WeaponChoiceList(mSettings.get(), name, slot);
    int count = 0;
    // An empty choice ends the list.
    for (const char* at = list; *at != '\0' && *at != ','; ++count)
    {
        at += strcspn(at, ",");
        if (*at == ',')
            ++at;
    }
    return count;
}

VString MyGameManager::GetPlayerWeaponChoice(const char* name, int slot) const
{
    if (slot < 0 || slot >= WEAPON_SLOTS)
        return VString();
    const int selection = mWeaponSlotSelection[slot];
    // Checked against the count and not the token search, which would skip an empty choice and
    // return one beyond the end of the list.
    if (selection < 0 || selection >= CountWeaponChoices(name, slot))
        return VString();
    VString choice = ListToken(WeaponChoiceList(mSettings.get(), name, slot), selection, ",");
    // Only the part before the colon is the choice, so "abc:2" gives "abc". A colon in first place
    // is left alone.
    const int colon = choice.FindChar(':');
    if (colon > 0)
        choice = choice.Left(colon);
    return choice;
}

int MyGameManager::GetWeaponSlotSelection(int slot) const
{
    return slot >= 0 && slot < WEAPON_SLOTS ? mWeaponSlotSelection[slot] : 0;
}

void MyGameManager::SetWeaponSlotSelection(int slot, int index)
{
    // A bad slot is ignored, but the index is stored unchecked; GetPlayerWeaponChoice compares it
    // with the list when it is used.
    if (slot >= 0 && slot < WEAPON_SLOTS)
        mWeaponSlotSelection[slot] = index;
}

const char* MyGameManager::GetDetailLevelName() const
{
    const cProfile* profile = GetProfile();
    // Without a profile the lowest level is named; values outside the table are pulled to its
    // nearest end.
    const int detail = profile ? profile->Get(cProfile::Field::GraphicsDetail) : 0;
    return DETAIL_LEVEL_NAMES[std::clamp(detail, 0, 4)];
}

void MyGameManager::AddCamera(cGameCamera* camera)
{
    // The list holds plain pointers and does not own the cameras, so each must be removed before
    // it is destroyed.
    if (camera)
        mCameras.push_back(camera);
}

void MyGameManager::RemoveCamera(cGameCamera* camera)
{
    // Takes out one entry, and a camera that is not listed is no error.
    const auto found = std::find(mCameras.begin(), mCameras.end(), camera);
    if (found != mCameras.end())
        mCameras.erase(found);
}

cGameCamera* MyGameManager::FindListedCamera(cGameCamera* camera) const
{
    if (!camera)
        return nullptr;
    // Compares addresses only and never looks inside the camera, so a caller can check a pointer
    // whose camera may already be gone.
    return std::find(mCameras.begin(), mCameras.end(), camera) != mCameras.end() ? camera : nullptr;
}

VisVector_cl MyGameManager::GetViewPosition() const
{
    return Vision::GetMainCameraPosition();
}

IVFileStreamManager* GetFileManager()
{
    return VisFile_cl::Get().GetManager();
}

namespace
{
// The level's first height map of type 0; none in the editor. Not collected here: this runs
// for every ground query.
const cHeightMap* GroundHeightMap()
{
    if (Vision::IsInEditor())
        return nullptr;
    const cHeightMapRegistry* list = cHeightMapRegistry::Instance();
    if (!list)
        return nullptr;
    // The first match in the list decides, so the order of mSearched matters when a level has
    // several maps of type 0.
    for (const cHeightMap* map : list->mSearched)
        if (map && map->mType == 0)
            return map;
    return nullptr;
}

// A map height this far above the asked point, or farther, is not taken as its ground.
constexpr float HEIGHT_MAP_BELOW_LIMIT = 10000.0f;
}

float MyGameManager::GetTerrainHeight(const VisVector_cl& position) const
{
    // A height map of type 0 replaces the terrain completely; its answer is returned without the
    // fallback below.
    if (const cHeightMap* map = GroundHeightMap())
        return map->GetHeight(position.x, position.y, cHeightMap::NO_HEIGHT, true);
    // Where nothing is known, the ground lies well below the water: the place counts as sea.
    const float fallback = mMission ? mMission->GetWaterHeight() - WATER_GROUND_DROP : NO_WATER_GROUND;
    const VTerrainSectorManager* terrain = VisScene_cl::Get().GetTerrain();
    float height = 0.0f;
    // A missing terrain, a point it does not cover and a height that is not finite all end in the
    // same fallback, so this path returns no NaN from the terrain.
    if (!terrain || !terrain->GetHeightAtWorldPos(position, height) || !std::isfinite(height))
        return fallback;
    return height;
}

float MyGameManager::GetTerrainHeightBelow(const VisVector_cl& position) const
{
    // A height map may hold a roof far above the point: then the point itself is the answer.
    if (const cHeightMap* map = GroundHeightMap())
    {
        const float height = map->GetHeight(position.x, position.y, cHeightMap::NO_HEIGHT, true);
        // For a point at z 100, a map height of 150 is returned as it is, though it lies above the
        // point. A height of 10100 or more gives 100.
        return height - position.z < HEIGHT_MAP_BELOW_LIMIT ? height : position.z;
    }
    // The terrain is one surface: what lies below a point is what lies at its x and y.
    return GetTerrainHeight(position);
}

float MyGameManager::GetGroundHeight(const VisVector_cl& position) const
{
    const float water = mMission ? mMission->GetWaterHeight() : NO_WATER_GROUND;
    // Over the sea the water surface counts as ground, so the result is never below the water
    // level.
    return std::max(GetTerrainHeight(position), water);
}

float MyGameManager::GetGroundHeightBelow(const VisVector_cl& position) const
{
    const float water = mMission ? mMission->GetWaterHeight() : NO_WATER_GROUND;
    // The water still sets the lower bound here: a point under the surface gets the water's
    // height, not its own.
    return std::max(GetTerrainHeightBelow(position), water);
}

void MyGameManager::SnapToTerrain(VisVector_cl& position) const
{
    const float height = GetTerrainHeight(position);
    // A height that is not finite leaves the position untouched, so it cannot spread into the
    // caller's coordinates.
    if (std::isfinite(height))
        position.z = height;
}

void MyGameManager::SnapToGround(VisVector_cl& position) const
{
    // Differs from SnapToTerrain over water, where the position is put on the surface and not on
    // the sea floor.
    const float height = GetGroundHeight(position);
    if (std::isfinite(height))
        position.z = height;
}
