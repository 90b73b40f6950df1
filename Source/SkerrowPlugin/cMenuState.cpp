#include "cMenuState.h"

namespace
{
cMenuState* gInstance = nullptr;
}

cMenuState::cMenuState() : cGameState(MENU_MAIN)
{
    switch (GetRequestedGameState())
    {
    case MENU_QUICK_START:
        mMode = MODE_QUICK_START;
        mStateId = MENU_QUICK_START;
        break;
    case MENU_STATISTICS:
        mMode = MODE_STATISTICS;
        mStateId = MENU_STATISTICS;
        break;
    default:
        break;
    }
    gInstance = this;
}

cMenuState::~cMenuState()
{
    if (gInstance == this)
        gInstance = nullptr;
}

cMenuState* cMenuState::GetInstance() { return gInstance; }
