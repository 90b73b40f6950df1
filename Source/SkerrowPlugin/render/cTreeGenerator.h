#pragma once
#include <cstdint>

#include "Vision/VString.h"
#include "Vision/VisBaseEntity_cl.h"

// A level-editor entity that plants a forest over its rectangle from a list of tree
// settings; in the game it only brings its planted trees back with the level.
class cTreeGenerator : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(cTreeGenerator)
    V_DECLARE_VARTABLE(cTreeGenerator)

public:
    cTreeGenerator() = default;

    // The planting properties, then the planted entities and mesh instances.
    void Serialize(VArchive& archive) override;

    // Editor variables.
    float mLength = 100.0f;                       // half-extent along the local x
    float mWidth = 100.0f;                        // half-extent along the local y
    float mDensity = 1000.0f;                     // trees per hectare
    VString mSettingList;                         // tree setting groups, separated by ";"
    uint32_t mRandomSeed = 14531;
    bool mEditor_ManualRegenerate = false;
    bool mEditor_AutoRegenerate = true;
};
