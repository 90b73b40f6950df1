#pragma once

#include "cGameState.h"

// Game state 7, the controller test: the player drives the level's "PlayerEntity" unit.
// Only a request that names it creates it.
class cControlTestState : public cGameState
{
public:
    cControlTestState() : cGameState(CONTROL_TEST) {}
};
