#pragma once
#include "Vision/VisVector_cl.h"

class cAiArea;

// The mission's burning infantry: a burning-man area hands over the place where its owner
// died. Until the manager stands, each request is only counted and logged.
void BurningInfantry_Ignite(const VisVector_cl& position, cAiArea& area);
int BurningInfantry_GetIgniteCount();
