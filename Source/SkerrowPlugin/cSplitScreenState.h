#pragma once

#include "cGameState.h"

// Game state 9, play: a level with one local player or two.
class cSplitScreenState : public cGameState
{
public:
    cSplitScreenState();
    ~cSplitScreenState() override;

    static cSplitScreenState* GetInstance();
};
