#pragma once
#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

// Glow sprites a model carries, chosen by model file and spotlight key; positions and
// directions in the model's own frame. A zero direction takes the entity's own.
struct cFakeLightSet
{
    static constexpr int MAX_MODELS = 16;
    static constexpr int MAX_PLACEMENTS = 64;

    struct cPlacement
    {
        VisVector_cl mPosition{0.0f, 0.0f, 0.0f, 1.0f};
        VisVector_cl mDirection{0.0f, 0.0f, 0.0f, 1.0f};
    };

    bool AddModelPath(const char* path);                 // false once full
    bool AddPlacement(const VisVector_cl& position, const VisVector_cl& direction);   // false once full
    bool HasModelPath(const char* path) const;           // exact text

    VString mModelPaths[MAX_MODELS];
    int mModelPathCount = 0;
    VString mName;
    cPlacement mPlacements[MAX_PLACEMENTS];
    int mPlacementCount = 0;
    int mPickCount = -1;                                 // -1 every placement, n: n distinct at random
};

constexpr int FAKE_LIGHT_SET_CAPACITY = 16;
cFakeLightSet* FakeLightSets_Add();                      // null when full
int FakeLightSets_GetCount();
const cFakeLightSet* FakeLightSets_Get(int index);       // null outside the table
void FakeLightSets_Clear();
// The table anew from our optional JSON file (absent: empty, silently):
//   {"sets": [{"name": KEY, "models": [PATH, ...], "pick": -1 or n,
//              "placements": [{"position": [x, y, z], "direction": [x, y, z]}, ...]}, ...]}
// A file that cannot be read whole leaves the table empty with one warning naming it; sets,
// models and placements past the table's room are left out, warned once.
void FakeLightSets_LoadFile(const char* fileName);
constexpr const char* FAKE_LIGHT_SETS_FILE = "data\\fakelights.json";
