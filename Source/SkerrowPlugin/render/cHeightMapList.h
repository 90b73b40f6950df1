#pragma once

#include "core/tGlobalInstance.h"

#include <vector>

class cHeightMap;

// The level's height maps: the first list is searched by type, the second holds
// the rest the editor helper collects. Pointers only; the scene owns the maps.
class cHeightMapList : public tGlobalInstance<cHeightMapList>
{
public:
    void Clear()
    {
        mSearched.clear();
        mOthers.clear();
    }

    std::vector<cHeightMap*> mSearched;
    std::vector<cHeightMap*> mOthers;
};
