/*
 * Draws a node chain in the editor, finds the chain's facing and gathers a node's cover entities.
 * Drawing follows stored group indices from this node on, while the facing scan compares
 * neighbouring pairs from the chain's start and keeps a hit in the node. The cover search goes by
 * object key through the game's entities instead.
 */
#include "ai/nav/cAiPathAreaNode.h"

#include "MyGameManager.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cBaseEntity.h"

#include "Vision/VisGame_cl.h"
#include "Vision/VisMath_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int DEBUG_AREA_OUTLINES = 2;
constexpr int BORDER_SEGMENTS = 10;
constexpr float STEEP_DEGREES = 80.0f;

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
    // The steps rely on stored indices, so the guard ends the walk after chain size plus one
    // passes even if a node comes up again.
    for (size_t guard = 0; node && guard <= GetChain().size(); ++guard)
    {
        const VisVector_cl from = node->GetPosition();
        manager.DrawGroundCircle(from, node->mRadius, node->mFollowTerrain != 0, node->mDebugDisplayColor,
                                 node->mHeightTreshold);
        const std::vector<cAiPathAreaNode*>& chain = GetGroup(node->GetObjectKey());
        const int nextIndex = node->mGroupIndex + 1;
        // Index -1 would make 0 the next index and draw a corridor to the chain's first node.
        if (node->mGroupIndex < 0 || nextIndex >= static_cast<int>(chain.size()))
            return;
        const cAiPathAreaNode* next = chain[static_cast<size_t>(nextIndex)];
        const VisVector_cl to = next->GetPosition();
        VisVector_cl direction = to - from;
        direction.w = 0.0f;
        (void)direction.Normalize();
        // On a slope this quarter turn is shorter than 1 and must be rescaled to keep the full
        // radius: direction (0.6, 0, 0.8) gives (0, -0.6), then (0, -1).
        VisVector_cl side(direction.y, -direction.x, 0.0f, 0.0f);
        (void)side.Normalize();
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
    if (chain.size() < 2)
    {
        // With no pair to compare, mDirection stays as it is and later calls skip the scan.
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
        // Pairing the way's own x and y with the facing's height leaves sideways turning out of
        // the angle. A 45 degree climb faced 45 degrees downward gives 90 and is taken; faced
        // level it gives 45 and is passed over.
        const VisVector_cl flat(segment.x, segment.y, facingHeight, 0.0f);
        if (VisMath_cl::AngleBetweenVectors(flat, segment) > STEEP_DEGREES)
        {
            mDirection = facing;
            mDirectionValid = true;
            return mDirection;
        }
    }
    return mDirection;
}

void cAiPathAreaNode::UpdateAutoCover()
{
    if (mAreaFunc != AreaFunc_AUTOCOVER || !GetObjectKey() || GetObjectKey()[0] == '\0')
        return;
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry)
        return;
    // Every node carrying the key now, in the engine's order: a renamed node counts before
    // its next tick moves it to the new chain, a removed one no longer.
    std::vector<const cAiArea*> nodes;
    const VisGame_cl& game = Vision::Game();
    for (int i = 0; i < game.GetEntityCount(); ++i)
        if (const auto* node = dynamic_cast<const cAiPathAreaNode*>(game.GetEntity(i)))
            if (!node->IsRemoved() && std::strcmp(node->GetObjectKey(), GetObjectKey()) == 0)
                nodes.push_back(node);
    // Runs after the early returns, so a call without key or registry keeps the old list.
    ClearCoverEntities();
    std::vector<cRefTargetEntity*> entities;
    registry->CollectCoverEntitiesInAreas(nodes, entities);
    for (const cRefTargetEntity* entity : entities)
        AddCoverEntityOnce(entity);
}
