/*
 * Lists the managers that keep their records on the heap and drives them: registration, updates by
 * group, resets and the release of storage. Resets and releases go through the registry instead of
 * the groups, so they also reach managers that no group updates.
 */
#include "entities/cComponentManagerBase2.h"

#include "entities/tComponentManagerTable.h"

#include <cstring>

namespace
{
// Constant-initialised: they exist before any static constructor runs and are never destroyed.
constinit cComponentManagerRegistry2 gRegistry("registry of heap-stored managers");
constinit cComponentUpdateGroup gGroupA("update group A");
constinit cComponentUpdateGroup gGroupB("update group B");
}

cComponentManagerBase2::cComponentManagerBase2(const char* name)
{
    if (name)
        std::strncpy(mName, name, NAME_SIZE - 1);
}

bool ComponentManagers2_Register(cComponentManagerBase2& manager, eComponentGroup group)
{
    // A group other than A or B gives a null list: the manager goes into the registry but no group
    // update runs it.
    cComponentUpdateGroup* updateGroup = group == eComponentGroup::A   ? &gGroupA
                                         : group == eComponentGroup::B ? &gGroupB
                                                                       : nullptr;
    return AddToRegistryAndList(gRegistry, updateGroup, manager);
}

void ComponentManagers2_UpdateGroupA() { gGroupA.UpdateAll(COMPONENT_STEP_SECONDS); }
void ComponentManagers2_UpdateGroupB(float frameSeconds) { gGroupB.UpdateAll(frameSeconds); }
void ComponentManagers2_ResetAll() { gRegistry.ResetAll(); }

void ComponentManagers2_FreeAll()
{
    // Releases storage in registration order; the managers themselves are not taken off the
    // registry here.
    for (int i = 0; i < gRegistry.GetCount(); ++i)
        gRegistry.Get(i).FreeStorage();
}

const cComponentManagerRegistry2& ComponentManagers2_GetRegistry() { return gRegistry; }
const cComponentUpdateGroup& ComponentManagers2_GetGroupA() { return gGroupA; }
const cComponentUpdateGroup& ComponentManagers2_GetGroupB() { return gGroupB; }
