// The script's environment commands: view distance, collected effects and lights, LOD
// areas, terrain sectors, resources and effect precaching. Every peer's script calls them
// and nothing travels.
#include "mission/cMission.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/ground/cRailLinks.h"
#include "ai/units/cUnitRegistry.h"
#include "states/cGameState.h"
#include "core/ScriptFileName.h"
#include "core/cCustomFileSystem.h"
#include "core/cZipCache.h"
#include "entities/BaseEntityLists.h"
#include "entities/cBaseEntity.h"
#include "physics/cEffectSystem.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisParticleGroupManager_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisRendererNode_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/VisStaticMeshInstance_cl.h"
#include "Vision/VisTextureManager_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The GetType value that SetFarClip passes over, so lights of this type keep their fade range when
// the view distance changes.
constexpr int DIRECTIONAL_LIGHT = 3;
constexpr int FOG_LOOKUP_ENTRIES = 24;
// PrecacheEffect redraws on the 10th, 20th, 30th accepted call and so on, while a level loads.
constexpr int PRECACHE_CALLS_PER_REDRAW = 10;

// The collections hold a reference to each member, so an index read later never finds a
// freed effect or light.
std::vector<VSmartPtr<VisParticleEffect_cl>>& CollectedParticles()
{
    // Built on the first call and shared by every cMission, not held per mission. The references
    // therefore last until the next collect or ClearCollectedEnvironment.
    static std::vector<VSmartPtr<VisParticleEffect_cl>> collected;
    return collected;
}

std::vector<VSmartPtr<VisLightSource_cl>>& CollectedLights()
{
    static std::vector<VSmartPtr<VisLightSource_cl>> collected;
    return collected;
}

// A null on either side is no match, so objects without a key are passed over and a null key from
// the script collects nothing.
bool SameKey(const char* objectKey, const char* key) { return objectKey && key && std::strcmp(objectKey, key) == 0; }

// A registered area whose area function is LOD, else null.
cAiArea* LodArea(const char* name)
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry || !name || !name[0])
        return nullptr;
    // The cast gives null both for a name the registry does not know and for an entry that is no
    // cAiArea, so one test covers both.
    auto* area = dynamic_cast<cAiArea*>(registry->FindAreaByObjectKey(name));
    return area && area->GetAreaFunc() == AreaFunc_LOD ? area : nullptr;
}
}

// ---- View distance

void cMission::SetFarClipScale(float scale)
{
    // A scale that is zero, negative or not finite is dropped and the old one stays. A new scale
    // shows at the next SetFarClip or SetFog; distances already handed out are not worked out
    // again here.
    if (std::isfinite(scale) && scale > 0.0f)
        mFarClipScale = scale;
}

void cMission::SetFarClip(float distance)
{
    // The script's distance is scaled first and the product is tested, so a multiplication that
    // overflows is refused as well. With a scale of 0.5, a distance of 2000 gives a far clip of
    // 1000.
    const float farClip = mFarClipScale * distance;
    if (!std::isfinite(farClip) || farClip <= 0.0f)
    {
        VisError_cl::Get().Warning("SetFarClip: %g gives no view distance; nothing changes", distance);
        return;
    }
    // Only the far plane is meant to change. The near plane is read once from the main context, or
    // taken from the last stored value when there is none, and then given to every context and
    // node alike.
    const VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
    const float nearClip = main ? main->GetNearClip() : mNearClip;
    for (int i = 0; i < VisRenderContext_cl::GetContextCount(); ++i)
        if (VisRenderContext_cl* context = VisRenderContext_cl::GetContext(i))
            context->SetClipPlanes(nearClip, farClip);
    for (int slot = 0; slot < VisRendererNode_cl::MAX_NODES; ++slot)
        if (VisRendererNode_cl* node = VisRendererNode_cl::GetRendererNode(slot))
            node->SetClipPlanes(nearClip, farClip);
    // Both members must be stored before the loops below, because ApplyFarClip and
    // ApplyFarClipToStaticMesh read them instead of taking the distance as an argument.
    mNearClip = nearClip;
    mFarClipDistance = farClip;
    VisGame_cl& game = Vision::Game();
    for (int i = 0; i < game.GetEntityCount(); ++i)
        ApplyFarClip(game.GetEntity(i));
    const VisScene_cl& scene = VisScene_cl::Get();
    for (int i = 0; i < scene.GetStaticMeshInstanceCount(); ++i)
        ApplyFarClipToStaticMesh(scene.GetStaticMeshInstance(i));
    for (int i = 0; i < scene.GetLightCount(); ++i)
        if (VisLightSource_cl* light = scene.GetLight(i); light && light->GetType() != DIRECTIONAL_LIGHT)
            (void)ApplyFarClipToFadeRange(light);
    // The base entity list is walked besides the game's own entities. An entity found in both just
    // gets the same distance a second time.
    for (int row = 0; row < BaseEntityList_GetCount(); ++row)
        ApplyFarClip(BaseEntityList_Get(row));
}

void cMission::ApplyFarClipToStaticMesh(VisStaticMeshInstance_cl* instance) const
{
    if (!instance)
        return;
    for (int i = 0; i < instance->GetSubmeshInstanceCount(); ++i)
        instance->GetSubmeshInstance(i)->SetClipSettings(mNearClip, mFarClipDistance);
}

void cMission::ApplyFarClip(VisBaseEntity_cl* entity) const
{
    if (entity)
        entity->SetFarClipDistance(mFarClipDistance);
}

// ---- Fog and sky

namespace
{
// The depth fog of the driving player's view: the main view's renderer node.
VDeferredShadingDepthFog* DrivingPlayersDepthFog()
{
    const VisRendererNode_cl* node = VisRendererNode_cl::GetRendererNode(0);
    return node ? node->GetDepthFog() : nullptr;
}
}

void cMission::SetFog(float firstDistance, float secondDistance, float red, float green, float blue)
{
    VDeferredShadingDepthFog* fog = DrivingPlayersDepthFog();
    if (!fog)
        return;
    // The fog distances take the same scale as the far clip, so fog and view distance stay in
    // proportion. With a scale of 0.5, distances of 200 and 1000 become 100 and 500.
    fog->SetDistances(mFarClipScale * firstDistance, mFarClipScale * secondDistance);
    const VDeferredShadingDepthFog::cPoint start{0.0f, 0.0f};
    const VDeferredShadingDepthFog::cPoint full{0.0f, 1.0f};
    fog->SetCurve(0, &start, 1);
    fog->SetCurve(1, &full, 1);
    // The script gives colours as 0 to 255 and the curves get them divided by 255, so 51 becomes
    // 0.2. The fourth channel is fixed at 1.
    const float channels[4] = {red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f};
    // Each channel gets a curve of one point. The lookup is built after the loop, once all four
    // curves are in place.
    for (int channel = 0; channel < 4; ++channel)
    {
        const VDeferredShadingDepthFog::cPoint point{0.0f, channels[channel]};
        fog->SetColorCurve(channel, &point, 1);
    }
    (void)fog->BuildColorLookup(FOG_LOOKUP_ENTRIES);
}

void cMission::EnableFog(bool on)
{
    if (VDeferredShadingDepthFog* fog = DrivingPlayersDepthFog())
        fog->SetEnabled(on);
}

void cMission::EnableSky(bool on) { VisScene_cl::Get().SetSkyVisible(on); }

// ---- Collected effects and lights

int cMission::CollectParticles(const char* key)
{
    auto& collected = CollectedParticles();
    // Emptied before the search, so a key without a match leaves an empty list and indexes from an
    // earlier collect no longer apply. The returned count is the upper bound for
    // GetParticleFromList.
    collected.clear();
    const VisParticleGroupManager_cl& manager = VisParticleGroupManager_cl::GlobalManager();
    for (int i = 0; i < manager.GetInstanceCount(); ++i)
        if (VisParticleEffect_cl* effect = manager.GetInstance(i); effect && SameKey(effect->GetObjectKey(), key))
            collected.emplace_back(effect);
    return static_cast<int>(collected.size());
}

VisParticleEffect_cl* cMission::GetParticleFromList(int index) const
{
    const auto& collected = CollectedParticles();
    // A script index outside the list gives null instead of reading past the end.
    if (index < 0 || index >= static_cast<int>(collected.size()))
        return nullptr;
    // The plain pointer carries no reference of its own; the list's reference goes with the next
    // collect or clear.
    return collected[static_cast<size_t>(index)].GetPtr();
}

int cMission::CollectLights(const char* key)
{
    auto& collected = CollectedLights();
    // Lights have their own list, so collecting them leaves the collected particles as they were.
    collected.clear();
    const VisScene_cl& scene = VisScene_cl::Get();
    for (int i = 0; i < scene.GetLightCount(); ++i)
        if (VisLightSource_cl* light = scene.GetLight(i); light && SameKey(light->GetObjectKey(), key))
            collected.emplace_back(light);
    return static_cast<int>(collected.size());
}

VisLightSource_cl* cMission::GetLightFromList(int index) const
{
    const auto& collected = CollectedLights();
    if (index < 0 || index >= static_cast<int>(collected.size()))
        return nullptr;
    return collected[static_cast<size_t>(index)].GetPtr();
}

void cMission::EnableLight(const char* key, bool on)
{
    (void)CollectLights(key);
    // The call above has replaced the list that GetLightFromList reads, so a script that collected
    // other lights must collect them again after EnableLight. A key without a match leaves the
    // loop nothing to do.
    for (const auto& light : CollectedLights())
        light->SetVisibleBitmask(on ? 0xFFFFFFFFu : 0u);
}

void cMission::ClearCollectedEnvironment()
{
    // Drops the references these lists hold. Until the next collect, both getters return null for
    // every index.
    CollectedParticles().clear();
    CollectedLights().clear();
}

// ---- LOD areas

void cMission::SetLODAreaActive(const char* areaName, bool active)
{
    // An unknown name, or an area with another function, does nothing and gives no warning.
    if (cAiArea* area = LodArea(areaName))
        area->SetUnitsActive(active);
}

void cMission::RemoveUnitFromLODArea(const char* areaName, const char* objectKey)
{
    if (cAiArea* area = LodArea(areaName); area && objectKey && objectKey[0])
        area->RemoveUnitsByObjectKey(objectKey);
}

// ---- Terrain sectors

void cMission::LoadTerrainSectors(const VisVector_cl& position, int radius)
{
    // GetTerrain is reached through a const path, while marking sectors changes the terrain, hence
    // the cast.
    auto* terrain = const_cast<VTerrainSectorManager*>(VisScene_cl::Get().GetTerrain());
    int centreX = 0;
    int centreY = 0;
    // A negative radius, or a position for which the terrain finds no sector, marks nothing.
    if (!terrain || radius < 0 || !terrain->GetSectorAtWorldPos(position, centreX, centreY))
        return;
    // One step count is read up front, so all sectors of this call carry the same stamp.
    const uint32_t now = MyGameManager::GlobalManager().GetStepCount();
    // Cut at the terrain's edges before walking, so a huge radius costs no more than the grid.
    const int firstX = std::max(0, centreX - std::min(radius, terrain->GetSectorCountX()));
    // The radius is cut to the grid size before it is added, which also keeps the sum from
    // overflowing. In a grid 32 wide with centre 5 and radius 10, the columns run from max(0, -5)
    // = 0 to min(31, 15) = 15.
    const int lastX = std::min(terrain->GetSectorCountX() - 1, centreX + std::min(radius, terrain->GetSectorCountX()));
    const int firstY = std::max(0, centreY - std::min(radius, terrain->GetSectorCountY()));
    const int lastY = std::min(terrain->GetSectorCountY() - 1, centreY + std::min(radius, terrain->GetSectorCountY()));
    for (int y = firstY; y <= lastY; ++y)
        for (int x = firstX; x <= lastX; ++x)
            terrain->MarkSectorUsed(x, y, now);
}

void cMission::LoadAllTerrainSectors()
{
    auto* terrain = const_cast<VTerrainSectorManager*>(VisScene_cl::Get().GetTerrain());
    if (!terrain)
        return;
    const uint32_t now = MyGameManager::GlobalManager().GetStepCount();
    for (int y = 0; y < terrain->GetSectorCountY(); ++y)
        for (int x = 0; x < terrain->GetSectorCountX(); ++x)
            terrain->MarkSectorUsed(x, y, now);
}

// ---- Resources

void cMission::PurgeResources()
{
    // Textures still in use stay loaded, while the zip cache is emptied as a whole if there is
    // one.
    VisTextureManager_cl::GlobalManager().PurgeUnused();
    if (cCustomFileSystem* files = cCustomFileSystem::Instance())
        if (cZipCache* cache = files->GetCache())
            cache->Clear();
}

bool cMission::PrecacheEffect(const char* fileName, size_t length)
{
    // A refused name returns before the counter, so it does not move the redraw rhythm. True means
    // that the name was accepted; the result of the request itself is not passed on.
    if (!ScriptFileName_Check(fileName, length, "PrecacheEffect"))
        return false;
    // A level script precaching many effects keeps the loading screen alive.
    if ((mPrecacheCount + 1) % PRECACHE_CALLS_PER_REDRAW == 0 && cGameState::IsLevelLoading())
        (void)MyGameManager::GlobalManager().RefreshLoadingScreen(true);
    (void)cEffectSystem::Get().RequestParticleEffect(fileName);
    // Raised after the redraw test, which is why that test adds 1: with 9 calls counted, the 10th
    // sees 10 % 10 == 0.
    ++mPrecacheCount;
    return true;
}

// ---- Areas and paths

cAiArea* cMission::FindArea(const char* name) const
{
    if (!name || !name[0])
        return nullptr;
    // Searches the game's entities, not the unit registry that LodArea asks. The first entity with
    // the key decides, and the result is null if it is not an area.
    VisGame_cl& game = Vision::Game();
    for (int i = 0; i < game.GetEntityCount(); ++i)
        if (VisBaseEntity_cl* entity = game.GetEntity(i); entity && SameKey(entity->GetObjectKey(), name))
            return dynamic_cast<cAiArea*>(entity);
    return nullptr;
}

VisVector_cl cMission::GetPathFirstPos(const char* areaName) const
{
    const cAiArea* area = FindArea(areaName);
    // An unknown area gives the origin.
    return area ? area->GetStartPoint() : VisVector_cl(0.0f, 0.0f, 0.0f);
}

void cMission::SetNextPath(const char* path, const char* next, int table)
{
    VisScene_cl& scene = VisScene_cl::Get();
    VisPath_cl* first = path && path[0] ? scene.SearchPath(path) : nullptr;
    if (!first)
        return;
    // An empty or unknown next name hands a null second path to the link table, whereas a missing
    // first path ends the call above without a warning.
    VisPath_cl* second = next && next[0] ? scene.SearchPath(next) : nullptr;
    if (!cRailLinks::Get().SetNextPath(first, second, table))
        VisError_cl::Get().Warning("SetNextPath %s: link tables are 0-%d, not %d", VPrintableText(path).c_str(),
                                   cRailLinks::TABLE_COUNT - 1, table);
}
