#pragma once
#include <cstdio>

class cAiUnit;

// Lines of the unit trace about ground units: for a land vehicle with wheel bones,
// "wheels <time> <unit> <roll degrees> <steer degrees>" read from its drawn pose.
void UnitTrace_WriteGround(const cAiUnit& unit, float gameTime, FILE* out);
