#pragma once
#include "Vision/VisVector_cl.h"

#include <cstdint>

class cMersenneTwister;

// One debris model to spawn: its path and the ranges its orientation (degrees) and uniform
// scale are drawn from.
struct cModelSpawnEntry
{
    static constexpr int PATH_CHARS = 128;   // with the terminator

    char mPath[PATH_CHARS] = {};
    VisVector_cl mRotationMin{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mRotationMax{0.0f, 0.0f, 0.0f, 1.0f};
    float mScaleMin = 1.0f;
    float mScaleMax = 1.0f;
};

// A fixed list of debris models picked from a destruction's leftover list.
class cModelSpawnList
{
public:
    static constexpr uint32_t MAX_ENTRIES = 32;

    void Init();
    void Clear();
    // False when the list is full.
    bool Append(const cModelSpawnEntry& entry);
    uint32_t GetCount() const { return mCount; }
    const cModelSpawnEntry& GetEntry(uint32_t index) const { return mEntries[index < mCount ? index : 0]; }

private:
    cModelSpawnEntry mEntries[MAX_ENTRIES];
    uint32_t mCount = 0;
};

// The built-in ranges for a debris model ('/' counts as '\'); the default entry for a
// model the table does not know.
const cModelSpawnEntry& FindDebrisModelEntry(const char* path);
// One entry per name of the comma-separated list, each "data\level\asset\objects\<name>.Model".
void ParseModelSpawnList(const char* modelList, cModelSpawnList& output);
// minimum + NextBelow(maximum - minimum) random picks of the list (minimum when not below).
void PickModelSpawnList(const char* modelList, cModelSpawnList& output, uint32_t minimum, uint32_t maximum,
                        cMersenneTwister& random);
