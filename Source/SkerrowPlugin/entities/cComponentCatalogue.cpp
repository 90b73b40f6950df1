/*
 * Describes the component managers in two constant tables and creates them while the plug-in
 * loads. Rows of the fixed table hold a getter for a manager that already has its storage; rows of
 * the heap table hold a function that builds one from a name and a capacity. A static initialiser
 * calls ComponentCatalogue_CreateAll, which walks the fixed table and then the heap table, so row
 * order decides registration order. At compile time, assertions compare heap rows with the
 * constants of their component classes. The two span getters let other code read the tables.
 */
#include "entities/cComponentCatalogue.h"

#include "ai/units/cAiUnitTargetSelectComponent.h"
#include "ai/units/cAnimationComponent.h"
#include "ai/ground/cAnimationInfantryComponent.h"
#include "ai/units/cAnimationSequenceSetComponent.h"
#include "ai/nav/cAutoAreaChange.h"
#include "ai/units/cBirthVehicleDropTimer.h"
#include "ai/units/cBuildingAlertComponent.h"
#include "ai/units/cBirthBuildingComponent.h"
#include "ai/nav/cBirthPathComponent.h"
#include "ai/units/cBirthVehicle.h"
#include "ai/units/cDamagePerSecond.h"
#include "ai/units/cEnterVehicleComponent.h"
#include "ai/behaviours/cFSMControlledCivilComponent.h"
#include "ai/behaviours/cFSMControlledSoldierComponent.h"
#include "ai/heli/cHeliTransportComponent.h"
#include "ai/units/cForceDamage.h"
#include "ai/behaviours/cPanicComponent.h"
#include "ai/units/cRadarDetectComponent.h"
#include "ai/units/cRespawn.h"
#include "ai/ground/cSoldierTransportComponent.h"
#include "ai/units/cThinkAliveComponent.h"
#include "ai/nav/cTrafficComponent.h"
#include "ai/units/cUnitActivateTimer.h"
#include "ai/units/cUnitCollisionComponent.h"
#include "ai/units/cUnitDependencyComponent.h"
#include "ai/units/cUnitGridComponent.h"
#include "ai/units/cReflectorComponent.h"
#include "ai/units/cUnitHighlightComponent.h"
#include "entities/cBoneAttachEffectComponent.h"
#include "entities/cBoneAttachEntityComponent.h"
#include "entities/cChainExplosionMonitorComponent.h"
#include "entities/cCopyTransformToVision.h"
#include "entities/cDelayKillComponent.h"
#include "entities/cDelayedDieEffectComponent.h"
#include "entities/cSelfKill.h"
#include "physics/cEntityLightComponent.h"
#include "physics/cKillEffect.h"
#include "physics/cRagdoll.h"
#include "entities/cEntityMeshLoader.h"
#include "entities/cForceComponent.h"
#include "entities/cFuelComponent.h"
#include "render/cTreeComponent.h"
#include "render/cWireNode.h"
#include "entities/cObjectCarryingTheUnitComponent.h"
#include "entities/cEntityMeshUnloader.h"
#include "entities/cEntityVisibility2.h"
#include "entities/cEntityGridComponent.h"
#include "entities/cImpulseComponent.h"
#include "entities/cInvulnerableComponent.h"
#include "entities/tComponentManager2.h"
#include "entities/tComponentManagerTable.h"
#include "mission/cDropItemToArea.h"
#include "mission/cPickupChangeBombHp.h"
#include "mission/cPickupableComponent.h"
#include "physics/cAiBlastDamageRequest.h"
#include "physics/cBlastTimer.h"
#include "physics/cBuoyancy.h"
#include "physics/cCopyPhysicsToRender.h"
#include "physics/cNoPhysics.h"
#include "physics/cRemoveUnderWater.h"
#include "weapons/cBulletRenderFrameManager.h"
#include "weapons/cLaserBulletManager.h"
#include "weapons/cRaycastManager.h"
#include "weapons/cWeaponComponents.h"

#include <string_view>

namespace
{
using enum eComponentList;
using enum eComponentGroup;

// Serves both tables: a heap row's budget gives -1 the same meaning as a fixed row's.
constexpr int32_t BUDGET_ALL = COMPONENT_BUDGET_ALL;
// Used by two fixed rows, CopyPhysicsToRender and NoPhysics. They are registered in the frame list
// like their neighbours, so they also take a place there.
constexpr int32_t NO_UPDATE = COMPONENT_BUDGET_NO_UPDATE;

// Gives each component type a plain function of one common signature, so that a constant table can
// hold managers of unrelated types. The result is the address of a reference and so is not null.
// The name and capacity have to arrive with the first use of C's manager, because components call
// Instance() without arguments, as cBoneAttachEntityComponent::Update does.
template <class C>
cComponentManagerBase2* CreateHeapManager(const char* name, uint32_t capacity)
{
    return &tComponentManager2<C>::Instance(name, capacity);
}

// Row order is update order within a list, so moving a row changes which manager runs first.
// LaserBullet and BulletRenderFrame go to the render list, the other 29 rows to the frame list;
// the 31 together must fit the registry's 64 places. ComponentCatalogue_CreateAll uses just the
// list and the getter, and the getter takes no arguments, so a capacity or budget edited here does
// not reach the manager through that call. A budget spreads the work: RemoveUnderWater handles 32
// records an update, so 4096 active ones need at least 128 updates.
constexpr cFixedManagerEntry FIXED_MANAGERS[] = {
    {"cEntityGridComponent", "cEntityGridComponentManager", "cEntityGridComponent", "cBaseEntity", 1024, FRAME, BUDGET_ALL, false, &EntityGrid_GetManager},
    {"LaserBullet", "cLaserBulletManager", "cLaserBullet", "cWeaponLaser", 1024, RENDER, BUDGET_ALL, false, &LaserBullet_GetManager},
    {"BirthVehicleDropTimer", "cBirthVehicleDropTimerManager", "cBirthVehicleDropTimer", "cBaseEntity", 32, FRAME, BUDGET_ALL, false, &BirthVehicleDropTimer_GetManager},
    {"KillEffect", "cKillEffectManager", "cKillEffect", "cBaseEntity", 128, FRAME, 10, false, &KillEffect_GetManager},
    {"BulletRenderFrame", "cBulletRenderFrameManager", "cBulletRenderFrame", "cBullet", 256, RENDER, BUDGET_ALL, false, &BulletRenderFrame_GetManager},
    {"cVehiclePickupComponent", "cEnterVehicleComponentManager", "cEnterVehicleComponent", "cMachineGunAI", 128, FRAME, BUDGET_ALL, false, &EnterVehicle_GetManager},
    {"cFSMControlledCivilComponent", "cFSMControlledCivilComponentManager", "cFSMControlledCivilComponent", "cMachineGunAI", 256, FRAME, BUDGET_ALL, false, &FSMControlledCivil_GetManager},
    {"cFSMControlledSoldierComponent", "cFSMControlledSoldierComponentManager", "cFSMControlledSoldierComponent", "cMachineGunAI", 512, FRAME, BUDGET_ALL, false, &FSMControlledSoldier_GetManager},
    {"Panic", "cPanicComponentManager", "cPanicComponent", "cAiUnit", 128, FRAME, BUDGET_ALL, false, &Panic_GetManager},
    {"cSoldierTransportComponent", "cSoldierTransportComponentManager", "cSoldierTransportComponent", "cMachineGunAI", 128, FRAME, BUDGET_ALL, false, &SoldierTransport_GetManager},
    {"BlastTimer", "cBlastTimerManager", "cBlastTimer", "cBaseEntity", 512, FRAME, BUDGET_ALL, false, &BlastTimer_GetManager},
    {"Buoyancy", "cBuoyancyManager", "cBuoyancy", "cPhysXEntity", 128, FRAME, BUDGET_ALL, false, &Buoyancy_GetManager},
    {"CopyPhysicsToRender", "cCopyPhysicsToRenderManager", "cCopyPhysicsToRender", "cPhysXEntity", 8192, FRAME, NO_UPDATE, false, &CopyPhysicsToRender_GetManager},
    {"EntityLightComponent", "cEntityLightComponentManager", "cEntityLightComponent", "cPhysXEntity", 128, FRAME, BUDGET_ALL, false, &EntityLight_GetManager},
    {"NoPhysics", "cNoPhysicsManager", "cNoPhysics", "cPhysXEntity", 2048, FRAME, NO_UPDATE, false, &NoPhysics_GetManager},
    {"PickupChangeBombHp", "cPickupChangeBombHpManager", "cPickupChangeBombHp", "cPhysXEntity", 32, FRAME, BUDGET_ALL, false, &PickupChangeBombHp_GetManager},
    {"Ragdoll", "cRagdollManager", "cRagdoll", "cPhysXEntity", 256, FRAME, BUDGET_ALL, false, &Ragdoll_GetManager},
    {"RemoveUnderWater", "cRemoveUnderWaterManager", "cRemoveUnderWater", "cPhysXEntity", 4096, FRAME, 32, false, &RemoveUnderWater_GetManager},
    {"cDisableUnderWater", "cDisableUnderWaterManager", "cDisableUnderWater", "cPhysXEntity", 4096, FRAME, 32, false, &DisableUnderWater_GetManager},
    {"ForceDamage", "cForceDamageManager", "cForceDamage", "cAiUnit", 128, FRAME, BUDGET_ALL, false, &ForceDamage_GetManager},
    {"BirthVehicle", "cBirthVehicleManager", "cBirthVehicle", "cAiUnit", 256, FRAME, BUDGET_ALL, false, &BirthVehicle_GetManager},
    {"DamagePerSecond", "cDamagePerSecondManager", "cDamagePerSecond", "cAiUnit", 128, FRAME, BUDGET_ALL, false, &DamagePerSecond_GetManager},
    {"Respawn", "cRespawnManager", "cRespawn", "cAiUnit", 256, FRAME, BUDGET_ALL, false, &Respawn_GetManager},
    {"AlertComponent", "cAlertComponentManager", "cAlertComponent", "cAiUnit", 128, FRAME, BUDGET_ALL, false, &Alert_GetManager},
    {"BuildingAlertComponent", "cBuildingAlertComponentManager", "cBuildingAlertComponent", "cStaticBaseEntity", 128, FRAME, BUDGET_ALL, false, &BuildingAlert_GetManager},
    {"cHeliTransportComponent", "cHeliTransportComponentManager", "cHeliTransportComponent", "cHeliAI", 128, FRAME, BUDGET_ALL, false, &HeliTransport_GetManager},
    {"PickupableComponentManager", "cPickupableComponentManager", "cPickupableComponent", "cPhysXEntity", 80, FRAME, 10, true, &Pickupable_GetManager},
    {"RadarDetectComponent", "cRadarDetectComponentManager", "cRadarDetectComponent", "cAiUnit", 128, FRAME, BUDGET_ALL, false, &RadarDetect_GetManager},
    {"Raycast", "cRaycastManager", "cRaycast", "cWeapon", 128, FRAME, 10, false, &Raycast_GetManager},
    {"UnitActivateTimer", "cUnitActivateTimerManager", "cUnitActivateTimer", "cAiUnit", 128, FRAME, 20, false, &UnitActivateTimer_GetManager},
    {"cUnitGridComponent", "cUnitGridComponentManager", "cUnitGridComponent", "cAiUnit", 1024, FRAME, BUDGET_ALL, false, &UnitGrid_GetManager},
};

// The creating function receives a row's name and capacity but not its group or budget, which is
// why the assertions below compare those two with the component class. A positive budget means
// round robin: with all 9000 mesh loader records active, 200 an update makes a full pass take 45
// updates. Such components are updated with dt 0 and cannot measure time from that argument. The
// rows in group NONE (CopyTformToVis., EntityVisibility2 and Tree) are registered and reset, but
// no update group runs them.
constexpr cHeapManagerEntry HEAP_MANAGERS[] = {
    {"EntityMeshLoader", "cEntityMeshLoader", 9000, A, 200, true, &CreateHeapManager<cEntityMeshLoader>},
    {"EntityMeshUnloader", "cEntityMeshUnloader", 5000, A, 300, true, &CreateHeapManager<cEntityMeshUnloader>},
    {"UnitTargetSelectComponent", "cAiUnitTargetSelectComponent", 256, A, 4, true, &CreateHeapManager<cAiUnitTargetSelectComponent>},
    {"cImpulseComponent", "cImpulseComponent", 16, A, BUDGET_ALL, true, &CreateHeapManager<cImpulseComponent>},
    {"Reflector", "cReflectorComponent", 1024, B, BUDGET_ALL, true, &CreateHeapManager<cReflectorComponent>},
    {"AnimationInfantryComponent", "cAnimationInfantryComponent", 256, A, BUDGET_ALL, true, &CreateHeapManager<cAnimationInfantryComponent>},
    {"CopyTformToVis.", "cCopyTransformToVision", 4096, NONE, BUDGET_ALL, true, &CreateHeapManager<cCopyTransformToVision>},
    {"DropItemToArea", "cDropItemToArea", 128, A, BUDGET_ALL, true, &CreateHeapManager<cDropItemToArea>},
    {"EntityVisibility2", "cEntityVisibility2", 16384, NONE, BUDGET_ALL, true, &CreateHeapManager<cEntityVisibility2>},
    {"BoneAttachedEntityComponent", "cBoneAttachEntityComponent", 192, A, BUDGET_ALL, true, &CreateHeapManager<cBoneAttachEntityComponent>},
    {"BoneAttachedEffectComponent", "cBoneAttachEffectComponent", 128, B, BUDGET_ALL, true, &CreateHeapManager<cBoneAttachEffectComponent>},
    {"Traffic", "cTrafficComponent", 512, A, BUDGET_ALL, true, &CreateHeapManager<cTrafficComponent>},
    {"Tree", "cTreeComponent", 4096, NONE, BUDGET_ALL, true, &CreateHeapManager<cTreeComponent>},
    {"AiBlastDamageRequest", "cAiBlastDamageRequest", 256, A, 1, true, &CreateHeapManager<cAiBlastDamageRequest>},
    {"AnimationComponent", "cAnimationComponent", 1024, A, BUDGET_ALL, true, &CreateHeapManager<cAnimationComponent>},
    {"AutoAreaChange", "cAutoAreaChange", 1024, A, BUDGET_ALL, true, &CreateHeapManager<cAutoAreaChange>},
    {"BirthBuildingComponent", "cBirthBuildingComponent", 512, A, BUDGET_ALL, true, &CreateHeapManager<cBirthBuildingComponent>},
    {"BirthPathComponent", "cBirthPathComponent", 128, A, BUDGET_ALL, true, &CreateHeapManager<cBirthPathComponent>},
    {"DriverComponent", "cDriverComponent", 512, A, BUDGET_ALL, true, &CreateHeapManager<cDriverComponent>},
    {"FSMComponent", "cFSMComponent", 1024, A, BUDGET_ALL, true, &CreateHeapManager<cFSMComponent>},
    {"FuelComponent", "cFuelComponent", 512, A, BUDGET_ALL, true, &CreateHeapManager<cFuelComponent>},
    {"InvulnerableComponent", "cInvulnerableComponent", 64, A, BUDGET_ALL, true, &CreateHeapManager<cInvulnerableComponent>},
    {"ObjectCarryingTheUnitComponent", "cObjectCarryingTheUnitComponent", 512, A, BUDGET_ALL, true, &CreateHeapManager<cObjectCarryingTheUnitComponent>},
    {"ThinkAliveComponent", "cThinkAliveComponent", 1024, A, BUDGET_ALL, true, &CreateHeapManager<cThinkAliveComponent>},
    {"ThinkDeadComponent", "cThinkDeadComponent", 2048, A, BUDGET_ALL, true, &CreateHeapManager<cThinkDeadComponent>},
    {"ThinkDyingComponent", "cThinkDyingComponent", 1024, A, BUDGET_ALL, true, &CreateHeapManager<cThinkDyingComponent>},
    {"UnitHighlightComponent", "cUnitHighlightComponent", 1024, A, BUDGET_ALL, true, &CreateHeapManager<cUnitHighlightComponent>},
    {"WeaponUpdateComponent", "cWeaponMainUpdateComponent", 256, A, BUDGET_ALL, true, &CreateHeapManager<cWeaponMainUpdateComponent>},
    {"WeaponReloadComponent", "cWeaponPrepareToDeactivateComponent", 256, A, BUDGET_ALL, true, &CreateHeapManager<cWeaponPrepareToDeactivateComponent>},
    {"WeaponNotMainUpdateComponent", "cWeaponNotMainShootComponent", 160, A, BUDGET_ALL, true, &CreateHeapManager<cWeaponNotMainShootComponent>},
    {"WeaponScriptedTargetSelectComponent", "cWeaponScriptedTargetSelectComponent", 160, A, 4, true, &CreateHeapManager<cWeaponScriptedTargetSelectComponent>},
    {"WeaponAutoTargetSelectComponent", "cWeaponAutoTargetSelectComponent", 160, A, 4, true, &CreateHeapManager<cWeaponAutoTargetSelectComponent>},
    {"WeaponLineOfSightComponent", "cWeaponLineOfSightComponent", 160, A, 4, true, &CreateHeapManager<cWeaponLineOfSightComponent>},
    {"Wire", "cWireComponent", 1024, B, BUDGET_ALL, true, &CreateHeapManager<cWireComponent>},
    {"AnimationSequenceSetComponent", "cAnimationSequenceSetComponent", 1024, A, BUDGET_ALL, true, &CreateHeapManager<cAnimationSequenceSetComponent>},
    {"ChainExplosionComponent", "cChainExplosionMonitorComponent", 1024, A, BUDGET_ALL, true, &CreateHeapManager<cChainExplosionMonitorComponent>},
    {"DelayedDieEffectComponent", "cDelayedDieEffectComponent", 1024, A, 5, true, &CreateHeapManager<cDelayedDieEffectComponent>},
    {"DelayKillComponent", "cDelayKillComponent", 128, A, BUDGET_ALL, true, &CreateHeapManager<cDelayKillComponent>},
    {"cForceComponent", "cForceComponent", 256, A, BUDGET_ALL, true, &CreateHeapManager<cForceComponent>},
    {"cSelfKill", "cSelfKill", 1024, A, BUDGET_ALL, true, &CreateHeapManager<cSelfKill>},
    {"UnitDependencyComponent", "cUnitDependencyComponent", 1024, A, BUDGET_ALL, true, &CreateHeapManager<cUnitDependencyComponent>},
    {"(unnamed)", "cUnitCollisionComponent", 256, A, BUDGET_ALL, false, &CreateHeapManager<cUnitCollisionComponent>},
};

// A component type's own budget and group must be the ones its row gives.
template <class C>
constexpr bool MatchesHeapEntry(std::string_view componentClass)
{
    // Runs in the compiler, as the assertions below need a constant result. The first row with the
    // class name decides; later rows are not looked at.
    for (const cHeapManagerEntry& entry : HEAP_MANAGERS)
    {
        // Compares characters, not pointers, because componentClass is a string_view. It is
        // matched with the class column and not with the manager's name: the row named "Wire" is
        // found as "cWireComponent". For cDelayedDieEffectComponent the row holds budget 5 and
        // group A; if the class said 10, the result would be false and the build would stop.
        // Capacity is not compared.
        if (componentClass == entry.mComponentClass)
            return entry.mBudget == C::UPDATE_BUDGET && entry.mGroup == C::UPDATE_GROUP;
    }
    // A class without a row fails as well, so a misspelt name or a deleted row stops the build
    // instead of passing unnoticed.
    return false;
}
// The class is given twice, as a type for its constants and as text for the search. Both must name
// the same class, or the constants of one are held against the row of another. A new heap row is
// checked only if it gets its own line here, and changing a budget or group means changing the
// class and the row together.
static_assert(MatchesHeapEntry<cImpulseComponent>("cImpulseComponent"));
static_assert(MatchesHeapEntry<cReflectorComponent>("cReflectorComponent"));
// A limited budget: the row and the class must both say 4 records an update in group A. With all
// 256 records active, each one's turn comes every 64 updates.
static_assert(MatchesHeapEntry<cAiUnitTargetSelectComponent>("cAiUnitTargetSelectComponent"));
static_assert(MatchesHeapEntry<cWeaponMainUpdateComponent>("cWeaponMainUpdateComponent"));
static_assert(MatchesHeapEntry<cWeaponPrepareToDeactivateComponent>("cWeaponPrepareToDeactivateComponent"));
static_assert(MatchesHeapEntry<cWeaponNotMainShootComponent>("cWeaponNotMainShootComponent"));
static_assert(MatchesHeapEntry<cWeaponAutoTargetSelectComponent>("cWeaponAutoTargetSelectComponent"));
static_assert(MatchesHeapEntry<cWeaponScriptedTargetSelectComponent>("cWeaponScriptedTargetSelectComponent"));
static_assert(MatchesHeapEntry<cWeaponLineOfSightComponent>("cWeaponLineOfSightComponent"));
static_assert(MatchesHeapEntry<cChainExplosionMonitorComponent>("cChainExplosionMonitorComponent"));
static_assert(MatchesHeapEntry<cDelayedDieEffectComponent>("cDelayedDieEffectComponent"));
static_assert(MatchesHeapEntry<cDelayKillComponent>("cDelayKillComponent"));
static_assert(MatchesHeapEntry<cSelfKill>("cSelfKill"));
static_assert(MatchesHeapEntry<cBoneAttachEntityComponent>("cBoneAttachEntityComponent"));
static_assert(MatchesHeapEntry<cBoneAttachEffectComponent>("cBoneAttachEffectComponent"));
static_assert(MatchesHeapEntry<cEntityMeshLoader>("cEntityMeshLoader"));
static_assert(MatchesHeapEntry<cEntityMeshUnloader>("cEntityMeshUnloader"));
// Group NONE is compared like the others, so giving this class an update group without changing
// its row breaks the build.
static_assert(MatchesHeapEntry<cCopyTransformToVision>("cCopyTransformToVision"));
static_assert(MatchesHeapEntry<cTrafficComponent>("cTrafficComponent"));
static_assert(MatchesHeapEntry<cAutoAreaChange>("cAutoAreaChange"));
static_assert(MatchesHeapEntry<cEntityVisibility2>("cEntityVisibility2"));
static_assert(MatchesHeapEntry<cThinkAliveComponent>("cThinkAliveComponent"));
static_assert(MatchesHeapEntry<cThinkDyingComponent>("cThinkDyingComponent"));
static_assert(MatchesHeapEntry<cThinkDeadComponent>("cThinkDeadComponent"));
static_assert(MatchesHeapEntry<cFSMComponent>("cFSMComponent"));
static_assert(MatchesHeapEntry<cAnimationComponent>("cAnimationComponent"));
static_assert(MatchesHeapEntry<cDriverComponent>("cDriverComponent"));
static_assert(MatchesHeapEntry<cInvulnerableComponent>("cInvulnerableComponent"));
static_assert(MatchesHeapEntry<cUnitHighlightComponent>("cUnitHighlightComponent"));
// The smallest budget in the table: one request an update, so 256 waiting requests are spread over
// 256 updates.
static_assert(MatchesHeapEntry<cAiBlastDamageRequest>("cAiBlastDamageRequest"));
static_assert(MatchesHeapEntry<cBirthBuildingComponent>("cBirthBuildingComponent"));
// Checked like the rest although ComponentCatalogue_CreateAll skips its row: the assertion reads
// the table and needs no manager.
static_assert(MatchesHeapEntry<cUnitCollisionComponent>("cUnitCollisionComponent"));
static_assert(MatchesHeapEntry<cFuelComponent>("cFuelComponent"));
static_assert(MatchesHeapEntry<cTreeComponent>("cTreeComponent"));
static_assert(MatchesHeapEntry<cWireComponent>("cWireComponent"));
static_assert(MatchesHeapEntry<cForceComponent>("cForceComponent"));
static_assert(MatchesHeapEntry<cObjectCarryingTheUnitComponent>("cObjectCarryingTheUnitComponent"));

// Constant-initialised, so it already holds false when the initialiser below calls
// ComponentCatalogue_CreateAll, and no later static initialisation can set it back and let the
// creation run twice.
constinit bool gCreated = false;

// The managers exist from plug-in load. Everything the creation touches is built on first
// use or constant-initialised, so no other static constructor has to run before this one.
[[maybe_unused]] const bool gCreatedAtLoad = ComponentCatalogue_CreateAll();
}

// The span refers to the static table itself: nothing is copied, and it stays valid as long as the
// plug-in is loaded. Its length follows the number of rows.
std::span<const cFixedManagerEntry> ComponentCatalogue_GetFixedManagers() { return FIXED_MANAGERS; }
// Includes rows that are not created at load, so the number of rows can differ from the number of
// registered managers. Callers that want the created ones have to look at mCreatedAtLoad or at the
// registry.
std::span<const cHeapManagerEntry> ComponentCatalogue_GetHeapManagers() { return HEAP_MANAGERS; }

// Registers fixed managers directly, while a heap manager is created first and then looked up in
// its registry. A refused manager does not end the walk: the remaining rows are still processed
// and the failure shows in the result alone.
bool ComponentCatalogue_CreateAll()
{
    // On a repeated call, true says that creation has already been started; it does not repeat the
    // first call's result.
    if (gCreated)
        return true;
    // Set before the loops, so a call that comes back here while a manager is being built returns
    // at once instead of registering the earlier rows again.
    gCreated = true;
    bool allListed = true;
    for (const cFixedManagerEntry& entry : FIXED_MANAGERS)
    {
        // The null test comes first and keeps the getter from being called through a null pointer.
        // A row without a getter is skipped and does not count as a failure.
        if (entry.mGetManager && !ComponentManagers_Register(*entry.mGetManager(), entry.mList))
            allListed = false;
    }
    for (const cHeapManagerEntry& entry : HEAP_MANAGERS)
    {
        // Leaves out cUnitCollisionComponent, the one row marked as not created at load, and would
        // also pass over a row without a creating function. Neither case turns the result false.
        if (!entry.mCreatedAtLoad || !entry.mCreate)
            continue;
        // The first use builds the manager with this row's name and capacity, so this has to run
        // before a component asks for the same manager without arguments.
        const cComponentManagerBase2* manager = entry.mCreate(entry.mName, entry.mCapacity);
        // Creation returns a manager but no success flag, so the registry is asked whether it was
        // accepted. The registry takes managers of every group, NONE included, so one test serves
        // all rows.
        if (!ComponentManagers2_GetRegistry().Contains(*manager))
            allListed = false;
    }
    return allListed;
}
