#pragma once
#include <cstdio>

// The unit trace's lines for the world's extras: each tree the last rendered frame bent by
// more than a degree, each falling or fallen cable, and the main view's camera.
void UnitTrace_WriteWorld(float gameTime, FILE* out);
