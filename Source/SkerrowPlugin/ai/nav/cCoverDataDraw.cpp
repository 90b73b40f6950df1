/*
 * Draws one cover graph for debugging: a ring, number and optional facing line per node, then the
 * edges. Positions pass through the owner's transform on each call, so the picture follows the
 * matrix last set. It changes nothing in the graph but the call counter.
 */
#include "ai/nav/cCoverData.h"

#include "MyGameManager.h"
#include "core/DebugDrawLine.h"
#include "core/DebugDrawText.h"

#include <cstdio>

namespace
{
constexpr float NODE_RADIUS = 6.0f;
constexpr float RESERVED_RADIUS = 4.0f;
constexpr float FACING_LENGTH = 6.0f;
constexpr float LINE_OFFSET = 1.5f;
constexpr int LINE_SEGMENTS = 2;
const VColorRef ENTRY_COLOR(255, 0, 0, 0);
const VColorRef SHOOT_COLOR(0, 255, 0, 0);
const VColorRef FLEE_COLOR(0, 0, 255, 0);
const VColorRef PLAIN_COLOR(255, 255, 255, 0);
const VColorRef RESERVED_COLOR(255, 0, 255, 0);
const VColorRef TEXT_COLOR(255, 255, 255, 255);

VColorRef NodeColor(int32_t flags)
{
    // A node can carry several kinds but gets one colour, tested in the order entry, shoot, flee:
    // flags 6 (entry and shoot) draw as entry.
    if (flags & cnf_Entry)
        return ENTRY_COLOR;
    if (flags & cnf_Shoot)
        return SHOOT_COLOR;
    if (flags & cnf_Flee)
        return FLEE_COLOR;
    return PLAIN_COLOR;
}
}  // namespace

void cCoverData::DebugDraw()
{
    ++mDebugDrawCount;
    const MyGameManager& manager = MyGameManager::GlobalManager();
    VisDrawList_cl& renderInterface = GetDebugRenderInterface();
    for (int32_t i = 0; i < mNodeCount; ++i)
    {
        const cCoverNode& node = mNodes[i];
        const VisVector_cl world = GetNodeWorldPosition(i);
        const VColorRef color = NodeColor(node.mFlags);
        manager.DrawGroundCircle(world, NODE_RADIUS, false, color, LINE_OFFSET);
        char text[16];
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(i));
        (void)DebugDrawText3D(renderInterface, world, text, TEXT_COLOR);
        // The smaller ring fits inside the node's own, so both stay visible while the reserving
        // unit still resolves.
        if (node.mReservedBy.Get())
            manager.DrawGroundCircle(world, RESERVED_RADIUS, false, RESERVED_COLOR, LINE_OFFSET);
        if (node.mHasFacing)
        {
            const VisVector_cl facing = node.GetWorldFacing(mTransform);
            // A level facing of length 1 ends on the node's ring, as both measure 6.
            const VisVector_cl tip(world.x + FACING_LENGTH * facing.x, world.y + FACING_LENGTH * facing.y,
                                   world.z + FACING_LENGTH * facing.z);
            manager.DrawGroundLine(world, tip, LINE_SEGMENTS, false, color, LINE_OFFSET);
        }
    }
    // Edges whose ends are not nodes in use are never added.
    for (int32_t e = 0; e < mEdgeCount; ++e)
        manager.DrawGroundLine(GetNodeWorldPosition(mEdges[e].mFrom), GetNodeWorldPosition(mEdges[e].mTo),
                               LINE_SEGMENTS, false, PLAIN_COLOR, 0.0f);
}
