#pragma once

#include "cGameState.h"

// Game state 8, the network test on the prototype level.
// Only a request that names it creates it.
class cMultiTestGameState : public cGameState
{
public:
    cMultiTestGameState() : cGameState(NETWORK_TEST) {}
};
