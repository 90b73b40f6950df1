/*
 * Compares the component manager catalogue with tables typed out here, then compares the live
 * managers with the catalogue. The first two tests walk the fixed-capacity and heap-stored rows by
 * index, so order counts as much as content, and the third checks how the rows divide into lists
 * and groups. The later tests read the process-wide registries, groups and render list, which are
 * filled at load and shared with other tests. For that reason they look at the leading entries or
 * at differences in count, not at exact totals.
 */
#include "entities/cComponentCatalogue.h"

#include "entities/cComponentManagerBase2.h"
#include "entities/cImpulseComponent.h"
#include "entities/tComponentManagerTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Turns the budget wording of the tables into the stored number: "all" is -1, "no update" is 0,
// and other text is read as a decimal count, so "32" gives 32. Text that doesn't start with a
// number would also give 0 and so read like "no update".
int32_t BudgetOf(const std::string& words)
{
    if (words == "all")
        return -1;
    if (words == "no update")
        return 0;
    return std::atoi(words.c_str());
}

// Text other than "A" or "B" gives NONE, so a mistyped letter in a row shows up as a group
// mismatch, not as an error here.
eComponentGroup GroupOf(const std::string& letter)
{
    return letter == "A" ? eComponentGroup::A : letter == "B" ? eComponentGroup::B : eComponentGroup::NONE;
}

// Copies the names in the group's own order, so that two groups can be compared as whole vectors.
std::vector<std::string> NamesOf(const cComponentUpdateGroup& group)
{
    std::vector<std::string> names;
    for (int i = 0; i < group.GetCount(); ++i)
        names.emplace_back(group.Get(i).GetName());
    return names;
}
}

TEST(cComponentCatalogue, ListsEveryFixedCapacityManagerInCreationOrder)
{
    struct Row
    {
        const char* name;
        const char* managerClass;
        const char* component;
        const char* owner;
        uint32_t capacity;
        const char* list;
        const char* budget;
    };
    // The row order is part of the expectation, because row i is compared with catalogue entry i.
    // A manager added in the middle of the catalogue needs its row at the same place here, or the
    // rows after it fail too.
    const Row rows[] = {
        {"cEntityGridComponent", "cEntityGridComponentManager", "cEntityGridComponent", "cBaseEntity", 1024, "frame", "all"},
        {"LaserBullet", "cLaserBulletManager", "cLaserBullet", "cWeaponLaser", 1024, "render", "all"},
        {"BirthVehicleDropTimer", "cBirthVehicleDropTimerManager", "cBirthVehicleDropTimer", "cBaseEntity", 32, "frame", "all"},
        {"KillEffect", "cKillEffectManager", "cKillEffect", "cBaseEntity", 128, "frame", "10"},
        {"BulletRenderFrame", "cBulletRenderFrameManager", "cBulletRenderFrame", "cBullet", 256, "render", "all"},
        {"cVehiclePickupComponent", "cEnterVehicleComponentManager", "cEnterVehicleComponent", "cMachineGunAI", 128, "frame", "all"},
        {"cFSMControlledCivilComponent", "cFSMControlledCivilComponentManager", "cFSMControlledCivilComponent", "cMachineGunAI", 256, "frame", "all"},
        {"cFSMControlledSoldierComponent", "cFSMControlledSoldierComponentManager", "cFSMControlledSoldierComponent", "cMachineGunAI", 512, "frame", "all"},
        {"Panic", "cPanicComponentManager", "cPanicComponent", "cAiUnit", 128, "frame", "all"},
        {"cSoldierTransportComponent", "cSoldierTransportComponentManager", "cSoldierTransportComponent", "cMachineGunAI", 128, "frame", "all"},
        {"BlastTimer", "cBlastTimerManager", "cBlastTimer", "cBaseEntity", 512, "frame", "all"},
        {"Buoyancy", "cBuoyancyManager", "cBuoyancy", "cPhysXEntity", 128, "frame", "all"},
        {"CopyPhysicsToRender", "cCopyPhysicsToRenderManager", "cCopyPhysicsToRender", "cPhysXEntity", 8192, "frame", "no update"},
        {"EntityLightComponent", "cEntityLightComponentManager", "cEntityLightComponent", "cPhysXEntity", 128, "frame", "all"},
        {"NoPhysics", "cNoPhysicsManager", "cNoPhysics", "cPhysXEntity", 2048, "frame", "no update"},
        {"PickupChangeBombHp", "cPickupChangeBombHpManager", "cPickupChangeBombHp", "cPhysXEntity", 32, "frame", "all"},
        {"Ragdoll", "cRagdollManager", "cRagdoll", "cPhysXEntity", 256, "frame", "all"},
        {"RemoveUnderWater", "cRemoveUnderWaterManager", "cRemoveUnderWater", "cPhysXEntity", 4096, "frame", "32"},
        {"cDisableUnderWater", "cDisableUnderWaterManager", "cDisableUnderWater", "cPhysXEntity", 4096, "frame", "32"},
        {"ForceDamage", "cForceDamageManager", "cForceDamage", "cAiUnit", 128, "frame", "all"},
        {"BirthVehicle", "cBirthVehicleManager", "cBirthVehicle", "cAiUnit", 256, "frame", "all"},
        {"DamagePerSecond", "cDamagePerSecondManager", "cDamagePerSecond", "cAiUnit", 128, "frame", "all"},
        {"Respawn", "cRespawnManager", "cRespawn", "cAiUnit", 256, "frame", "all"},
        {"AlertComponent", "cAlertComponentManager", "cAlertComponent", "cAiUnit", 128, "frame", "all"},
        {"BuildingAlertComponent", "cBuildingAlertComponentManager", "cBuildingAlertComponent", "cStaticBaseEntity", 128, "frame", "all"},
        {"cHeliTransportComponent", "cHeliTransportComponentManager", "cHeliTransportComponent", "cHeliAI", 128, "frame", "all"},
        {"PickupableComponentManager", "cPickupableComponentManager", "cPickupableComponent", "cPhysXEntity", 80, "frame", "10 while pick-ups"},
        {"RadarDetectComponent", "cRadarDetectComponentManager", "cRadarDetectComponent", "cAiUnit", 128, "frame", "all"},
        {"Raycast", "cRaycastManager", "cRaycast", "cWeapon", 128, "frame", "10"},
        {"UnitActivateTimer", "cUnitActivateTimerManager", "cUnitActivateTimer", "cAiUnit", 128, "frame", "20"},
        {"cUnitGridComponent", "cUnitGridComponentManager", "cUnitGridComponent", "cAiUnit", 1024, "frame", "all"},
    };
    const auto entries = ComponentCatalogue_GetFixedManagers();
    // A fatal check, because the loop below indexes rows by the catalogue's size and would read
    // past the array if the catalogue were longer.
    ASSERT_EQ(entries.size(), std::size(rows));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const Row& row = rows[i];
        const cFixedManagerEntry& entry = entries[i];
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(entry.mName, row.name);
        EXPECT_STREQ(entry.mManagerClass, row.managerClass);
        EXPECT_STREQ(entry.mComponentClass, row.component);
        EXPECT_STREQ(entry.mOwnerClass, row.owner);
        EXPECT_EQ(entry.mCapacity, row.capacity);
        // Anything but "frame" counts as the render list, so the column needs one of the two words
        // "frame" and "render".
        EXPECT_EQ(entry.mList, std::string(row.list) == "frame" ? eComponentList::FRAME : eComponentList::RENDER);
        const std::string budget = row.budget;
        // This wording stands for two catalogue fields: a budget of 10 and the flag that limits
        // the manager to times when pick-ups are allowed. The flag is compared for the other rows
        // as well, where it has to be false.
        const bool pickupsOnly = budget == "10 while pick-ups";
        EXPECT_EQ(entry.mBudget, pickupsOnly ? 10 : BudgetOf(budget));
        EXPECT_EQ(entry.mOnlyWhilePickupsAllowed, pickupsOnly);
    }
}

TEST(cComponentCatalogue, ListsEveryHeapStoredManagerInCreationOrder)
{
    struct Row
    {
        const char* name;
        const char* component;
        uint32_t capacity;
        const char* group;
        const char* budget;
    };
    // As with the fixed managers, the position of a row matters. The "none" rows belong to neither
    // update group, and the name column holds the manager's registered name, which often differs
    // from the component class beside it, as in "WeaponReloadComponent" for
    // cWeaponPrepareToDeactivateComponent.
    const Row rows[] = {
        {"EntityMeshLoader", "cEntityMeshLoader", 9000, "A", "200"},
        {"EntityMeshUnloader", "cEntityMeshUnloader", 5000, "A", "300"},
        {"UnitTargetSelectComponent", "cAiUnitTargetSelectComponent", 256, "A", "4"},
        {"cImpulseComponent", "cImpulseComponent", 16, "A", "all"},
        {"Reflector", "cReflectorComponent", 1024, "B", "all"},
        {"AnimationInfantryComponent", "cAnimationInfantryComponent", 256, "A", "all"},
        {"CopyTformToVis.", "cCopyTransformToVision", 4096, "none", "all"},
        {"DropItemToArea", "cDropItemToArea", 128, "A", "all"},
        {"EntityVisibility2", "cEntityVisibility2", 16384, "none", "all"},
        {"BoneAttachedEntityComponent", "cBoneAttachEntityComponent", 192, "A", "all"},
        {"BoneAttachedEffectComponent", "cBoneAttachEffectComponent", 128, "B", "all"},
        {"Traffic", "cTrafficComponent", 512, "A", "all"},
        {"Tree", "cTreeComponent", 4096, "none", "all"},
        {"AiBlastDamageRequest", "cAiBlastDamageRequest", 256, "A", "1"},
        {"AnimationComponent", "cAnimationComponent", 1024, "A", "all"},
        {"AutoAreaChange", "cAutoAreaChange", 1024, "A", "all"},
        {"BirthBuildingComponent", "cBirthBuildingComponent", 512, "A", "all"},
        {"BirthPathComponent", "cBirthPathComponent", 128, "A", "all"},
        {"DriverComponent", "cDriverComponent", 512, "A", "all"},
        {"FSMComponent", "cFSMComponent", 1024, "A", "all"},
        {"FuelComponent", "cFuelComponent", 512, "A", "all"},
        {"InvulnerableComponent", "cInvulnerableComponent", 64, "A", "all"},
        {"ObjectCarryingTheUnitComponent", "cObjectCarryingTheUnitComponent", 512, "A", "all"},
        {"ThinkAliveComponent", "cThinkAliveComponent", 1024, "A", "all"},
        {"ThinkDeadComponent", "cThinkDeadComponent", 2048, "A", "all"},
        {"ThinkDyingComponent", "cThinkDyingComponent", 1024, "A", "all"},
        {"UnitHighlightComponent", "cUnitHighlightComponent", 1024, "A", "all"},
        {"WeaponUpdateComponent", "cWeaponMainUpdateComponent", 256, "A", "all"},
        {"WeaponReloadComponent", "cWeaponPrepareToDeactivateComponent", 256, "A", "all"},
        {"WeaponNotMainUpdateComponent", "cWeaponNotMainShootComponent", 160, "A", "all"},
        {"WeaponScriptedTargetSelectComponent", "cWeaponScriptedTargetSelectComponent", 160, "A", "4"},
        {"WeaponAutoTargetSelectComponent", "cWeaponAutoTargetSelectComponent", 160, "A", "4"},
        {"WeaponLineOfSightComponent", "cWeaponLineOfSightComponent", 160, "A", "4"},
        {"Wire", "cWireComponent", 1024, "B", "all"},
        {"AnimationSequenceSetComponent", "cAnimationSequenceSetComponent", 1024, "A", "all"},
        {"ChainExplosionComponent", "cChainExplosionMonitorComponent", 1024, "A", "all"},
        {"DelayedDieEffectComponent", "cDelayedDieEffectComponent", 1024, "A", "5"},
        {"DelayKillComponent", "cDelayKillComponent", 128, "A", "all"},
        {"cForceComponent", "cForceComponent", 256, "A", "all"},
        {"cSelfKill", "cSelfKill", 1024, "A", "all"},
        {"UnitDependencyComponent", "cUnitDependencyComponent", 1024, "A", "all"},
        {"(unnamed)", "cUnitCollisionComponent", 256, "A", "all"},
    };
    const auto entries = ComponentCatalogue_GetHeapManagers();
    ASSERT_EQ(entries.size(), std::size(rows));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const Row& row = rows[i];
        const cHeapManagerEntry& entry = entries[i];
        // The trace uses the component class, not the name, since one manager is listed as
        // "(unnamed)" and its class identifies it better in a failure message.
        SCOPED_TRACE(row.component);
        EXPECT_STREQ(entry.mName, row.name);
        EXPECT_STREQ(entry.mComponentClass, row.component);
        EXPECT_EQ(entry.mCapacity, row.capacity);
        EXPECT_EQ(entry.mGroup, GroupOf(row.group));
        EXPECT_EQ(entry.mBudget, BudgetOf(row.budget));
        // Only the unit-collision manager waits for its first use.
        EXPECT_EQ(entry.mCreatedAtLoad, std::string(row.component) != "cUnitCollisionComponent");
    }
}

TEST(cComponentCatalogue, ListsAndGroupsHoldTheCataloguedCounts)
{
    // These vectors keep catalogue order, which is what lets the checks below use front, back and
    // whole-vector comparison.
    std::vector<std::string> frame, render, groupA, groupB, noGroup;
    int groupAAtLoad = 0;
    for (const cFixedManagerEntry& entry : ComponentCatalogue_GetFixedManagers())
        (entry.mList == eComponentList::FRAME ? frame : render).emplace_back(entry.mName);
    for (const cHeapManagerEntry& entry : ComponentCatalogue_GetHeapManagers())
    {
        if (entry.mGroup == eComponentGroup::A)
        {
            groupA.emplace_back(entry.mComponentClass);
            // Counted apart from the group's size, because a group A row may describe a manager
            // that is not created at load; such a row adds to groupA but not to this count.
            groupAAtLoad += entry.mCreatedAtLoad ? 1 : 0;
        }
        else
        {
            (entry.mGroup == eComponentGroup::B ? groupB : noGroup).emplace_back(entry.mComponentClass);
        }
    }
    // Together with the two render rows this makes 31, the number of rows in the fixed-capacity
    // table above.
    EXPECT_EQ(frame.size(), 29u);
    EXPECT_EQ(frame.front(), "cEntityGridComponent");
    EXPECT_EQ(frame.back(), "cUnitGridComponent");
    EXPECT_EQ(render, (std::vector<std::string>{"LaserBullet", "BulletRenderFrame"}));
    // One less than the group's 36 rows: cUnitCollisionComponent, the last of them, is created on
    // first use. The 36 here, three in group B and three without a group add up to the 42
    // heap-stored rows.
    EXPECT_EQ(groupAAtLoad, 35);
    EXPECT_EQ(groupA.size(), 36u);
    EXPECT_EQ(groupA.back(), "cUnitCollisionComponent");
    EXPECT_EQ(groupB, (std::vector<std::string>{"cReflectorComponent", "cBoneAttachEffectComponent", "cWireComponent"}));
    EXPECT_EQ(noGroup, (std::vector<std::string>{"cCopyTransformToVision", "cEntityVisibility2", "cTreeComponent"}));
}

// The managers that exist were created from their rows when the plug-in loaded, ahead of
// anything a test registers, in catalogue order.
TEST(cComponentCatalogue, ExistingManagersCarryTheirRowFromLoad)
{
    const cComponentManagerRegistry2& registry = ComponentManagers2_GetRegistry();
    // Index of the next registry entry to compare. It moves forward only for rows that pass the
    // filter below, so the managers created at load have to form an unbroken run at the start of
    // the registry, in catalogue order.
    int position = 0;
    std::vector<std::string> groupAAtLoad;
    for (const cHeapManagerEntry& entry : ComponentCatalogue_GetHeapManagers())
    {
        // Rows without a create function, or whose manager waits for its first use, have no fixed
        // place in the registry and must not use up a position.
        if (!entry.mCreate || !entry.mCreatedAtLoad)
            continue;
        SCOPED_TRACE(entry.mComponentClass);
        // Fatal, so that a registry with too few managers ends the test here and Get is not called
        // with an index past the end.
        ASSERT_LT(position, registry.GetCount());
        const cComponentManagerBase2& manager = registry.Get(position++);
        EXPECT_STREQ(manager.GetName(), entry.mName);
        EXPECT_EQ(manager.GetCapacity(), entry.mCapacity);
        EXPECT_EQ(manager.GetUpdateBudget(), entry.mBudget);
        // Membership is checked in both directions. A group A manager must be in A and missing
        // from B, and a row with group NONE must be found in neither.
        EXPECT_EQ(ComponentManagers2_GetGroupA().Contains(manager), entry.mGroup == eComponentGroup::A);
        EXPECT_EQ(ComponentManagers2_GetGroupB().Contains(manager), entry.mGroup == eComponentGroup::B);
        if (entry.mGroup == eComponentGroup::A)
            groupAAtLoad.emplace_back(entry.mName);
    }
    std::vector<std::string> groupA = NamesOf(ComponentManagers2_GetGroupA());
    // Group A may hold more managers than the catalogue created, such as ones registered later by
    // tests, so it is cut to the expected length and only its start is compared. If it holds
    // fewer, std::min leaves it short and the comparison fails on the difference in size.
    groupA.resize(std::min(groupA.size(), groupAAtLoad.size()));
    EXPECT_EQ(groupA, groupAAtLoad);

    for (const cFixedManagerEntry& entry : ComponentCatalogue_GetFixedManagers())
    {
        // Some rows may have no accessor for their manager; they are skipped because there is
        // nothing to call for them.
        if (!entry.mGetManager)
            continue;
        SCOPED_TRACE(entry.mName);
        const cComponentManagerBase& manager = *entry.mGetManager();
        EXPECT_STREQ(manager.GetName(), entry.mName);
        EXPECT_EQ(manager.GetCapacity(), entry.mCapacity);
        // Only membership is asked for here, so unlike the heap-stored loop above this one does
        // not check the order of the fixed managers.
        EXPECT_TRUE(ComponentManagers_GetRegistry().Contains(manager));
    }

    // The typed accessor must lead to the manager made from the catalogue row. The name and the
    // capacity of 16 are those of the cImpulseComponent row, so an instance set up with other
    // values would fail here.
    EXPECT_STREQ(tComponentManager2<cImpulseComponent>::Instance().GetName(), "cImpulseComponent");
    EXPECT_EQ(tComponentManager2<cImpulseComponent>::Instance().GetCapacity(), 16u);
}

// Each rendered frame the laser tracers fly first, then the bullets' render frames.
TEST(cComponentCatalogue, TheRenderListStepsTheLaserTracersBeforeTheBulletFrames)
{
    const cComponentRenderList& render = ComponentManagers_GetRenderList();
    // Get(0) and Get(1) below rely on this check. The count is a lower bound, as later entries are
    // allowed.
    ASSERT_GE(render.GetCount(), 2) << "tests may list their own after these";
    EXPECT_STREQ(render.Get(0).GetName(), "LaserBullet");
    EXPECT_STREQ(render.Get(1).GetName(), "BulletRenderFrame");
    EXPECT_EQ(render.Get(0).GetCapacity(), 1024u);
}

TEST(cComponentCatalogue, CreatingAgainRegistersNothingTwice)
{
    // The counts are taken just before the call and compared as differences, since other tests may
    // have registered managers of their own. Creating again still has to report success even
    // though both registries stay the same size.
    const int heapCount = ComponentManagers2_GetRegistry().GetCount();
    const int fixedCount = ComponentManagers_GetRegistry().GetCount();
    EXPECT_TRUE(ComponentCatalogue_CreateAll());
    EXPECT_EQ(ComponentManagers2_GetRegistry().GetCount(), heapCount);
    EXPECT_EQ(ComponentManagers_GetRegistry().GetCount(), fixedCount);
}
