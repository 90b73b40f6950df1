/*
 * Resolves script names to entities through the unit registry, appending to the caller's list and
 * advancing its count. A single name goes straight to the registry, while a ';' list is split in a
 * local copy first.
 */
#include "mission/ScriptNameLookup.h"

#include "ai/units/cUnitRegistry.h"
#include "core/DebugLog.h"
#include "Vision/VisError_cl.h"

#include <cstring>

namespace
{
constexpr size_t NAME_LIST_CHARS = 256;

int AppendNamed(const cUnitRegistry& registry, const char* name, cBaseEntity** list, int& count, int capacity)
{
    // Empty names add nothing, so "a;;b" or a trailing ';' is harmless to the result.
    if (name[0] == '\0' || count >= capacity)
        return 0;
    // Found may exceed the room left: with capacity 4, count 3 and 2 found, only 1 is added and
    // count stops at 4.
    const int found = registry.CollectEntitiesByName(name, list + count, capacity - count);
    // A script id counts as found even where no room was left for it.
    const int added = found < capacity - count ? found : capacity - count;
    count += added;
    return added;
}
}

int FindEntitiesByScriptNames(const char* names, cBaseEntity** list, int& count, int capacity, const char* label)
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry || !names || !list || count < 0 || count >= capacity)
        return 0;
    // The length limit below therefore applies to lists only.
    if (!std::strchr(names, ';'))
        return AppendNamed(*registry, names, list, count, capacity);
    char buffer[NAME_LIST_CHARS];
    const size_t length = std::strlen(names);
    // The wire cuts longer lists: refused here too, so every peer finds the same units.
    if (length >= NAME_LIST_CHARS)
    {
        VisError_cl::Get().Warning("%s: a name list of %zu characters is refused (at most %zu)",
                                   label ? label : "Name lookup", length, NAME_LIST_CHARS - 1);
        return 0;
    }
    const size_t kept = length;
    std::memcpy(buffer, names, kept);
    buffer[kept] = '\0';
    int added = 0;
    char* name = buffer;
    for (;;)
    {
        // Each ';' is overwritten with a terminator, which is why the caller's const text was
        // copied.
        char* end = std::strchr(name, ';');
        if (end)
            *end = '\0';
        added += AppendNamed(*registry, name, list, count, capacity);
        if (!end || count >= capacity)
            break;
        name = end + 1;
    }
    return added;
}
