#pragma once
#include "Vision/VColorRef.h"
#include "Vision/VisVector_cl.h"

class VisDrawList_cl;

// The render interface debug lines go to: the current frame's draw list, which the renderer
// draws over the scene.
VisDrawList_cl& GetDebugRenderInterface();
// One debug line for this frame; a non-finite end or a full list drops it.
void DebugDrawLine(VisDrawList_cl& renderInterface, const VisVector_cl& from, const VisVector_cl& to,
                   VColorRef color, float width);
