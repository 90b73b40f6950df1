#pragma once
#include "Vision/VColorRef.h"

// Each channel of a blended toward b by t (clamped to 0..1; a broken t counts as 0), in
// single precision and truncated, so a halfway blend of 0 and 255 gives 127.
void LerpColor(VColorRef& destination, VColorRef a, VColorRef b, float t);
