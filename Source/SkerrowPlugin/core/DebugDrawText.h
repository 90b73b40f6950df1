#pragma once
#include "Vision/VColorRef.h"
#include "Vision/VisVector_cl.h"

class VisDrawList_cl;

// A text at a world point for this frame, placed where the main view's camera sees that
// point. False (nothing drawn) without a camera, for a point behind it, a non-finite point
// or a full list.
[[nodiscard]] bool DebugDrawText3D(VisDrawList_cl& renderInterface, const VisVector_cl& position, const char* text,
                                   VColorRef color);
