#pragma once

#include "cGameState.h"
#include "core/tGlobalInstance.h"

// Game state 9, play: a level with one local player or two.
class cSplitScreenState : public cGameState, public tGlobalInstance<cSplitScreenState>
{
public:
    cSplitScreenState() : cGameState(PLAY) {}
};
