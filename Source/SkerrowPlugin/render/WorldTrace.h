#pragma once
#include <cstdio>

// The unit trace's lines for the world's extras: each tree the last rendered frame bent by
// more than a degree, and each falling or fallen cable.
void UnitTrace_WriteWorld(float gameTime, FILE* out);
