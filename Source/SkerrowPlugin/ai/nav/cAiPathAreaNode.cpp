/*
 * Joins nodes with the same object key into a chain and treats the chain as a path with a radius
 * around its centre line. Groups() holds the chains in order of registration, and the first node's
 * radius is copied to the others. Places on the path are floats: the whole part is a node index,
 * the fraction the way to the next node. Queries turn world points into such positions, and the
 * planners give two of them to PlanRouteBetween, which writes the route. GetChain depends on
 * mGroupName, so a node must have gone through RegisterInGroup first.
 */
#include "ai/nav/cAiPathAreaNode.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "ai/nav/AreaGeometry.h"
#include "ai/nav/PathWalk.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cRoutePointList.h"
#include "core/cMersenneTwister.h"
#include "core/cStringKey64.h"

#include "Vision/VArchive.h"
#include "Vision/VisEditorManager_cl.h"
#include "Vision/VVarTableRegistration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <strings.h>

V_IMPLEMENT_SERIAL(cAiPathAreaNode, cAiArea, 0, &gSkerrowModule)
V_START_VAR_TABLE(cAiPathAreaNode, cAiArea, "cAiPathAreaNode", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_BOOL(cAiPathAreaNode, mLoop, "Loop", "FALSE", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAiPathAreaNode, mRadius, "mRadius", "1.0", 0, nullptr)
V_END_VAR_TABLE

void cAiPathAreaNode::Serialize(VArchive& archive)
{
    cAiArea::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << static_cast<int32_t>(mLoop) << mRadius;
        return;
    }
    if (archive.HasError())
        return;
    // Joins its chain first: the radius read below stands until the next registration.
    RegisterInGroup();
    // Read into locals, so a failed read or a rejected radius changes neither member.
    int32_t loop = 0;
    float radius = 0.0f;
    archive >> loop >> radius;
    if (archive.HasError())
        return;
    if (!Area_CheckReadNumber(archive, radius, "Path node", GetObjectKey(), "radius"))
        return;
    // The loop flag counts as set only at 1, as the path queries test it.
    mLoop = loop;
    mRadius = radius;
}

namespace
{
constexpr float NO_SEGMENT_DISTANCE = 1000000.0f;

// Never torn down: nodes may still leave their chains while the program ends.
std::map<cStringKey64, std::vector<cAiPathAreaNode*>>& Groups()
{
    static auto* groups = new std::map<cStringKey64, std::vector<cAiPathAreaNode*>>();
    return *groups;
}

// Nearest point of the chain's centre line: its path position, the point and its distance.
struct cNearest
{
    float mPosition = 0.0f;
    VisVector_cl mPoint{0.0f, 0.0f, 0.0f, 1.0f};
    bool mFound = false;
};

// Looks at the segments between neighbours in the chain; the way from the last node back to the
// first is not searched, even for a loop. Without a usable segment the position stays 0 and mFound
// false. With flat set all heights count as 0, and so does the height of the returned point.
cNearest NearestOnChain(const std::vector<cAiPathAreaNode*>& chain, VisVector_cl point, bool flat)
{
    cNearest result;
    if (chain.size() < 2)
        return result;
    if (flat)
        point.z = 0.0f;
    // Also the search limit: a point at least this far from every segment finds nothing.
    float best = NO_SEGMENT_DISTANCE;
    for (size_t i = 0; i + 1 < chain.size(); ++i)
    {
        VisVector_cl a = chain[i]->GetPosition();
        VisVector_cl b = chain[i + 1]->GetPosition();
        if (flat)
            a.z = b.z = 0.0f;
        const float length = a.GetDistanceTo(b);
        // Two nodes on one spot make no segment.
        if (!(length > 0.0f))
            continue;
        const VisVector_cl d((b.x - a.x) / length, (b.y - a.y) / length, (b.z - a.z) / length, 0.0f);
        // g is the distance along the segment from a. For a at (0, 0), b at (10, 0) and the point
        // at (4, 3), g is 4 and the fraction 0.4; on the segment after node 2 that is position
        // 2.4.
        const float g = d.x * (point.x - a.x) + d.y * (point.y - a.y) + d.z * (point.z - a.z);
        VisVector_cl candidate;
        float fraction = 0.0f;
        if (g < 0.0f)
            candidate = a;
        else if (g > length)
        {
            candidate = b;
            fraction = 1.0f;
        }
        else
        {
            candidate = VisVector_cl(a.x + g * d.x, a.y + g * d.y, a.z + g * d.z, 1.0f);
            fraction = g / length;
        }
        const float distance = point.GetDistanceTo(candidate);
        // At a shared node the earlier segment wins a tie, which makes no difference to the
        // position: 1 + 1.0 equals 2 + 0.0.
        if (distance < best)
        {
            best = distance;
            result.mPosition = static_cast<float>(i) + fraction;
            result.mPoint = candidate;
            result.mFound = true;
        }
    }
    return result;
}
}

// The chains hold plain pointers, so a node has to leave its chain before it goes away.
cAiPathAreaNode::~cAiPathAreaNode() { RemoveFromGroup(mGroupName.c_str(), this); }

std::vector<cAiPathAreaNode*>& cAiPathAreaNode::GetGroup(const char* name)
{
    // An unknown name gets a new, empty chain, so the reference is always valid. Entries of a
    // std::map stay in place when others are added.
    return Groups()[cStringKey64(name ? name : "")];
}

void cAiPathAreaNode::AddToGroup(const char* name, cAiPathAreaNode* node) { GetGroup(name).push_back(node); }

void cAiPathAreaNode::RemoveFromGroup(const char* name, cAiPathAreaNode* node)
{
    // Uses find rather than GetGroup, which would create a chain just to remove nothing from it.
    auto found = Groups().find(cStringKey64(name ? name : ""));
    if (found == Groups().end())
        return;
    std::vector<cAiPathAreaNode*>& chain = found->second;
    auto entry = std::find(chain.begin(), chain.end(), node);
    if (entry == chain.end())
        return;
    // The nodes behind the gap move up: with index 1 gone from a chain of four, 2 and 3 become 1
    // and 2. If the first node left, the rest also take over the new first node's radius.
    chain.erase(entry);
    for (cAiPathAreaNode* other : chain)
        other->RefreshGroupIndex();
}

void cAiPathAreaNode::RegisterInGroup()
{
    const char* key = GetObjectKey();
    // A node without a key joins no chain, and one that already has a chain stays in it.
    if (!key || !*key)
        return;
    // Only a changed key moves the node, so repeated calls do not add it twice. The old name is
    // needed for the removal and must not be overwritten before it.
    if (mGroupName != key)
    {
        RemoveFromGroup(mGroupName.c_str(), this);
        mGroupName = key;
        AddToGroup(key, this);
    }
    RefreshGroupIndex();
}

void cAiPathAreaNode::RefreshGroupIndex()
{
    const std::vector<cAiPathAreaNode*>& chain = GetChain();
    auto entry = std::find(chain.begin(), chain.end(), this);
    // An index of -1 marks a node that is not in its chain; InsideFromHere and SyncDebugSettings
    // test for negative indices.
    mGroupIndex = entry == chain.end() ? -1 : static_cast<int>(entry - chain.begin());
    if (!chain.empty())
        mRadius = chain.front()->mRadius;
}

const std::vector<cAiPathAreaNode*>& cAiPathAreaNode::GetChain() const
{
    return GetGroup(mGroupName.c_str());
}

void cAiPathAreaNode::OnSceneVariablesApplied()
{
    cAiArea::OnSceneVariablesApplied();
    RegisterInGroup();
}

void cAiPathAreaNode::InitFunction()
{
    cAiArea::InitFunction();
    RegisterInGroup();
}

void cAiPathAreaNode::EditorThinkFunction()
{
    cAiArea::EditorThinkFunction();
    // Repeated in each editor frame, so that a renamed node changes chains and a new radius on the
    // first node reaches this one. It comes before the sync, which relies on the chain's order.
    RegisterInGroup();
    SyncDebugSettings();
}

void cAiPathAreaNode::MessageFunction(int id, intptr_t paramA, intptr_t paramB)
{
    cAiArea::MessageFunction(id, paramA, paramB);
    // paramA is read as a name only after the message id has been checked; for other messages it
    // may be something else.
    const char* name = reinterpret_cast<const char*>(paramA);
    if (id != VIS_MSG_EDITOR_PROPERTY_CHANGED || !name)
        return;
    if (strcasecmp(name, "mDebugDisplay") != 0 && strcasecmp(name, "mDisplayDebugText") != 0 &&
        strcasecmp(name, "mDebugText") != 0)
        return;
    const std::vector<cAiPathAreaNode*>& chain = GetChain();
    if (chain.size() < 2)
        return;
    // The request is left with the first node because that is the only one whose SyncDebugSettings
    // acts on it. A second change before its next tick replaces the first.
    chain.front()->mDebugSyncSource = mGroupIndex;
    chain.front()->mDebugSyncPending = true;
}

void cAiPathAreaNode::ApplyEditorScale(const VisVector_cl& scale)
{
    // The length of the scale vector is the radius: (2, 3, 6) gives 7.
    const float radius = std::sqrt(scale.x * scale.x + scale.y * scale.y + scale.z * scale.z);
    if (!std::isfinite(radius) || std::fabs(radius - mRadius) < 0.001f)
        return;
    mRadius = radius;
    char text[32];
    std::snprintf(text, sizeof(text), "%f", radius);
    (void)VisEditorManager_cl::SetVariableInEditor(this, "mRadius", text);
    // Each other node takes the scale and, on its own tick, the radius.
    for (cAiPathAreaNode* node : GetChain())
    {
        if (node == this || node->mRadius == radius)
            continue;
        node->SetScaling(scale);
        for (const char* axis : {"ScaleX", "ScaleY", "ScaleZ"})
        {
            // Index 5 is the letter after "Scale".
            const float value = axis[5] == 'X' ? scale.x : (axis[5] == 'Y' ? scale.y : scale.z);
            std::snprintf(text, sizeof(text), "%f", value);
            (void)VisEditorManager_cl::SetVariableInEditor(node, axis, text);
        }
    }
}

void cAiPathAreaNode::SyncDebugSettings()
{
    const std::vector<cAiPathAreaNode*>& chain = GetChain();
    // Nodes may have left since the request, so the stored index is checked against the present
    // size. After an early return a pending request stays set and is tried again on the next tick.
    if (!mDebugSyncPending || chain.size() < 2 || chain.front() != this || mDebugSyncSource < 0 ||
        mDebugSyncSource >= static_cast<int>(chain.size()))
        return;
    const cAiPathAreaNode& source = *chain[static_cast<size_t>(mDebugSyncSource)];
    char text[16];
    for (cAiPathAreaNode* node : chain)
    {
        // Only differing values are written, which also passes over the source node itself.
        if (node->mDebugDisplay != source.mDebugDisplay)
            (void)VisEditorManager_cl::SetVariableInEditor(node, "mDebugDisplay", source.mDebugDisplay ? "True" : "False");
        if (node->mDisplayDebugText != source.mDisplayDebugText)
            (void)VisEditorManager_cl::SetVariableInEditor(node, "mDisplayDebugText",
                                                           source.mDisplayDebugText ? "True" : "False");
        if (std::strcmp(node->mDebugText.AsChar(), source.mDebugText.AsChar()) != 0)
            (void)VisEditorManager_cl::SetVariableInEditor(node, "mDebugText", source.mDebugText.AsChar());
        if (node->mAreaFunc != source.mAreaFunc)
        {
            std::snprintf(text, sizeof(text), "%d", static_cast<int>(source.mAreaFunc));
            (void)VisEditorManager_cl::SetVariableInEditor(node, "mAreaFunc", text);
        }
    }
    mDebugSyncPending = false;
    mDebugSyncSource = -1;
}

float cAiPathAreaNode::FindNearestPathPosition(const VisVector_cl& point) const
{
    // When no segment is found the result is 0, the chain's first node.
    return NearestOnChain(GetChain(), point, mFollowTerrain != 0).mPosition;
}

float cAiPathAreaNode::FindFarthestNode(const VisVector_cl& point) const
{
    const std::vector<cAiPathAreaNode*>& chain = GetChain();
    // Stays -1 for an empty chain or when every node lies on the point, so a caller must not use
    // the result as an index unchecked.
    int farthest = -1;
    float farthestDistance = 0.0f;
    for (size_t i = 0; i < chain.size(); ++i)
    {
        const float distance = Area_GroundDistance(chain[i]->GetPosition(), point);
        if (distance > farthestDistance)
        {
            farthestDistance = distance;
            farthest = static_cast<int>(i);
        }
    }
    return static_cast<float>(farthest);
}

bool cAiPathAreaNode::IsNearPathEnd(const VisVector_cl& point, float margin) const
{
    const size_t n = GetChain().size();
    if (n == 0)
        return false;
    if (n == 1)
        return true;
    // The last segment runs from n - 2 to n - 1 and margin is a share of it: with 5 nodes and
    // margin 0.25, positions from 3.75 on count as the end.
    return FindNearestPathPosition(point) >= static_cast<float>(n - 2) + (1.0f - margin);
}

bool cAiPathAreaNode::PlanRouteBetween(float from, float to, cRoutePointList& route, int direction) const
{
    // Emptied before the first return, so a failed call leaves no old route behind.
    route.Clear();
    const std::vector<cAiPathAreaNode*>& chain = GetChain();
    const int n = static_cast<int>(chain.size());
    if (n == 0)
        return false;
    // Positions come from the queries above; anything else is held to the chain.
    direction = PathWalk_Direction(n, mLoop == 1, from, to, direction);

    auto place = [&](VisVector_cl point)
    {
        // The jitter comes before the ground snap, because the height has to fit the shifted spot.
        JitterPoint(mRadius, point);
        if (mFollowTerrain)
            MyGameManager::GlobalManager().SnapToGround(point);
        point.w = 1.0f;
        return point;
    };
    auto append = [&](const VisVector_cl& point)
    {
        cRoutePoint routePoint;
        routePoint.mPosition = point;
        (void)route.AddPoint(routePoint);
    };

    // The walk stops short of the route's size so the end always fits.
    const int lastUsed = PathWalk_Nodes(
        n, from, to, direction, [&] { return route.GetCount() < MAX_WALK_POINTS; },
        [&](int c) { append(place(chain[static_cast<size_t>(c)]->GetPosition())); });
    cPathWalkEnd walkEnd;
    // No separate end point is needed here; the nodes already appended are the whole route.
    if (!PathWalk_End(n, to, lastUsed, walkEnd))
        return true;
    const float f = walkEnd.mFraction;
    const VisVector_cl a = chain[static_cast<size_t>(walkEnd.mFrom)]->GetPosition();
    const VisVector_cl b = chain[static_cast<size_t>(walkEnd.mTo)]->GetPosition();
    // The end lies the fraction f of the way between the two nodes, and it is jittered and
    // grounded like the others.
    const VisVector_cl end = place(VisVector_cl(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, 1.0f));
    cMersenneTwister& random = cMersenneTwister::Global();
    VisVector_cl moved = end;
    moved.x += random.NextFloat() * FINAL_OFFSET;
    moved.y += random.NextFloat() * FINAL_OFFSET;
    // The extra offset is kept only if it stays inside. IsInside looks from this node onward, so
    // on a later node an end on an earlier segment usually falls back to the plain point.
    append(IsInside(moved) ? moved : end);
    return true;
}

bool cAiPathAreaNode::PlanRouteFollowPath(cAiUnit& unit, bool forward, cRoutePointList& list, bool fromPathEnd)
{
    const int n = static_cast<int>(GetChain().size());
    if (n == 0)
    {
        // Cleared here because PlanRouteBetween, which otherwise does it, is not reached.
        list.Clear();
        return false;
    }
    const float position = FindNearestPathPosition(unit.GetPosition());
    float from = 0.0f;
    float to = 0.0f;
    PathWalk_RouteEnds(n, mLoop == 1, forward, fromPathEnd, position, from, to);
    return PlanRouteBetween(from, to, list, forward ? 1 : -1);
}

float cAiPathAreaNode::GetHeightAt(const VisVector_cl& point) const
{
    const std::vector<cAiPathAreaNode*>& chain = GetChain();
    const int n = static_cast<int>(chain.size());
    if (n == 0)
        return 0.0f;
    const float p = FindNearestPathPosition(point);
    const int i = static_cast<int>(p);
    // At the last node, or with a single one, there is no next node to blend with.
    if (i >= n - 1)
        return chain.back()->GetPosition().z;
    const float f = p - static_cast<float>(i);
    // Position 2.25 between heights 10 and 20 gives 10 * 0.75 + 20 * 0.25 = 12.5.
    return chain[static_cast<size_t>(i)]->GetPosition().z * (1.0f - f) +
           chain[static_cast<size_t>(i + 1)]->GetPosition().z * f;
}

// Walks from this node to the end of its chain: a disc around each node and a strip along each
// segment. Segments before this node are not looked at, so the whole path is covered only when the
// first node is asked.
bool cAiPathAreaNode::InsideFromHere(const VisVector_cl& point, bool in3d) const
{
    const float r = mRadius;
    // With terrain following the nodes count at the point's height.
    auto at = [&](const cAiPathAreaNode& node)
    {
        VisVector_cl p = node.GetPosition();
        if (!in3d || mFollowTerrain)
            p.z = point.z;
        return p;
    };
    if (at(*this).GetDistanceTo(point) < r)
        return true;
    const cAiPathAreaNode* prev = this;
    // The index grows by one per step as long as the stored indices match the chain; the guard
    // bounds the loop if they do not.
    for (int guard = 0; guard < 100000; ++guard)
    {
        const std::vector<cAiPathAreaNode*>& chain = prev->GetChain();
        const int nextIndex = prev->mGroupIndex + 1;
        if (prev->mGroupIndex < 0 || nextIndex >= static_cast<int>(chain.size()))
            return false;
        const cAiPathAreaNode* next = chain[static_cast<size_t>(nextIndex)];
        const VisVector_cl a = at(*prev);
        const VisVector_cl b = at(*next);
        if (b.GetDistanceTo(point) < r)
            return true;
        const float length = a.GetDistanceTo(b);
        if (length > 0.0f)
        {
            const VisVector_cl d((b.x - a.x) / length, (b.y - a.y) / length, (b.z - a.z) / length, 0.0f);
            const float g = d.x * (point.x - a.x) + d.y * (point.y - a.y) + d.z * (point.z - a.z);
            // Only points beside the segment are tested here; those beyond its ends are left to
            // the discs around the nodes.
            if (g >= 0.0f && g < length)
            {
                // Distance from the line in the ground plane.
                const float gx = b.x - a.x;
                const float gy = b.y - a.y;
                const float groundLength = std::sqrt(gx * gx + gy * gy);
                // The cross product over the length is the distance from the line: for a at (0,
                // 0), b at (10, 0) and the point at (4, 3) it is 30 / 10 = 3. A vertical segment
                // has no ground length, so the distance to a stands in.
                const float side = groundLength > 0.0f
                                       ? std::fabs((point.x - a.x) * gy - (point.y - a.y) * gx) / groundLength
                                       : Area_GroundDistance(a, point);
                if (side < r)
                    return true;
            }
        }
        prev = next;
    }
    return false;
}

bool cAiPathAreaNode::IsInside(const VisVector_cl& point) const { return InsideFromHere(point, false); }

// The margin is not used. Unlike IsInside, node heights count here unless the path follows the
// terrain.
bool cAiPathAreaNode::IsInsideWithMargin(const VisVector_cl& point, float) const { return InsideFromHere(point, true); }

bool cAiPathAreaNode::GetNearestPointInside(const VisVector_cl& point, VisVector_cl& nearest) const
{
    const bool flat = mFollowTerrain != 0;
    const cNearest found = NearestOnChain(GetChain(), point, flat);
    if (!found.mFound)
        return false;
    VisVector_cl on = found.mPoint;
    const float z = flat ? 0.0f : point.z;
    // A point exactly on the centre line yields false and leaves nearest unset. Flat results have
    // height 0, so z is compared with 0 then.
    if (on.x == point.x && on.y == point.y && on.z == z)
        return false;
    on.w = 1.0f;
    // This is a point of the centre line, not of the border, and its height is 0 when the path
    // follows the terrain.
    nearest = on;
    return true;
}

bool cAiPathAreaNode::GetRandomPoint(VisVector_cl& point) const
{
    const std::vector<cAiPathAreaNode*>& chain = GetChain();
    if (chain.empty())
        return false;
    cMersenneTwister& random = cMersenneTwister::Global();
    // The point lies around a randomly chosen node, not along the segments. The distance is drawn
    // evenly up to the radius, so points gather toward the node.
    const float angle = random.NextFloat() * 2.0f * 3.14159265358979f;
    const float distance = random.NextFloat() * mRadius;
    const cAiPathAreaNode* node = chain[random.NextBelow(static_cast<uint32_t>(chain.size()))];
    point = node->GetPosition();
    point.x += distance * std::cos(angle);
    point.y += distance * std::sin(angle);
    point.w = 1.0f;
    return true;
}

VisVector_cl cAiPathAreaNode::GetStartPoint() const
{
    const std::vector<cAiPathAreaNode*>& chain = GetChain();
    // A node whose chain is empty stands in as its own start.
    VisVector_cl point = chain.empty() ? GetPosition() : chain.front()->GetPosition();
    point.w = 1.0f;
    return point;
}

bool cAiPathAreaNode::GetEndPoint(VisVector_cl& point) const
{
    const std::vector<cAiPathAreaNode*>& chain = GetChain();
    if (chain.empty())
        return false;
    point = chain.front()->GetPosition();
    return true;
}

bool cAiPathAreaNode::PlanRouteToRandomPoint(cAiUnit&, const VisVector_cl& unitPosition, cRoutePointList& list)
{
    const uint32_t n = static_cast<uint32_t>(GetChain().size());
    if (n == 0 || !Area_IsFinite3(unitPosition))
        return false;
    const uint32_t target = cMersenneTwister::Global().NextUInt32() % n;
    // The 0 goes on to PathWalk_Direction, which settles the way to walk.
    return PlanRouteBetween(FindNearestPathPosition(unitPosition), static_cast<float>(target), list, 0);
}

bool cAiPathAreaNode::PlanRouteAwayFrom(cAiUnit&, const VisVector_cl& unitPosition,
                                              const VisVector_cl& threatPosition, cRoutePointList& list)
{
    if (GetChain().empty() || !Area_IsFinite3(unitPosition) || !Area_IsFinite3(threatPosition))
        return false;
    // Every node on the threat itself: stay at the chain's start.
    const float away = std::max(FindFarthestNode(threatPosition), 0.0f);
    return PlanRouteBetween(FindNearestPathPosition(unitPosition), away, list, 0);
}

bool cAiPathAreaNode::PlanRouteToPoint(cAiUnit&, const VisVector_cl& from, const VisVector_cl& goal,
                                      cRoutePointList& list, float)
{
    if (GetChain().empty() || !Area_IsFinite3(from) || !Area_IsFinite3(goal))
        return false;
    // Both points are first projected onto the centre line, so a goal beside the path is
    // approached only as far as the nearest place on it.
    return PlanRouteBetween(FindNearestPathPosition(from), FindNearestPathPosition(goal), list, 0);
}

bool cAiPathAreaNode::PlanRouteAlongPath(cAiUnit& unit, cRoutePointList& list, uint8_t* direction)
{
    const int n = static_cast<int>(GetChain().size());
    if (n == 0)
        return false;
    const VisVector_cl position = unit.GetPosition();
    const float to = static_cast<float>(GetFarPathEnd(position));
    // The reported direction is derived from the target end alone and is written before the route
    // is planned.
    if (direction)
        *direction = PathWalk_HeadsForward(n, to) ? 1 : 0;
    return PlanRouteBetween(FindNearestPathPosition(position), to, list, 0);
}

int cAiPathAreaNode::GetFarPathEnd(const VisVector_cl& position) const
{
    const std::vector<cAiPathAreaNode*>& chain = GetChain();
    if (chain.size() < 2)
        return 0;
    const float first = Area_GroundDistance(chain.front()->GetPosition(), position);
    // Returns the index of the end farther away on the ground: in a chain of 4 with distances 12
    // to the first and 5 to the last node, it is 0. Equal distances give the last node.
    return first > Area_GroundDistance(chain.back()->GetPosition(), position) ? 0 : static_cast<int>(chain.size()) - 1;
}

bool cAiPathAreaNode::IsUnitAtPathEnd(const cAiUnit& unit, bool forward) const
{
    const std::vector<cAiPathAreaNode*>& chain = GetChain();
    const cAiPathAreaNode* end = this;
    // With an empty chain this node itself serves as the end, whichever direction is asked for.
    if (!chain.empty())
        end = forward ? chain.back() : chain.front();
    return PathArea_UnitReachesEnd(unit, end->mRadius, end->GetPosition());
}
