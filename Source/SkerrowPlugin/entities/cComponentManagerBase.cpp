/*
 * Holds the registry of fixed-capacity managers and the two lists that update them. Registration
 * puts a manager in the registry and in one of the lists. Updates walk a list, while a reset walks
 * the registry and so reaches the managers of both.
 */
#include "entities/cComponentManagerBase.h"

#include "entities/tComponentManagerTable.h"

#include <cstring>

namespace
{
// Constant-initialised: they exist before any static constructor runs and are never destroyed.
constinit cComponentManagerRegistry gRegistry("registry of fixed-capacity managers");
constinit cComponentFrameList gFrameList("frame list");
constinit cComponentRenderList gRenderList("render list");
}

cComponentManagerBase::cComponentManagerBase(const char* name)
{
    // Copies at most 63 characters; mName starts zeroed, so its last byte still ends a longer
    // name.
    if (name)
        std::strncpy(mName, name, NAME_SIZE - 1);
}

bool ComponentManagers_Register(cComponentManagerBase& manager, eComponentList list)
{
    if (list == eComponentList::FRAME)
        return AddToRegistryAndList(gRegistry, &gFrameList, manager);
    return AddToRegistryAndList(gRegistry, &gRenderList, manager);
}

void ComponentManagers_UpdateFrameList() { gFrameList.UpdateAll(COMPONENT_STEP_SECONDS); }
void ComponentManagers_UpdateRenderList(float frameSeconds) { gRenderList.UpdateAll(frameSeconds); }
void ComponentManagers_ResetAll() { gRegistry.ResetAll(); }

const cComponentManagerRegistry& ComponentManagers_GetRegistry() { return gRegistry; }
const cComponentFrameList& ComponentManagers_GetFrameList() { return gFrameList; }
const cComponentRenderList& ComponentManagers_GetRenderList() { return gRenderList; }
