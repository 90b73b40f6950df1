#pragma once

#include "core/tGlobalInstance.h"

// The localisation table as the game flow sees it before the menus exist: one
// global table, loaded once after the first scene.
class cLocTable : public tGlobalInstance<cLocTable>
{
public:
    void Load() { mLoaded = true; }
    bool IsLoaded() const { return mLoaded; }

private:
    bool mLoaded = false;
};
