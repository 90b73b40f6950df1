#pragma once

#include "core/tGlobalInstance.h"
#include "entities/cEntityHandle.h"

#include <vector>

class cHeightMap;

// The level's height maps: the first list is searched by type, the second holds
// the rest the editor helper collects. Pointers only; the scene owns the maps. Beside them
// the handles of the trees and static entities the editor's frames have offered.
class cHeightMapRegistry : public tGlobalInstance<cHeightMapRegistry>
{
public:
    void Clear()
    {
        mSearched.clear();
        mOthers.clear();
        mEntities.clear();
    }

    std::vector<cHeightMap*> mSearched;
    std::vector<cHeightMap*> mOthers;
    std::vector<cEntityHandle> mEntities;
};
