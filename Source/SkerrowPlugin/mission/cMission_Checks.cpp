// The script's level settings: the flight-limit checks, water, the level's daytime and
// climate, score values, reverb, the ground-hit material, tree waving, and the markers of
// objectives. Every peer's script calls them and nothing travels.
#include "mission/cMission.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "audio/cSoundManager.h"
#include "states/cSplitScreenState.h"
#include "entities/cBaseEntity.h"
#include "mission/MissionUtilities.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cWaterSurface.h"
#include "physics/cEffectSystem.h"
#include "player/cPlayer.h"
#include "render/TreeWave.h"
#include "ui/cPlayerHud.h"
#include "weapons/GroundHitMaterial.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <cmath>
#include <cstring>
#include <strings.h>
#include <utility>
#include <vector>

namespace
{
constexpr int OBJECTIVE_MARKER_CLEARED_SLOTS = 255;
constexpr float MARKER_START_DISTANCE = 100000000.0f;
constexpr float MARKER_MAX_DISTANCE = 1000000.0f;

const char* Text(const char* text) { return text ? text : ""; }

void SetHudMarkerOfBothPlayers(const VisVector_cl& position, int type, int slot)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    for (int i = 0; i < MyGameManager::PLAYER_COUNT; ++i)
        if (cPlayer* player = game.GetPlayer(i))
            if (cPlayerHud* hud = player->GetHud())
                hud->SetMarker(position.x, position.y, position.z, type, slot, -1);
}

// A marker shows only over what still counts: an entity while alive, a unit while active too.
bool ShowsMarker(const cPhysXEntity& entity)
{
    if (const auto* base = dynamic_cast<const cBaseEntity*>(&entity); base && !base->IsAlive())
        return false;
    if (const auto* unit = dynamic_cast<const cAiUnit*>(&entity))
        return unit->IsActive();
    return true;
}

VisVector_cl MarkerPosition(const cPhysXEntity& entity)
{
    return entity.GetActor() ? entity.GetPhysicsPosition() : entity.GetPosition();
}
}

// ---- Flight-limit checks: the player's helicopter keeps to each only while it is on.

void cMission::CheckLevelBorder(bool on) { MyGameManager::GlobalManager().mCheckLevelBorder = on; }
void cMission::CheckMaxHeight(bool on) { MyGameManager::GlobalManager().mCheckMaxHeight = on; }
void cMission::CheckWaterHeight(bool on) { MyGameManager::GlobalManager().mCheckWaterHeight = on; }
void cMission::CheckTerrainAvoidance(bool on) { MyGameManager::GlobalManager().mCheckTerrainAvoidance = on; }

void cMission::StartLevelSettings()
{
    // The four checks are the level load's (MyGameManager::ResetMissionChecks).
    mMeshUnloadingForActionAreas = false;
    GetSoundManager()->SetMasterVolume(1.0f);
    CacheWaterHeight();
    ResetGroundHitMaterial();
    const VisScene_cl& scene = VisScene_cl::Get();
    for (int i = 0; i < scene.GetStaticMeshInstanceCount(); ++i)
        ApplyFarClipToStaticMesh(scene.GetStaticMeshInstance(i));
}

// ---- Water

bool cMission::IsUnderWater(const char* names) const
{
    cBaseEntity* list[64];
    int found = 0;
    (void)FindEntitiesByScriptNames64(names, list, found, "IsUnderWater");
    const float water = GetWaterHeight();
    for (int i = 0; i < found; ++i)
        if (list[i]->IsAlive() && list[i]->GetPosition().z < water)
            return true;
    return false;
}

bool cMission::SetWaterHeight(float height)
{
    if (!std::isfinite(height))
    {
        VisError_cl::Get().Warning("SetWaterHeight: %g is no height; the water stays where it was", height);
        return false;
    }
    mWaterHeight = height;
    mWaterHeightValid = true;
    return true;
}

void cMission::SetWaterName(const char* name)
{
    // The surface is looked up again by the new name; a level without water surfaces keeps
    // the height it has.
    mWaterName = Text(name);
    mWaterHeightValid = false;
    CacheWaterHeight();
}

void cMission::CacheWaterHeight()
{
    // Asked every step by bullets, drivers and buoyancy: a level without water walks nothing.
    if (mWaterHeightValid || cWaterSurface::GetExistingCount() == 0)
        return;
    const cWaterSurface* first = nullptr;
    const cWaterSurface* named = nullptr;
    VisGame_cl& game = Vision::Game();
    for (int i = 0; i < game.GetEntityCount() && !named; ++i)
        if (const auto* water = dynamic_cast<const cWaterSurface*>(game.GetEntity(i)))
        {
            if (!first)
                first = water;
            if (strcasecmp(water->GetObjectKey(), mWaterName.AsChar()) == 0)
                named = water;
        }
    const cWaterSurface* surface = named ? named : first;
    if (surface && std::isfinite(surface->GetPosition().z))
    {
        mWaterHeight = surface->GetPosition().z;
        mWaterHeightValid = true;
    }
}

float cMission::GetWaterHeight()
{
    CacheWaterHeight();
    return mWaterHeight;
}

// ---- The level's daytime and climate choose the effects' variants.

void cMission::SetLevelParameters(const char* daytime, const char* climate)
{
    const char* day = Text(daytime);
    const char* land = Text(climate);
    if (std::strcmp(day, "day") == 0)
        mLevelDaytime = 1;
    else if (std::strcmp(day, "night") == 0)
        mLevelDaytime = 0;
    if (std::strcmp(land, "savanna") == 0)
        mLevelClimate = 1;
    else if (std::strcmp(land, "highland") == 0)
        mLevelClimate = 2;
    cEffectSystem::Get().SetLevelParameters(mLevelDaytime == 1, mLevelClimate);
}

// ---- Units, sound, ground hits and trees

void cMission::SetScoreValue(const char* names, float value)
{
    if (!std::isfinite(value))
        return;
    cBaseEntity* list[64];
    int found = 0;
    (void)FindEntitiesByScriptNames64(names, list, found, "SetScoreValue");
    for (int i = 0; i < found; ++i)
        list[i]->SetScoreValue(value);
}

void cMission::SetReverb(const char* presetName) { GetSoundManager()->SetReverb(presetName); }

bool cMission::SetGroundHitMaterial(int material)
{
    if (::SetGroundHitMaterial(material))
        return true;
    VisError_cl::Get().Warning("SetGroundHitMaterial: %d is no material; the ground keeps its own", material);
    return false;
}

bool cMission::SetTreeWaveRadius(float radius) { return TreeWave_SetRadius(radius); }

void cMission::SetEnableTreeWave(const char* names, bool on)
{
    cSplitScreenState* play = cSplitScreenState::Instance();
    if (!play)
        return;
    cBaseEntity* list[64];
    int found = 0;
    (void)FindEntitiesByScriptNames64(names, list, found, "SetEnableTreeWave");
    for (int i = 0; i < found; ++i)
        if (!play->SetTreeWaveEntity(list[i], on))
            VisError_cl::Get().Warning("SetEnableTreeWave: trees wave around %d entities at most; %s is left out",
                                       cSplitScreenState::TREE_WAVE_CAPACITY,
                                       VPrintableText(Text(list[i]->GetObjectKey())).c_str());
}

// ---- Markers of objectives

void cMission::AddMarkerToObjective(const char* identifier, int type, const char* entityKey, float height)
{
    const int index = FindObjective(identifier);
    if (index < 0)
        return;
    if (mObjectives[static_cast<size_t>(index)].mMarkers.size() >= static_cast<size_t>(MAX_MARKERS_PER_OBJECTIVE))
    {
        static int refusals = 0;
        MissionUtilities_RefuseFull(refusals, "AddMarkerToObjective: the objective", MAX_MARKERS_PER_OBJECTIVE);
        return;
    }
    cObjective::cMarker marker;
    marker.mEntityKey = Text(entityKey);
    marker.mType = type;
    marker.mHeight = std::isfinite(height) ? height : 0.0f;
    // An empty key names nothing; the set is kept all the same, as a script may count on it.
    if (entityKey && entityKey[0])
    {
        VisGame_cl& game = Vision::Game();
        for (int i = 0; i < game.GetEntityCount(); ++i)
        {
            VisBaseEntity_cl* entity = game.GetEntity(i);
            const char* key = entity ? entity->GetObjectKey() : nullptr;
            if (key && std::strcmp(key, entityKey) == 0)
                if (auto* physical = dynamic_cast<cPhysXEntity*>(entity))
                    marker.mEntities.emplace_back(physical);
        }
    }
    mObjectives[static_cast<size_t>(index)].mMarkers.push_back(std::move(marker));
}

void cMission::ShowObjectiveMarkers()
{
    for (int slot = 0; slot < OBJECTIVE_MARKER_CLEARED_SLOTS; ++slot)
        SetHudMarkerOfBothPlayers(VisVector_cl(0.0f, 0.0f, 0.0f), 0, slot);
    const int root = FindObjective(mExclusiveRootObjective.AsChar());
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    const auto* unit = player ? dynamic_cast<const cPhysXEntity*>(player->GetControlledUnit()) : nullptr;
    if (root < 0 || !unit)
        return;
    const VisVector_cl from = unit->GetPhysicsPosition();
    int counter = 0;
    // Each record once: a parent chain that loops (the parent setter refuses one) still ends.
    std::vector<char> visited(mObjectives.size(), 0);
    std::vector<int> pending{root};
    while (!pending.empty())
    {
        const int index = pending.back();
        pending.pop_back();
        if (visited[static_cast<size_t>(index)])
            continue;
        visited[static_cast<size_t>(index)] = 1;
        const cObjective& objective = mObjectives[static_cast<size_t>(index)];
        if (objective.mState == os_Inactive)
            continue;
        for (const cObjective::cMarker& marker : objective.mMarkers)
        {
            const cPhysXEntity* best = nullptr;
            float bestDistance = MARKER_START_DISTANCE;
            for (const cEntityHandle& handle : marker.mEntities)
            {
                const auto* entity = dynamic_cast<const cPhysXEntity*>(handle.Get());
                if (!entity || !ShowsMarker(*entity))
                    continue;
                const VisVector_cl at = MarkerPosition(*entity);
                const float distance = std::hypot(at.x - from.x, at.y - from.y);
                if (distance < bestDistance)
                {
                    best = entity;
                    bestDistance = distance;
                }
            }
            if (!best || bestDistance >= MARKER_MAX_DISTANCE)
                continue;
            VisVector_cl at = MarkerPosition(*best);
            at.z += marker.mHeight;
            SetHudMarkerOfBothPlayers(at, marker.mType, counter & 0xFF);
            ++counter;
        }
        // The children in index order: pushed last to first.
        std::vector<int> children;
        (void)CollectObjectiveChildren(objective.mIdentifier.AsChar(), &children);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(*child);
    }
}
