#pragma once

#include "cGameState.h"
#include "core/tGlobalInstance.h"

// The menus: mode 0 the developer quick-start menu (state 3), mode 1 the scripted
// main menu (state 4), mode 2 the statistics screen after a won mission (state 6).
class cMenuState : public cGameState, public tGlobalInstance<cMenuState>
{
public:
    static constexpr int MODE_QUICK_START = 0;
    static constexpr int MODE_MAIN = 1;
    static constexpr int MODE_STATISTICS = 2;

    // The mode follows the requested state id; any other request gives the main menu.
    cMenuState();

    int GetMenuMode() const { return mMode; }

private:
    int mMode = MODE_MAIN;
};
