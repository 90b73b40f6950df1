/*
 * Draws a hand-placed path for debugging, works out its direction and gathers the cover entities
 * along it. All three jobs run over the chain of nodes that share an object key, in group order.
 * UpdateAutoCover hands that chain to CollectCoverEntitiesInAreas, which accepts areas of other
 * shapes too, and replaces this node's cover list with the result.
 */
#include "ai/cAiPathAreaNode.h"

#include "MyGameManager.h"
#include "ai/cCoverData.h"
#include "ai/cUnitRegistry.h"
#include "entities/cBaseEntity.h"
#include "entities/cStaticBaseEntity.h"

#include "Vision/VisMath_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int DEBUG_AREA_OUTLINES = 2;
constexpr int BORDER_SEGMENTS = 10;
constexpr float STEEP_DEGREES = 80.0f;

// The object's local X axis turned into world space; w is 0 because this is a direction, not a
// point.
VisVector_cl Facing(const VisObject3D_cl& object)
{
    return object.GetRotationMatrix() * VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f);
}
}  // namespace

void cAiPathAreaNode::DebugRender()
{
    if ((cBaseEntity::GetDebugFlags() & DEBUG_AREA_OUTLINES) == 0)
        return;
    const MyGameManager& manager = MyGameManager::GlobalManager();
    // Each node draws its circle and the corridor to its successor: one call draws the chain
    // from here on.
    const cAiPathAreaNode* node = this;
    // The walk normally ends at the last node. The guard bounds it should the group indices ever
    // lead in a circle: a chain of 3 allows at most 4 rounds.
    for (size_t guard = 0; node && guard <= GetChain().size(); ++guard)
    {
        const VisVector_cl from = node->GetPosition();
        manager.DrawGroundCircle(from, node->mRadius, node->mFollowTerrain != 0, node->mDebugDisplayColor,
                                 node->mHeightTreshold);
        const std::vector<cAiPathAreaNode*>& chain = GetGroup(node->GetObjectKey());
        const int nextIndex = node->mGroupIndex + 1;
        // A node outside any group has a negative index and draws just its circle, as does the
        // last node of a chain.
        if (node->mGroupIndex < 0 || nextIndex >= static_cast<int>(chain.size()))
            return;
        const cAiPathAreaNode* next = chain[static_cast<size_t>(nextIndex)];
        const VisVector_cl to = next->GetPosition();
        VisVector_cl direction = to - from;
        direction.w = 0.0f;
        (void)direction.Normalize();
        // The direction turned by a quarter in the ground plane. A path along (1, 0) gives the
        // side (0, -1), so with radius 5 the two borders run at y -5 and y +5 from the centre
        // line.
        VisVector_cl side(direction.y, -direction.x, 0.0f, 0.0f);
        (void)side.Normalize();
        // This node's radius sets the border distance at both ends, so the corridor does not
        // narrow or widen toward a successor with another radius.
        const float r = node->mRadius;
        for (const float sign : {1.0f, -1.0f})
        {
            const VisVector_cl offset(side.x * r * sign, side.y * r * sign, side.z * r * sign, 0.0f);
            manager.DrawGroundLine(from + offset, to + offset, BORDER_SEGMENTS, node->mFollowTerrain != 0,
                                   node->mDebugDisplayColor, node->mHeightTreshold);
        }
        node = next;
    }
}

VisVector_cl cAiPathAreaNode::GetDirection()
{
    if (mDirectionValid)
        return mDirection;
    const std::vector<cAiPathAreaNode*>& chain = GetChain();
    // A single node has no segment to measure, so the direction held so far becomes the cached
    // answer.
    if (chain.size() < 2)
    {
        mDirectionValid = true;
        return mDirection;
    }
    for (size_t i = 0; i + 1 < chain.size(); ++i)
    {
        VisVector_cl segment = chain[i + 1]->GetPosition() - chain[i]->GetPosition();
        segment.w = 0.0f;
        (void)segment.Normalize();
        const VisVector_cl facing = Facing(*chain[i]);
        const float length = facing.GetLength();
        const float facingHeight = length > 0.0f ? facing.z / length : facing.z;
        const VisVector_cl flat(segment.x, segment.y, facingHeight, 0.0f);
        // The compared vector has the segment's ground part but the node's own facing height. With
        // a level facing, the climbing segment (0.1, 0, 0.995) is compared with (0.1, 0, 0), about
        // 84 degrees apart, and the facing becomes the direction; a level segment gives 0 and is
        // passed over.
        if (VisMath_cl::AngleBetweenVectors(flat, segment) > STEEP_DEGREES)
        {
            mDirection = facing;
            mDirectionValid = true;
            return mDirection;
        }
    }
    // A chain without a steep segment leaves the cache open, so the next call tests the segments
    // again.
    return mDirection;
}

void cAiPathAreaNode::UpdateAutoCover()
{
    if (mAreaFunc != AreaFunc_AUTOCOVER || !GetObjectKey() || GetObjectKey()[0] == '\0')
        return;
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry)
        return;
    // The nodes carrying this key are the chain, in the order the level made them.
    const std::vector<cAiPathAreaNode*>& chain = GetGroup(GetObjectKey());
    // A vector of node pointers does not convert to a vector of area pointers, hence the copy.
    const std::vector<const cAiArea*> areas(chain.begin(), chain.end());
    std::vector<cRefTargetEntity*> entities;
    CollectCoverEntitiesInAreas(*registry, areas, entities);
    ClearCoverEntities();
    for (const cRefTargetEntity* entity : entities)
        AddCoverEntityOnce(entity);
}

void CollectCoverEntitiesInAreas(const cUnitRegistry& registry, const std::vector<const cAiArea*>& areas,
                                 std::vector<cRefTargetEntity*>& entities)
{
    entities.clear();
    for (int row = 0; row < registry.GetCoverEntityCount(); ++row)
    {
        auto* entity = dynamic_cast<cStaticBaseEntity*>(registry.GetCoverEntity(row));
        const cCoverData* cover = entity ? entity->GetCoverPoints() : nullptr;
        if (!cover)
            continue;
        // An entity is added once for each area that holds one of its entry nodes, so it can
        // appear twice in the list; a caller that needs it once must filter, as UpdateAutoCover
        // does when adding.
        for (const cAiArea* area : areas)
            if (area && cover->HasEntryNodeInside(*area))
                entities.push_back(entity);
    }
}
