#pragma once
#include "entities/cEntityHandle.h"

#include <cstdint>

class cRefTargetEntity;

// Objects a driver may drive on besides the ground, by handle, with the flag each was added
// with. Fixed at 64 entries: a further add is refused.
struct cTerrainObjectList
{
    static constexpr uint32_t CAPACITY = 64;

    struct cEntry
    {
        cEntityHandle mEntity;
        uint8_t mFlag = 1;
    };

    cEntry mEntries[CAPACITY];
    uint32_t mCount = 0;
    bool mFullReported = false;

    void Reset();
    [[nodiscard]] bool Add(const cEntityHandle& entity, uint8_t flag);
};

// The last entry moves into the freed place, the old last place is reset; an index past
// the count does nothing.
void HandleList64_RemoveAt(cTerrainObjectList& list, uint32_t index);

// Terrain meshes a driver may drive on, by mesh key (0 is no mesh). Fixed at 64 entries.
struct cTerrainMeshList
{
    static constexpr uint32_t CAPACITY = 64;

    struct cEntry
    {
        uint32_t mKey = 0;
        uint8_t mFlag = 1;
    };

    cEntry mEntries[CAPACITY];
    uint32_t mCount = 0;
    bool mFullReported = false;

    void Reset();
    [[nodiscard]] bool Add(uint32_t key, uint8_t flag);
    // Every entry with the key: the last entry takes its place and the place is tested again.
    void Remove(uint32_t key);
};
