/*
 * Formats the warnings raised by the component-manager templates when a record cannot be added or
 * an operation arrives during an update.
 */
#include "entities/tComponentArray.h"

#include "Vision/VisError_cl.h"

void ReportComponentManagerFull(const char* managerName, uint32_t capacity)
{
    // Detached storage and a failed allocation both leave the capacity at 0, which is different
    // from being full.
    if (capacity == 0)
    {
        VisError_cl::Get().Warning(
            "Component manager \"%s\" has no storage (freed with the world): component not added", managerName);
        return;
    }
    VisError_cl::Get().Warning("Component manager \"%s\" is full (%u records): component not added", managerName,
                               capacity);
}

void ReportComponentManagerBusy(const char* managerName, const char* operation)
{
    VisError_cl::Get().Warning("Component manager \"%s\": %s refused during its own update", managerName,
                               operation);
}
