#pragma once
#include <cstdio>

class cAiUnit;

// Lines of the unit trace about helicopters: for one a local player flies, "border <time>
// <unit> <touching 0|1> <out-of-bounds level> <mission-area warning 0|1> <focus distance or ->".
void UnitTrace_WriteHeli(const cAiUnit& unit, float gameTime, FILE* out);
