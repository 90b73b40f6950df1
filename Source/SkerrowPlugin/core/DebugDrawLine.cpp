/*
 * Hands debug lines to the current frame's draw list; a lasting line must be added again each
 * frame.
 */
#include "core/DebugDrawLine.h"

#include "Vision/VisDrawList_cl.h"

VisDrawList_cl& GetDebugRenderInterface()
{
    return VisDrawList_cl::Frame();
}

void DebugDrawLine(VisDrawList_cl& renderInterface, const VisVector_cl& from, const VisVector_cl& to,
                   VColorRef color, float width)
{
    renderInterface.AddLine(from, to, color, width);
}
