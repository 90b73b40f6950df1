/*
 * Maps each settings key to the one configuration object that entities share. FindOrCreate is the
 * usual way in: it checks the key, returns a registered object of the right kind, or else builds,
 * checks, loads and inserts a new one. The map owns the objects through unique_ptr, so the raw
 * pointers handed out stay valid through later insertions and reloads until Clear.
 */
#include "entities/EntityClassRegistry.h"

#include "core/DebugLog.h"
#include "core/cStringKey64.h"
#include "entities/cEntityClass.h"

#include <cstring>
#include <map>

namespace
{
std::map<cStringKey64, std::unique_ptr<cEntityClass>> gEntityClasses;

// A longer key would be cut when copied into the configuration and then load another
// section than the one it was registered for.
bool IsUsableKey(const char* settingsKey)
{
    if (!settingsKey || settingsKey[0] == '\0')
        return false;
    // A key of exactly MAX_ENTITY_CLASS_KEY_CHARS characters is still accepted.
    return std::strlen(settingsKey) <= static_cast<size_t>(MAX_ENTITY_CLASS_KEY_CHARS);
}
}

cEntityClass* EntityClassRegistry_Find(const char* settingsKey)
{
    if (!IsUsableKey(settingsKey))
        return nullptr;
    // Lookup compares cStringKey64 values, not text, so two keys with equal values count as the
    // same entry.
    const auto found = gEntityClasses.find(cStringKey64(settingsKey));
    return found != gEntityClasses.end() ? found->second.get() : nullptr;
}

cEntityClass* EntityClassRegistry_Insert(std::unique_ptr<cEntityClass> configuration)
{
    if (!configuration)
        return nullptr;
    const char* settingsKey = configuration->GetSettingsKey();
    if (!IsUsableKey(settingsKey))
    {
        DebugLog("Entity class with an empty settings key not registered");
        return nullptr;
    }
    // The slot starts out null and is filled only after the duplicate test. A refused
    // configuration is therefore never moved from: settingsKey, which came from it, is still
    // readable for the log line, and the object is deleted on return.
    const auto [slot, inserted] = gEntityClasses.try_emplace(cStringKey64(settingsKey));
    if (!inserted)
    {
        DebugLog("Entity class %s is already registered; the second one is dropped", settingsKey);
        return nullptr;
    }
    slot->second = std::move(configuration);
    return slot->second.get();
}

cEntityClass* EntityClassRegistry_FindOrCreate(const char* settingsKey, uint32_t classKind,
                                               EntityClassFactory create, cSettingsDatabase& settings)
{
    if (!IsUsableKey(settingsKey))
    {
        DebugLog("Entity class settings key '%.80s' is empty or longer than %d characters", settingsKey ? settingsKey : "",
                 MAX_ENTITY_CLASS_KEY_CHARS);
        return nullptr;
    }
    if (cEntityClass* existing = EntityClassRegistry_Find(settingsKey))
    {
        // The kinds must be equal; no relation between different kinds is considered.
        if (existing->GetClassKind() == classKind)
            return existing;
        DebugLog("Entity class %s is bound to class kind 0x%x, refused for kind 0x%x", settingsKey,
                 existing->GetClassKind(), classKind);
        return nullptr;
    }
    if (!create)
        return nullptr;
    std::unique_ptr<cEntityClass> configuration = create(settingsKey);
    if (!configuration || configuration->GetClassKind() != classKind)
    {
        DebugLog("Entity class %s: the factory did not build class kind 0x%x", settingsKey, classKind);
        return nullptr;
    }
    // Loaded before it is registered, so a lookup never returns a configuration whose first load
    // has not run. Insert files it under the object's own key, so the factory must give it the key
    // it was passed, or the next call will not find it.
    configuration->Load(settings);
    return EntityClassRegistry_Insert(std::move(configuration));
}

void EntityClassRegistry_ReloadAll(cSettingsDatabase& settings)
{
    for (auto& [key, configuration] : gEntityClasses)
        configuration->Load(settings);
}

void EntityClassRegistry_Clear()
{
    gEntityClasses.clear();
}

size_t EntityClassRegistry_Count()
{
    return gEntityClasses.size();
}

void EntityClassRegistry_ForEach(void (*visit)(cEntityClass& configuration, void* context), void* context)
{
    if (!visit)
        return;
    // The visitor must not call EntityClassRegistry_Clear, which would destroy the map entry this
    // loop is standing on.
    for (auto& [key, configuration] : gEntityClasses)
        visit(*configuration, context);
}
