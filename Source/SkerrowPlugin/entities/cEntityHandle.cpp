/*
 * Turns entity pointers into handles and back: Set takes the handle from the entity itself, while
 * Get asks the entity table afresh at each call.
 */
#include "entities/cEntityHandle.h"

#include "entities/cEntityTable.h"
#include "entities/cRefTargetEntity.h"

#include <algorithm>

cEntityHandle& cEntityHandle::Set(const cRefTargetEntity* entity)
{
    *this = entity ? entity->GetHandle() : cEntityHandle();
    return *this;
}

cRefTargetEntity* cEntityHandle::Get() const
{
    return EntityTable_Get().Find(*this);
}

void EntityHandleVector_Remove(std::vector<cEntityHandle>& handles, const cRefTargetEntity* entity)
{
    // For null this is the empty handle, so the first empty element is removed.
    const cEntityHandle handle(entity);
    const auto found = std::find(handles.begin(), handles.end(), handle);
    if (found != handles.end())
        handles.erase(found);
}
