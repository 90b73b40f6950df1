/*
 * Searches a cover graph for nodes and paths and keeps track of which unit holds which node. The
 * three node searches share one nearest-node loop and differ in the test they pass to it; FindPath
 * joins two chosen nodes into a route in world space. None of the searches reserves anything, so a
 * caller that wants to keep a node has to call Reserve. FindExitPath combines the steps for a unit
 * that leaves and frees its nodes on success.
 */
#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cCoverData.h"
#include "ai/nav/cCoverRoute.h"
#include "ai/nav/cUnitPathFollower.h"

#include <cmath>
#include <deque>

namespace
{
// Nothing 10000 units or more away counts as near.
constexpr float NO_NODE_DISTANCE_SQUARED = 100000000.0f;
// About the cosine of 45 degrees: a node shields up to that angle on either side of its facing.
constexpr float SHIELD_COSINE = 0.707f;

float DistanceSquared(const VisVector_cl& a, const VisVector_cl& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

VisVector_cl Transform(const float m[16], float x, float y, float z)
{
    return VisVector_cl(m[0] * x + m[1] * y + m[2] * z + m[3], m[4] * x + m[5] * y + m[6] * z + m[7],
                        m[8] * x + m[9] * y + m[10] * z + m[11], 1.0f);
}

// Ground-plane direction of unit length; false for a zero vector.
bool FlatUnit(const VisVector_cl& v, float& x, float& y)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // Written as a negation so that NaN fails too.
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    x = v.x / length;
    y = v.y / length;
    return true;
}

// Queue entry of FindPath. mParent is a node index, not a pointer, because entries are copied from
// the queue to the closed list.
struct cSearchNode
{
    int32_t mNode = -1;
    int32_t mParent = -1;
    uint8_t mPathStart = 0;
    uint8_t mPathEnd = 0;
};
}

bool CompareCoverCandidates(const cCoverCandidate& a, const cCoverCandidate& b) { return a.mScore > b.mScore; }

void cCoverRoute::Clear()
{
    for (int32_t i = 0; i < mCount; ++i)
        mPoints[i] = cCoverRoutePoint();
    mCount = 0;
}

bool cCoverRoute::Add(const cCoverRoutePoint& point)
{
    if (mCount >= CAPACITY)
        return false;
    mPoints[mCount++] = point;
    return true;
}

bool cCoverRoute::Append(const cCoverRoute& other)
{
    if (mCount + other.mCount > CAPACITY)
        return false;
    for (int32_t i = 0; i < other.mCount; ++i)
        mPoints[mCount++] = other.mPoints[i];
    return true;
}

VisVector_cl cCoverNode::GetWorldFacing(const float transform[16]) const
{
    if (!mHasFacing)
        return VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    // mPos holds tenths of a unit, so 350 stands for 35.0.
    const float x = mPos[0] * 0.1f;
    const float y = mPos[1] * 0.1f;
    const float z = mPos[2] * 0.1f;
    // Subtracting two transformed points cancels the translation, and the division by the length
    // removes any scale, which leaves a plain direction.
    const VisVector_cl tip = Transform(transform, x + mFacing.x, y + mFacing.y, z + mFacing.z);
    const VisVector_cl base = Transform(transform, x, y, z);
    VisVector_cl facing(tip.x - base.x, tip.y - base.y, tip.z - base.z, 1.0f);
    const float length = std::sqrt(facing.x * facing.x + facing.y * facing.y + facing.z * facing.z);
    if (length > 0.0f && std::isfinite(length))
        facing = VisVector_cl(facing.x / length, facing.y / length, facing.z / length, 1.0f);
    return facing;
}

bool cCoverNode::ShieldsFrom(const VisVector_cl& threatDirection, const float transform[16]) const
{
    if (!mHasFacing)
        return true;
    float fx = 0.0f, fy = 0.0f, tx = 0.0f, ty = 0.0f;
    // A facing or threat straight up or down has no ground direction, and the node then does not
    // shield.
    if (!FlatUnit(GetWorldFacing(transform), fx, fy) || !FlatUnit(threatDirection, tx, ty))
        return false;
    // With facing (1, 0), a threat direction of (10, 5) gives 0.894 and passes; (5, 10) gives
    // 0.447 and does not.
    return fx * tx + fy * ty > SHIELD_COSINE;
}

namespace
{
// The node nearest the reference among those accept(index, world position) takes; -1 for none.
template <class Accept>
int32_t NearestAcceptedNode(const cCoverData& data, const VisVector_cl& reference, Accept accept)
{
    int32_t best = -1;
    float bestDistance = NO_NODE_DISTANCE_SQUARED;
    for (int32_t i = 0; i < data.GetNodeCount(); ++i)
    {
        const VisVector_cl world = data.GetNodeWorldPosition(i);
        if (!accept(i, world))
            continue;
        const float distance = DistanceSquared(world, reference);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}
}

int32_t cCoverData::FindEntryNode(const VisVector_cl& unitPosition, const cAiArea* area,
                                  const cCoverSearchRequest& request) const
{
    if (request.mCivilian && !mAllowCivilians)
        return -1;
    const VisVector_cl& reference = request.mHasReference ? request.mReference : unitPosition;
    return NearestAcceptedNode(*this, reference, [&](int32_t i, const VisVector_cl& world) {
        // Without an area no entry qualifies unless mAcceptOuterEntries is set.
        return (mNodes[i].mFlags & cnf_Entry) != 0 && (request.mAcceptOuterEntries || (area && area->IsInside(world)));
    });
}

int32_t cCoverData::FindCoverNode(const VisVector_cl& unitPosition, const cCoverSearchRequest& request) const
{
    if (request.mCivilian && !mAllowCivilians)
        return -1;
    const VisVector_cl& reference = request.mHasReference ? request.mReference : unitPosition;
    return NearestAcceptedNode(*this, reference, [&](int32_t i, const VisVector_cl& world) {
        const cCoverNode& node = mNodes[i];
        if (IsReserved(i) || (request.mNeedShoot && (node.mFlags & cnf_Shoot) == 0) ||
            (request.mNeedFlee && (node.mFlags & cnf_Flee) == 0))
            return false;
        if (mIgnoreFacing || !request.mHasThreat)
            return true;
        // Points from the node to the threat, so a node that faces its model shields when the
        // model lies between the two.
        const VisVector_cl threat(request.mThreat.x - world.x, request.mThreat.y - world.y,
                                  request.mThreat.z - world.z, 1.0f);
        return node.ShieldsFrom(threat, mTransform);
    });
}

// Reserved nodes count too, since FindExitPath uses this to find where the unit itself stands.
int32_t cCoverData::FindNearestNode(const VisVector_cl& position) const
{
    return NearestAcceptedNode(*this, position, [](int32_t, const VisVector_cl&) { return true; });
}

// Edges work both ways. Results go behind those already in list, and neighbours beyond its
// capacity are left out.
void cCoverData::GetNeighbours(int32_t node, cCoverNeighbours& list) const
{
    for (int32_t i = 0; i < mEdgeCount && list.mCount < cCoverNeighbours::CAPACITY; ++i)
    {
        if (mEdges[i].mFrom == node)
            list.mNodes[list.mCount++] = mEdges[i].mTo;
        else if (mEdges[i].mTo == node)
            list.mNodes[list.mCount++] = mEdges[i].mFrom;
    }
}

// A breadth-first search, so the route has the fewest edges, whatever their length. It runs from
// goal to start: FindExitPath passes the exit as start and the standing node as goal to get the
// way out.
bool cCoverData::FindPath(int32_t start, int32_t goal, cCoverRoute& route) const
{
    if (start < 0 || goal < 0 || start >= mNodeCount || goal >= mNodeCount)
        return false;
    std::deque<cSearchNode> open;
    std::vector<cSearchNode> closed;
    bool closedNode[MAX_NODES] = {};
    // Travel ends at the start node, hence mPathEnd is set on it.
    open.push_back(cSearchNode{start, -1, 0, 1});
    while (!open.empty())
    {
        const cSearchNode current = open.front();
        open.pop_front();
        if (current.mNode != goal)
        {
            closed.push_back(current);
            // Nodes are marked when taken out, so one can wait in the queue twice; the walk back
            // uses its first entry in closed, which is never the longer way.
            closedNode[current.mNode] = true;
            cCoverNeighbours neighbours;
            GetNeighbours(current.mNode, neighbours);
            for (int32_t i = 0; i < neighbours.mCount; ++i)
            {
                const int32_t t = neighbours.mNodes[i];
                if (t >= 0 && t < mNodeCount && !closedNode[t])
                    open.push_back(cSearchNode{t, current.mNode, uint8_t(t == goal), uint8_t(t == start)});
            }
            continue;
        }
        // Walk back from the goal: the points come out in travel order, goal first.
        cCoverRoute path;
        const cSearchNode* node = &current;
        while (node)
        {
            cCoverRoutePoint point;
            point.mPosition = GetNodeWorldPosition(node->mNode);
            point.mFacing = mNodes[node->mNode].GetWorldFacing(mTransform);
            // Finds the edge to mParent, by which the point is left in travel; the loop after the
            // walk moves the kinds one point on. For the tall tower from node 0 to 4 the kinds 0,
            // 3, 18, 2, 0 become 0, 0, 3, 18, 2.
            for (int32_t e = 0; e < mEdgeCount; ++e)
            {
                const cCoverEdge& edge = mEdges[e];
                if ((edge.mFrom == node->mNode && edge.mTo == node->mParent) ||
                    (edge.mTo == node->mNode && edge.mFrom == node->mParent))
                {
                    point.mKind = edge.mKind;
                    break;
                }
            }
            point.mPathStart = node->mPathStart;
            point.mPathEnd = node->mPathEnd;
            // A path of more than 16 points fails here, before route is touched.
            if (!path.Add(point))
                return false;
            const cSearchNode* parent = nullptr;
            for (const cSearchNode& candidate : closed)
                if (candidate.mNode == node->mParent)
                {
                    parent = &candidate;
                    break;
                }
            node = parent;
        }
        // Each point carries the kind of the edge by which it is reached.
        for (int32_t k = path.GetCount() - 1; k >= 1; --k)
            path.GetPoint(k).mKind = path.GetPoint(k - 1).mKind;
        route = path;
        return true;
    }
    return false;
}

bool cCoverData::FindExitPath(const cRefTargetEntity& unit, const VisVector_cl& unitPosition, const cAiArea* area,
                              const cCoverSearchRequest& request, cCoverRoute& route)
{
    const int32_t exitNode = FindEntryNode(unitPosition, area, request);
    if (exitNode < 0)
        return false;
    const int32_t standing = FindNearestNode(unitPosition);
    if (standing < 0)
        return false;
    if (!FindPath(exitNode, standing, route))
        return false;
    // Comes last, so that after a failure above the unit still holds its cover.
    ReleaseReservations(&unit);
    return true;
}

bool cCoverData::IsReserved(int32_t node) const { return mNodes[node].mReservedBy.Get() != nullptr; }

// Replaces an earlier holder without asking; FindCoverNode is what keeps taken nodes from being
// chosen.
void cCoverData::Reserve(int32_t node, const cRefTargetEntity* unit) { mNodes[node].mReservedBy.Set(unit); }

void cCoverData::ReleaseReservations(const cRefTargetEntity* unit)
{
    if (!unit)
        return;
    for (int32_t i = 0; i < mNodeCount; ++i)
        if (mNodes[i].mReservedBy.Get() == unit)
            mNodes[i].mReservedBy = cEntityHandle();
}

void cCoverData::OnOwnerDestroyed()
{
    for (int32_t i = 0; i < mNodeCount; ++i)
    {
        cRefTargetEntity* holder = mNodes[i].mReservedBy.Get();
        // The node is freed before the unit is handled, so whatever SendSetHP sets off finds it
        // free.
        mNodes[i].mReservedBy = cEntityHandle();
        auto* unit = dynamic_cast<cAiUnit*>(holder);
        if (!unit || unit->GetLifeState() != cAiUnit::LIFE_ALIVE || !unit->IsActive())
            continue;
        const cUnitPathFollower* follower = unit->GetPathFollower();
        // Only a living, active unit whose follower reports that it holds cover is sent HP 0;
        // other holders just lose their reservation.
        if (follower && follower->GetCoverData() && follower->HoldsCover())
            unit->SendSetHP(0.0f);
    }
}

bool cCoverData::HasEntryNodeInside(const cAiArea& area) const
{
    for (int32_t i = 0; i < mNodeCount; ++i)
        if ((mNodes[i].mFlags & cnf_Entry) != 0 && area.IsInside(GetNodeWorldPosition(i)))
            return true;
    return false;
}

// Adds to positions without clearing it, so one list can gather the entries of several covers.
void cCoverData::CollectEntryPositions(std::vector<VisVector_cl>& positions) const
{
    for (int32_t i = 0; i < mNodeCount; ++i)
        if ((mNodes[i].mFlags & cnf_Entry) != 0)
            positions.push_back(GetNodeWorldPosition(i));
}
