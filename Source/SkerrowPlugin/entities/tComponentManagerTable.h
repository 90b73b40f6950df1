#pragma once
#include <cstdint>
#include <type_traits>

// The game's fixed step: step-updated components always get it, unscaled by the game speed.
constexpr float COMPONENT_STEP_SECONDS = 0.05f;

void ReportComponentTableRefused(const char* tableName, const char* managerName, const char* reason);

// A registry, update list or update group of component managers: a fixed array of pointers
// filled in registration order, which is also the order of every update and reset. It
// refuses a manager it already lists and one past its capacity (reported).
template <class tManager, int CAPACITY>
class tComponentManagerTable
{
public:
    static constexpr int MAX_MANAGERS = CAPACITY;

    explicit constexpr tComponentManagerTable(const char* tableName) : mTableName(tableName) {}
    tComponentManagerTable(const tComponentManagerTable&) = delete;
    tComponentManagerTable& operator=(const tComponentManagerTable&) = delete;

    [[nodiscard]] bool Add(tManager& manager)
    {
        if (Contains(manager))
        {
            ReportComponentTableRefused(mTableName, manager.GetName(), "listed already");
            return false;
        }
        if (mCount >= CAPACITY)
        {
            ReportComponentTableRefused(mTableName, manager.GetName(), "table full");
            return false;
        }
        mManagers[mCount++] = &manager;
        return true;
    }

    bool CanAdd(const tManager& manager) const { return mCount < CAPACITY && !Contains(manager); }

    bool Contains(const tManager& manager) const
    {
        for (int i = 0; i < mCount; ++i)
            if (mManagers[i] == &manager)
                return true;
        return false;
    }

    int GetCount() const { return mCount; }
    tManager& Get(int position) const { return *mManagers[position]; }

    // A manager registered by a hook during the walk is updated in the same walk.
    void UpdateAll(float dtSeconds) const
    {
        for (int i = 0; i < mCount; ++i)
            mManagers[i]->Update(dtSeconds);
    }

    void ResetAll() const
    {
        for (int i = 0; i < mCount; ++i)
            mManagers[i]->Reset();
    }

private:
    const char* mTableName;
    tManager* mManagers[CAPACITY] = {};
    int mCount = 0;
};

// Lists a manager in its registry and in one update table (none: registry only), into both
// or neither, so the registry never holds a manager that its update table is missing.
template <class tManager, int REGISTRY_CAPACITY, int LIST_CAPACITY>
[[nodiscard]] bool AddToRegistryAndList(tComponentManagerTable<tManager, REGISTRY_CAPACITY>& registry,
                                        tComponentManagerTable<tManager, LIST_CAPACITY>* list,
                                        std::type_identity_t<tManager>& manager)
{
    if (!registry.CanAdd(manager))
        return registry.Add(manager);   // refuses, saying why
    if (list && !list->CanAdd(manager))
        return list->Add(manager);
    return registry.Add(manager) && (!list || list->Add(manager));
}
