#pragma once
#include <cstdint>

template <class tManager, int CAPACITY>
class tComponentManagerTable;

// Base of the fixed-capacity component managers: a manager holds all its records inside
// itself, so it is one static object with no heap storage, one per component type.
// Constructing one touches nothing but its own storage; ComponentManagers_Register lists it.
class cComponentManagerBase
{
public:
    static constexpr int NAME_SIZE = 64;

    explicit cComponentManagerBase(const char* name);   // a null name stays empty; cut at 63
    virtual ~cComponentManagerBase() = default;
    cComponentManagerBase(const cComponentManagerBase&) = delete;
    cComponentManagerBase& operator=(const cComponentManagerBase&) = delete;

    // Owner and slot must name a live record of that owner; the slot becomes -1 once it is
    // removed. force skips only the slot-in-use test.
    virtual void Remove(const void* owner, int32_t* slot, bool force) = 0;
    virtual void SetPaused(const void* owner, const int32_t* slot, bool paused) = 0;
    virtual uint32_t GetMemorySize() const = 0;
    virtual void Update(float dtSeconds) = 0;
    virtual void Reset() = 0;           // forgets every record; owners' references go stale
    virtual uint32_t GetCapacity() const = 0;
    virtual uint32_t GetCount() const = 0;

    const char* GetName() const { return mName; }

private:
    char mName[NAME_SIZE] = {};
};

// Which list updates a fixed-capacity manager: every fixed step, or every rendered frame.
enum class eComponentList
{
    FRAME,
    RENDER,
};

using cComponentManagerRegistry = tComponentManagerTable<cComponentManagerBase, 64>;
using cComponentFrameList = tComponentManagerTable<cComponentManagerBase, 64>;
using cComponentRenderList = tComponentManagerTable<cComponentManagerBase, 32>;

// Lists the manager in the registry and in one update list; false when it is listed already
// or a table is full (reported). Registration order is update and reset order.
[[nodiscard]] bool ComponentManagers_Register(cComponentManagerBase& manager, eComponentList list);

void ComponentManagers_UpdateFrameList();                      // every fixed step
void ComponentManagers_UpdateRenderList(float frameSeconds);   // render time since last frame
void ComponentManagers_ResetAll();                             // level change, menu start

const cComponentManagerRegistry& ComponentManagers_GetRegistry();
const cComponentFrameList& ComponentManagers_GetFrameList();
const cComponentRenderList& ComponentManagers_GetRenderList();
