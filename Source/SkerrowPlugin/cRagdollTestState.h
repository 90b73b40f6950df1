#pragma once

#include "cGameState.h"

// Game state 10, a free-look harness for picking and throwing ragdolls.
// Only a request that names it creates it.
class cRagdollTestState : public cGameState
{
public:
    cRagdollTestState() : cGameState(RAGDOLL_TEST) {}
};
