#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

class cEntityClass;
class cSettingsDatabase;

// The one configuration object per settings key, shared by every entity naming the key.
// The registry owns them from creation until EntityClassRegistry_Clear. Main thread only.

// Builds (without loading) the configuration class an entity class uses for `settingsKey`.
using EntityClassFactory = std::unique_ptr<cEntityClass> (*)(const char* settingsKey);

cEntityClass* EntityClassRegistry_Find(const char* settingsKey);

// Registers a configuration under its own settings key and answers it. Refused (null, the
// object deleted, a line in the debug log) when the key is empty, longer than a
// configuration name can be, or already taken: entities point at the registered object, so
// it is never replaced while a scene lives.
[[nodiscard]] cEntityClass* EntityClassRegistry_Insert(std::unique_ptr<cEntityClass> configuration);

// The configuration of `settingsKey`; the first caller creates it with `create`, loads it
// from `settings` and registers it. `classKind` is the kind word of the configuration class
// the caller needs: a key already bound to another kind is never handed out as this one
// (null, logged), since the caller would read fields the object does not have.
[[nodiscard]] cEntityClass* EntityClassRegistry_FindOrCreate(const char* settingsKey, uint32_t classKind,
                                                             EntityClassFactory create,
                                                             cSettingsDatabase& settings);

// Re-reads every configuration in place, in key order; entities keep their pointers.
void EntityClassRegistry_ReloadAll(cSettingsDatabase& settings);

// Deletes every configuration; pointers held by entities are dead afterwards.
void EntityClassRegistry_Clear();

size_t EntityClassRegistry_Count();

// Visits every configuration in key order.
void EntityClassRegistry_ForEach(void (*visit)(cEntityClass& configuration, void* context), void* context);
