#pragma once
#include "entities/cComponentManagerBase.h"
#include "entities/tComponentRecord2.h"

#include <cstdint>
#include <span>

class cComponentManagerBase2;

// Every component manager of the game, in creation order, which is also the order of its
// update list or group and of the resets. A row whose component type is not built yet has
// no manager: its subsystem fills the row in when it brings the component.

// Budget of a fixed-capacity manager's update.
constexpr int32_t COMPONENT_BUDGET_ALL = -1;       // every active record, each update
constexpr int32_t COMPONENT_BUDGET_NO_UPDATE = 0;  // owners read and write the records

struct cFixedManagerEntry
{
    const char* mName;              // the manager's registered name
    const char* mManagerClass;
    const char* mComponentClass;
    const char* mOwnerClass;
    uint32_t mCapacity;
    eComponentList mList;
    int32_t mBudget;                // COMPONENT_BUDGET_ALL, _NO_UPDATE, or records per update
    bool mOnlyWhilePickupsAllowed;  // updates only while the mission allows pick-ups
    cComponentManagerBase* (*mGetManager)();    // null while the component does not exist
};

struct cHeapManagerEntry
{
    const char* mName;              // "(unnamed)": created with the defaults at first use
    const char* mComponentClass;
    uint32_t mCapacity;
    eComponentGroup mGroup;
    int32_t mBudget;                // -1 every active record, n round robin with dt 0
    bool mCreatedAtLoad;
    cComponentManagerBase2* (*mCreate)(const char* name, uint32_t capacity);   // null while missing
};

std::span<const cFixedManagerEntry> ComponentCatalogue_GetFixedManagers();
std::span<const cHeapManagerEntry> ComponentCatalogue_GetHeapManagers();

// Creates and registers, in catalogue order, every manager that exists and is created at
// load. Runs once when the plug-in is loaded; later calls do nothing. False when a table
// refused a manager (reported).
bool ComponentCatalogue_CreateAll();
