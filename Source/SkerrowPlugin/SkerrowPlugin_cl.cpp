/*
 * Starts and stops the plug-in for the engine, and orders particle groups for drawing. InitPlugin
 * registers the module, fills the level table and then installs the handlers and hooks.
 * DeInitPlugin shuts the game manager down first, strips the renderer nodes and takes the hooks
 * back before it unregisters the module. The sorter packs distance and priority into one integer
 * per group and sorts entries in a static array, so two sorts must not run at the same time.
 */
#include "physics/PhysicsRegistration.h"
#include "SkerrowPlugin_cl.h"
#include "render/cSpotlightDef.h"

#include "Vision/VisRendererNode_cl.h"

#include "SkerrowModule.h"

#include "MyGameManager.h"
#include "ai/units/AiUnitsRegistration.h"
#include "core/cLevelArchiveList.h"
#include "entities/cBaseEntity.h"
#include "entities/cPhysXEntity.h"
#include "mission/cLevelTable.h"
#include "mission/cMission.h"
#include "player/cScreenFade.h"
#include "weapons/cBullet.h"

#include "Vision/VActionManager.h"
#include "Vision/VModule.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisObject3D_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
SkerrowPlugin_cl gPlugin;
MySorter gSorter;

struct cSortEntry
{
    VisParticleGroup_cl* mGroup;
    int32_t mKey;
    int32_t mIndex;  // ties keep the engine's order, so every frame sorts alike
};

// Holds 32768 entries of 16 bytes with 64-bit pointers, 512 KB in all, which is a heavy load for a
// stack.
cSortEntry gScratch[MySorter::MAX_GROUPS];
}

VModule gSkerrowModule(0x01000100, "SkerrowPlugin", "Harlowind", "SkerrowPlugin", &gPlugin);

VModule& GetSkerrowModule() { return gSkerrowModule; }

void SkerrowPlugin_cl::InitPlugin()
{
    // A failed registration is only reported; the rest of the start still runs.
    if (!VModule::RegisterModule(&gSkerrowModule))
        VisError_cl::Get().Warning("SkerrowPlugin: the module could not be registered");
    if (!cLevelTable::SetGameLevels())
        VisError_cl::Get().Warning("SkerrowPlugin: the level table could not be filled");
    cLevelArchiveList::CreateInstance();
    MyGameManager::GlobalManager().OneTimeInit();
    BaseEntity_RegisterMessageHandlers();
    AiUnits_Register();
    Physics_Register();
    Bullet_RegisterMessageHandlers();
    cMission::RegisterMissionHandlers();
    PhysXEntity_InstallNotifySwitch();
    VisParticleGroup_cl::SetParticleGroupSorter(&gSorter);
    if (!Vision::GetActionManager().RegisterModule(&gSkerrowModule))
        VisError_cl::Get().Warning("SkerrowPlugin: the console commands could not be registered");
}

void SkerrowPlugin_cl::DeInitPlugin()
{
    MyGameManager::GlobalManager().OneTimeDeInit();
    // The post-processors are the plug-in's classes: none may outlive it on a node.
    for (int slot = 0; slot < VisRendererNode_cl::MAX_NODES; ++slot)
        if (VisRendererNode_cl* node = VisRendererNode_cl::GetRendererNode(slot))
            node->RemoveAllComponents();
    ReleaseLightAttenuationTexture();
    ScreenFade_Shutdown();
    PhysXEntity_UninstallNotifySwitch();
    // A sorter that someone else has installed since then stays in place.
    if (VisParticleGroup_cl::GetParticleGroupSorter() == &gSorter)
        VisParticleGroup_cl::SetParticleGroupSorter(nullptr);
    // The console must not run commands of a plug-in that is going away.
    Vision::GetActionManager().UnregisterModule(&gSkerrowModule);
    VModule::UnregisterModule(&gSkerrowModule);
    cLevelArchiveList::DestroyInstance();
    cLevelTable::Clear();
}

// Squared distance fills the upper bits and the inverted priority the low four. At 100 units the
// square is 10000, so priority 3 gives 10000 | 12 = 10012 and priority 5 gives 10010: the larger
// key, priority 3, is drawn first.
int MySorter::SortKey(const VisParticleGroup_cl& group, const VisVector_cl& cameraPosition)
{
    const VisVector_cl reference =
        group.GetParent() ? group.GetParent()->GetPosition() : group.GetBoundingBoxCentre();
    const double dx = static_cast<double>(reference.x) - cameraPosition.x;
    const double dy = static_cast<double>(reference.y) - cameraPosition.y;
    const double dz = static_cast<double>(reference.z) - cameraPosition.z;
    double distanceSq = dx * dx + dy * dy + dz * dz;
    // Far or broken positions must not spill into the priority bits or overflow.
    if (!(distanceSq >= 0.0))
        distanceSq = 0.0;
    // The square reaches this limit at about 46341 units; groups beyond that differ only by
    // priority.
    distanceSq = std::min(distanceSq, static_cast<double>(INT32_MAX));
    // Clearing four bits makes room for the priority and treats squared distances within the same
    // block of 16 as equal.
    const int32_t distanceBits = static_cast<int32_t>(distanceSq) & ~0xF;
    const int priority = std::clamp<int>(group.GetSortPriority(), 0, 15);
    return distanceBits | (15 - priority);
}

void MySorter::SortParticleGroups(int count, VisParticleGroup_cl** groups)
{
    if (!groups || count <= 1)
        return;
    const int sorted = std::min(count, MAX_GROUPS);
    const VisVector_cl& camera = Vision::GetMainCameraPosition();
    // Null entries get the smallest key, which puts them behind all real groups in the sorted
    // part.
    for (int i = 0; i < sorted; ++i)
        gScratch[i] = {groups[i], groups[i] ? SortKey(*groups[i], camera) : INT32_MIN, i};
    std::sort(gScratch, gScratch + sorted, [](const cSortEntry& a, const cSortEntry& b) {
        return a.mKey != b.mKey ? a.mKey > b.mKey : a.mIndex < b.mIndex;
    });
    for (int i = 0; i < sorted; ++i)
        groups[i] = gScratch[i].mGroup;
}

IVisPlugin_cl* GetEnginePlugin() { return &gPlugin; }
IVisPlugin_cl* GetEnginePlugin_SkerrowPlugin() { return &gPlugin; }
