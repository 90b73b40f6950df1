#pragma once
#include "entities/tComponentRecord2.h"

#include <cstdint>

template <class tManager, int CAPACITY>
class tComponentManagerTable;

// Base of the heap-stored component managers: one per component type, its records in heap
// arrays of a capacity fixed at construction, addressed by (slot, serial) handles. Storage is
// freed when the world goes and allocated again, empty, at each reset.
class cComponentManagerBase2
{
public:
    static constexpr int NAME_SIZE = 64;

    explicit cComponentManagerBase2(const char* name);  // a null name stays empty; cut at 63
    virtual ~cComponentManagerBase2() = default;
    cComponentManagerBase2(const cComponentManagerBase2&) = delete;
    cComponentManagerBase2& operator=(const cComponentManagerBase2&) = delete;

    virtual uint32_t GetMemorySize() const = 0;
    virtual void Update(float dtSeconds) = 0;
    virtual void Reset() = 0;               // empty storage of the same capacity
    virtual void FreeStorage() = 0;         // nothing can be added until the next reset
    virtual void AllocateStorage() = 0;
    virtual uint32_t GetCapacity() const = 0;
    virtual uint32_t GetCount() const = 0;
    virtual int32_t GetUpdateBudget() const = 0;   // -1 every active record, n round robin

    const char* GetName() const { return mName; }

private:
    char mName[NAME_SIZE] = {};
};

using cComponentManagerRegistry2 = tComponentManagerTable<cComponentManagerBase2, 64>;
using cComponentUpdateGroup = tComponentManagerTable<cComponentManagerBase2, 64>;

// Lists the manager in the registry and in its update group (none: registry only); false
// when it is listed already or a table is full (reported).
[[nodiscard]] bool ComponentManagers2_Register(cComponentManagerBase2& manager, eComponentGroup group);

void ComponentManagers2_UpdateGroupA();                     // every fixed step
void ComponentManagers2_UpdateGroupB(float frameSeconds);   // render time since last frame
void ComponentManagers2_ResetAll();                         // level change, menu start
void ComponentManagers2_FreeAll();                          // world de-initialisation

const cComponentManagerRegistry2& ComponentManagers2_GetRegistry();
const cComponentUpdateGroup& ComponentManagers2_GetGroupA();
const cComponentUpdateGroup& ComponentManagers2_GetGroupB();
