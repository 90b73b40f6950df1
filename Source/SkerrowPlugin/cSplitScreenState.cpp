#include "cSplitScreenState.h"

namespace
{
cSplitScreenState* gInstance = nullptr;
}

cSplitScreenState::cSplitScreenState() : cGameState(PLAY) { gInstance = this; }

cSplitScreenState::~cSplitScreenState()
{
    if (gInstance == this)
        gInstance = nullptr;
}

cSplitScreenState* cSplitScreenState::GetInstance() { return gInstance; }
