#include "mission/cMission.h"
#include "render/cTreeComponent.h"

#include "ai/ground/InfantryAnimationTables.h"

#include "Vision/VisGame_cl.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/Vision.h"

#include "entities/cEntityVisibility2.h"

#include "entities/cCopyTransformToVision.h"

#include "entities/cEntityMeshLoader.h"

#include "audio/cMusicManager.h"
#include "audio/cSoundManager.h"
#include "ui/cGuiOverlay.h"
#include "ui/cHealthIndicator.h"
#include "mission/cRefuel.h"
#include "mission/cLevelTable.h"
#include "core/DebugLog.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "states/cGameState.h"
#include "MyGameManager.h"
#include "entities/EntityClassRegistry.h"
#include "weapons/cBulletClass.h"
#include "net/cNetworkManager.h"
#include "player/cFreeGameCamera.h"
#include "player/cGameCamera.h"
#include "player/cPathWalkerCamera.h"
#include "player/cPlayer.h"
#include "entities/cVornHelper.h"
#include "mission/cMissionScript.h"
#include "render/cFakeLightBatch.h"
#include "Vision/VInputMap.h"
#include "Vision/VPostProcessToneMapping.h"
#include "mission/cScriptEventQueue.h"
#include "Vision/VisBaseEntity_cl.h"
#include "entities/cComponentManagerBase.h"
#include "entities/cComponentManagerBase2.h"
#include "entities/cEntityAttachment.h"
#include "entities/cEntityNotifyQueue.h"
#include "entities/PendingDestruction.h"
#include "entities/cIndestructibleStatic.h"
#include "entities/cPhysXEntity.h"
#include "physics/cCopyPhysicsToRender.h"
#include "ai/heli/BossAndHeliBehaviours.h"
#include "ai/units/TeamRelations.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cUnitRegistry.h"
#include "ai/ground/InfantrySoundTimers.h"
#include "render/cObjectGridCuller.h"
#include "entities/BaseEntityLists.h"
#include "entities/cBaseEntity.h"
#include "entities/cSpatialGrid.h"
#include "entities/tComponentManagerTable.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisScene_cl.h"
#include "physics/cBuildingParts.h"
#include "physics/cDebrisLimiter.h"
#include "physics/MaxForceMul.h"

#include "SkerrowModule.h"
#include "Vision/VVarTableRegistration.h"
#include "weapons/WeaponLevelSettings.h"
#include "weapons/cLaserBulletManager.h"

#include <algorithm>
#include <cmath>

namespace
{
cMusicManager* gMusicManager = nullptr;
// The game's effects fade in over the first 100 steps of play, 0.01 a step (counted in steps, so
// the last one lands on 1 exactly).
int gMissionSoundFadeSteps = 100;
constexpr int SOUND_FADE_STEPS = 100;
// The level-start grid walk asks for a loading-screen redraw after every this many entities.
constexpr int ENTITIES_PER_LOADING_REFRESH = 200;
}

V_IMPLEMENT_SERIAL(cMission, VisTypedEngineObject_cl, 0, &gSkerrowModule)
// Scripts reach the mission by its engine type; it has no variables of its own.
V_START_VAR_TABLE(cMission, VisTypedEngineObject_cl, "cMission", 0, nullptr)
V_END_VAR_TABLE

cMission::cMission() = default;
cMission::~cMission() = default;

bool cMission::IsHost() const
{
    const cNetworkManager* network = cNetworkManager::Instance();
    return !network || network->IsHost();
}

void cMission::ReloadAllConfig()
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings)
        return;
    settings->Reload();
    EntityClassRegistry_ReloadAll(*settings);
    // The live entities copied their values when configured; they take the new ones now.
    for (int row = 0; row < BaseEntityList_GetCount(); ++row)
        if (cBaseEntity* entity = BaseEntityList_Get(row))
            entity->ReapplyEntityClass();
    // The players take their units again, so what they copied from the settings is fresh.
    for (int i = 0; i < MyGameManager::PLAYER_COUNT; ++i)
        if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(i); player && player->GetControlledUnit())
        {
            const cEntityHandle unit(player->GetControlledUnit());
            player->SetControlledUnit(nullptr);
            player->SetControlledUnit(unit.Get());
        }
}

void cMission::ActivateFreeCamera(bool on, bool movie)
{
    if (on || mFreeCameraForced)
    {
        if (!mFreeCamera)
            mFreeCamera = GetFreeGameCamera();
        // Without a free camera the view stays where it is rather than going blank.
        if (mFreeCamera && mActiveCamera != mFreeCamera)
        {
            mCameraBeforeFreeCamera = mActiveCamera;
            mFreeCamera->Reset();
            mActiveCamera = mFreeCamera;
        }
        mMovieCamera = movie;
        return;
    }
    if (mCameraBeforeFreeCamera)
    {
        mCameraBeforeFreeCamera->Reset();
        mActiveCamera = mCameraBeforeFreeCamera;
        mCameraBeforeFreeCamera = nullptr;
    }
    mMovieCamera = false;
}

namespace
{
// Unbound in the trigger table: only an input map that binds it reaches the toggle.
constexpr int DEBUG_DRAW_TRIGGER = 22;
}

void cMission::Update()
{
    cBuildingParts::ResetCreationBudget();
    EntityMeshStreaming_CaptureCamera();
    if (cVornHelper* helper = cVornHelper::GetCurrent())
        if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0))
            if (player->ReadInputValue(DEBUG_DRAW_TRIGGER) > 0.1f)
                helper->ToggleDebugDraw();
    // The camera is published for a level that runs nothing else, a failed script's.
    if (!IsLevelRunning())
        return;
    // Bodies moved in the last physics step: their models follow before anything reads them.
    CopyPhysicsToRender_StepPass();
    // Once the result has taken effect the units stop thinking.
    if (!IsMissionEndDelayOver())
    {
        ComponentManagers_UpdateFrameList();
        ComponentManagers2_UpdateGroupA();
    }
    // Tracers in flight still land after the result.
    cLaserBulletManager::Instance().ProcessExpired();
    TimedInvulnerability_Step(COMPONENT_STEP_SECONDS);
    TickInfantrySoundTimers();
    CopyTransformToVision_StepPass();
    EntityVisibility_StepPass();
    EntityNotifyQueue_Flush();
    EntityAttachments_Update(EntityAttachments_Get());
    PendingDestruction_Process();
    cDebrisLimiter::Get().RemoveOneHiddenPart();
    if (cGameState::GetRequestedGameState() == cGameState::PLAY)
        StepLevel();
    if (cGameState::GetRequestedGameState() == cGameState::PLAY)
        StepAmbience();
    if (cGameState::GetRequestedGameState() == cGameState::PLAY)
    {
        if (gMissionSoundFadeSteps < SOUND_FADE_STEPS)
            GetSoundManager()->SetSoundFade(float(++gMissionSoundFadeSteps) / SOUND_FADE_STEPS);
        GetMusicManager()->Update();
    }
}

void cMission::RenderFrameTick(float frameSeconds)
{
    ComponentManagers_UpdateRenderList(frameSeconds);
    ComponentManagers2_UpdateGroupB(frameSeconds);
    UpdateUnitMarkers();
    UpdatePathMarkers();
    if (cUnitRegistry* registry = cUnitRegistry::Instance())
        registry->UpdateWeaponDebugDisplay();
    if (cRefuel* refuel = cRefuel::Find())
        refuel->RenderRotors(frameSeconds);
    if (cVornHelper* helper = cVornHelper::GetCurrent())
        helper->DrawDebug();
}

void cMission::Reset()
{
    SetGameSpeedMultiplier(1.0f);
    cNetworkManager* network = cNetworkManager::Instance();
    if (network)
        network->SetState(cNetworkManager::STATE_LEVEL_LOADING);
    cHealthIndicator::Instance().Stop();
    if (cGuiOverlay* overlay = cGuiOverlay::Instance())
        overlay->StopAllVoiceEvents();
    ComponentManagers_ResetAll();
    ComponentManagers2_ResetAll();
    if (cUnitRegistry* registry = cUnitRegistry::Instance())
    {
        registry->FreeLookupTables();
        registry->Clear();
    }
    ObjectGrid_Destroy();
    cIndestructibleStatic::ResetTable();
    EntityAttachments_Get().clear();
    cPhysXEntity::ClearGlobalLists();
    ResetLevelScript();
    ResetObjectiveMarkers();
    ClearCollectedEnvironment();
    GetSoundManager()->ReloadEventProject();
    SetReverb(nullptr);
    GetMusicManager()->StopAll();
    GetSoundManager()->SetMusicFade(1.0f);
    GetSoundManager()->SetGameCategoryVolume(1.0f);
    GetSoundManager()->SetSoundFade(1.0f);
    ResetAmbience();
    mStartedLevel = nullptr;
    cDebrisLimiter::Get().Reset();
    cLaserBulletManager::Instance().Reset();
    // The level's glow sprites go with it; the next load makes a fresh batch.
    FakeLights_Clear();
    // Leaving the loading state releases every queue the level still held.
    if (network)
        network->SetState(cNetworkManager::STATE_NO_SESSION);
}

namespace
{
constexpr int GAME_MODE_COOP = 1;

// The border grows to hold the terrain's box: x and y from its sectors, z from its heights.
void WidenBoxToTerrain(float border[6], const VTerrainSectorManager& terrain)
{
    const float minX = terrain.GetOriginX();
    const float minY = terrain.GetOriginY();
    const float maxX = minX + terrain.GetSectorCountX() * terrain.GetSectorSize();
    const float maxY = minY + terrain.GetSectorCountY() * terrain.GetSectorSize();
    float lowest = 0.0f;
    float highest = 0.0f;
    bool any = false;
    for (int y = 0; y < terrain.GetSampleCountY(); ++y)
        for (int x = 0; x < terrain.GetSampleCountX(); ++x)
        {
            const float height = terrain.GetSample(x, y);
            if (!std::isfinite(height))
                continue;
            lowest = any ? std::min(lowest, height) : height;
            highest = any ? std::max(highest, height) : height;
            any = true;
        }
    if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY))
        return;
    const float low[3] = {minX, minY, lowest};
    const float high[3] = {maxX, maxY, highest};
    for (int axis = 0; axis < 3; ++axis)
    {
        if (axis == 2 && !any)
            break;
        border[axis] = std::min(border[axis], low[axis]);
        border[axis + 3] = std::max(border[axis + 3], high[axis]);
    }
}
}

void cMission::StartLevel(const cLevelInfo* level)
{
    mStartedLevel = level;
    ++mLevelStarts;
    ResetObjectiveMarkers();
    SetGameSpeedMultiplier(1.0f);
    MyGameManager& game = MyGameManager::GlobalManager();
    if (cSettingsDatabase* settings = game.GetSettings())
    {
        ReadBalanceFactors(*settings);
        WeaponLevelSettings_Read(*settings);
    }
    mCampaignNumber = GetLevelCampaignNumber(level);
    // Relations a level's script added never carry into the next level.
    TeamRelation_Reset();
    HeliBehaviours_ResetLevelShared();
    // Sequences found on the last level's models are not the next one's.
    ClearInfantryAnimCache();
    StartLevelSettings();
    // The new scene's renderer node comes without the last level's post-processors.
    VPostProcessToneMapping::ReleaseFromRendererNode();
    VPostProcessDepthOfField::ReleaseFromRendererNode();
    // The level's defaults come first: what the script's Init sets overrides them.
    StoreDefaultToneMapping();
    StartAmbience();
    gMissionSoundFadeSteps = 0;
    GetSoundManager()->SetMusicFade(1.0f);
    GetMusicManager()->LoadLevelMusic();
    StartLevelScript(level);
    // The level box holds the terrain and whatever border the script's Init gave; the grids
    // cover it with the units as the script left them.
    ObjectGrid_Destroy();
    if (const VTerrainSectorManager* terrain = VisScene_cl::Get().GetTerrain())
    {
        WidenBoxToTerrain(mWorldBorder, *terrain);
        const float* border = mWorldBorder;
        BuildLevelGrids(VisVector_cl(border[0], border[1], border[2]), VisVector_cl(border[3], border[4], border[5]));
    }
    LoadMaxForceMul();
    // Two players at one machine share the fight: the weapons hit as their classes say for
    // co-operative play. The classes are read afresh with each level's scene.
    if (game.GetGameMode() == GAME_MODE_COOP)
        EntityClassRegistry_ForEach(
            [](cEntityClass& configuration, void*)
            {
                if (configuration.HasKind(ENTITY_CLASS_KIND_BULLET))
                    static_cast<cBulletClass&>(configuration).ApplyCoopDamageMul();
            },
            nullptr);
    // The areas find their covers, flee paths and carried objects as the script's Init left them.
    if (cUnitRegistry* registry = cUnitRegistry::Instance())
        for (int row = 0; row < registry->GetAreaCount(); ++row)
            if (auto* area = dynamic_cast<cAiArea*>(registry->GetArea(row)))
                area->InitAfterMissionInit();
    FillObjectiveCues();
    mBurningInfantry.CollectSoldiers();
}

void cMission::BuildLevelGrids(const VisVector_cl& minCorner, const VisVector_cl& maxCorner)
{
    if (cUnitRegistry* registry = cUnitRegistry::Instance())
    {
        if (registry->CreateLookupTables(minCorner, maxCorner, cUnitRegistry::GRID_CELL_SIZE))
        {
            cSpatialGrid* grid = registry->GetEntityGrid();
            const int count = BaseEntityList_GetCount();
            for (int row = 0; row < count; ++row)
            {
                cBaseEntity* entity = BaseEntityList_Get(row);
                if (entity && entity->IsActive() && entity->IsAlive())
                    grid->UpdateCell(entity, entity->GetPosition(), entity->GetGridCell());
                // A long list keeps the loading screen up; the entities after a refused
                // redraw keep the cells they have.
                if (row % ENTITIES_PER_LOADING_REFRESH == 0 && !MyGameManager::GlobalManager().RefreshLoadingScreen(true))
                    break;
            }
        }
        TreeComponents_PlaceInGrid();
    }
    ObjectGrid_Build(minCorner, maxCorner);
}

void cMission::ReadBalanceFactors(cSettingsDatabase& settings)
{
    struct cFactor
    {
        const char* key;
        float* value;
    };
    const cFactor factors[] = {{"BalanceHack_EnemyWeaponDamageMul", &mEnemyWeaponDamageMul},
                               {"BalanceHack_EnemyHPBalanceMul", &mEnemyHPBalanceMul},
                               {"BalanceHack_PlayerWeaponDamageMul", &mPlayerWeaponDamageMul}};
    cSettingsGroup& group = settings.GetGroup("PlayerHack");
    for (const cFactor& factor : factors)
    {
        float value = 1.0f;
        // The enemy HP factor divides damage: zero or worse would make every hit lethal.
        if (group.GetFloat(factor.key, &value) && !(std::isfinite(value) && value > 0.0f))
        {
            DebugLog("PlayerHack.%s = %g is not a positive number, 1 used", factor.key, value);
            value = 1.0f;
        }
        *factor.value = value;
    }
}

VisLightSource_cl* cMission::ApplyFarClipToFadeRange(VisLightSource_cl* light) const
{
    if (!light)
        return nullptr;
    const float farClip = mFarClipDistance;
    const float nearDistance = light->GetFadeNear();
    const float farDistance = light->GetFadeFar();
    if (nearDistance < farDistance && farDistance > 0.0f)
        light->SetFadeDistances(nearDistance * farClip / farDistance, farClip);
    else
        light->SetFadeDistances(farClip, farClip);
    return light;
}

VisLightSource_cl* cMission::CreateLevelLight(const VisVector_cl& position, int type, float radius)
{
    VisLightSource_cl* light = Vision::Game().CreateLight(position, type, radius);
    if (!light)
        return nullptr;
    if (const cMission* mission = MyGameManager::GlobalManager().GetMission())
        (void)mission->ApplyFarClipToFadeRange(light);
    light->SetUseCorona(false);
    return light;
}

void cMission::AddKilledUnit(int32_t handleIndex, int32_t handleSerial)
{
    const int64_t packed = (static_cast<int64_t>(handleIndex) << 32) | static_cast<uint32_t>(handleSerial);
    if (std::find(mKilledUnitsPending.begin(), mKilledUnitsPending.end(), packed) == mKilledUnitsPending.end())
        mKilledUnitsPending.push_back(packed);
}

// One music manager for the game, whichever mission asks first.
cMusicManager* cMission::GetMusicManager()
{
    if (!gMusicManager)
        gMusicManager = new cMusicManager();
    return gMusicManager;
}

void cMusicManager::Destroy()
{
    delete gMusicManager;
    gMusicManager = nullptr;
}

cMusicManager* cMusicManager::FindInstance() { return gMusicManager; }

VisBaseEntity_cl* cMission::FindEntity(const char* name) const
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!name || name[0] == '\0' || !registry)
        return nullptr;
    if (VisBaseEntity_cl* named = FindNamedEntity(name))
        return named;
    if (cRefTargetEntity* area = registry->FindAreaByObjectKey(name))
        return area;
    cBaseEntity* found = nullptr;
    if (registry->FindByObjectKey(name, &found, 1) > 0 && found)
        return found;
    return registry->FindByScriptId(name);
}
