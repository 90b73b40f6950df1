/*
 * Turns a list of local nodes into points along a path, either straight between nodes or on a
 * smooth curve through them. SetNodes fills the list, and the evaluators place the nodes with the
 * object's current position and rotation at each call, so a moved path needs no rebuild. EvalPoint
 * gives each segment an equal share of the parameter, while EvalPointSmooth gives each a share by
 * its length. Only the length from CalcLen is cached, and new nodes discard it.
 */
#include "Vision/VisPath_cl.h"

#include "Vision/VModule.h"

#include <algorithm>
#include <cmath>

V_IMPLEMENT_DYNAMIC(VisPath_cl, VisObject3D_cl, &gEngineModule)

VisPath_cl::~VisPath_cl() = default;

bool VisPath_cl::SetNodes(const std::vector<VisVector_cl>& localNodes, bool closed)
{
    if (localNodes.size() < 2)
        return false;
    for (const VisVector_cl& node : localNodes)
        if (!std::isfinite(node.x) || !std::isfinite(node.y) || !std::isfinite(node.z))
            return false;
    // Reached only once every node has passed, so a refused list leaves the old path whole.
    mNodes = localNodes;
    for (VisVector_cl& node : mNodes)
        node.w = 1.0f;
    mClosed = closed;
    // Back to the unmeasured mark: the old length does not fit the new nodes.
    mLength = -1.0f;
    return true;
}

VisVector_cl VisPath_cl::GetNodeWorldPosition(int index) const
{
    if (index < 0 || index >= GetPathNodeCount())
        return VisVector_cl(0.0f, 0.0f, 0.0f);
    // Rotation comes first, about the path's own origin, and then the move; the other order would
    // swing the nodes around the world origin.
    return GetPosition() + GetRotationMatrix() * mNodes[static_cast<size_t>(index)];
}

int VisPath_cl::GetSegmentCount() const
{
    const int nodes = GetPathNodeCount();
    if (nodes < 2)
        return 0;
    // A closed path has one more segment, from the last node to the first: 4 nodes give 4 segments
    // closed and 3 open. Two closed nodes give 2, there and back.
    return mClosed ? nodes : nodes - 1;
}

float VisPath_cl::CalcLen()
{
    // Placement turns and moves the nodes rigidly, so local distances are world distances.
    const int segments = GetSegmentCount();
    // Zero nodes means zero segments, so the remainder by the node count below is never taken with
    // 0.
    const int nodes = GetPathNodeCount();
    double length = 0.0;
    for (int i = 0; i < segments; ++i)
        length += mNodes[static_cast<size_t>(i)].GetDistanceTo(mNodes[static_cast<size_t>((i + 1) % nodes)]);
    mLength = static_cast<float>(length);
    return mLength;
}

bool VisPath_cl::EvalPoint(float t, VisVector_cl& position, VisVector_cl* direction) const
{
    const int segments = GetSegmentCount();
    if (segments == 0)
        return false;
    // A parameter that is not finite counts as 0, the start of the path; clamp would let a NaN
    // through to the integer cast.
    const float clamped = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
    const float scaled = clamped * static_cast<float>(segments);
    // With 3 segments, t = 0.5 scales to 1.5: segment 1, halfway along. At t = 1 it scales to 3,
    // which the limit turns into segment 2 with along = 1, the path's last point. A t that falls
    // on an inner node belongs to the segment leaving it.
    const int segment = std::min(static_cast<int>(scaled), segments - 1);
    const float along = scaled - static_cast<float>(segment);
    const int nodes = GetPathNodeCount();
    const VisVector_cl from = GetNodeWorldPosition(segment);
    const VisVector_cl to = GetNodeWorldPosition((segment + 1) % nodes);
    position = from + (to - from) * along;
    position.w = 1.0f;
    if (direction)
        *direction = (to - from).GetNormalized();
    return true;
}

bool VisPath_cl::EvalPointAndTangent(float t, VisVector_cl& position, VisVector_cl& tangent) const
{
    const int segments = GetSegmentCount();
    if (segments == 0)
        return false;
    const float clamped = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
    const int segment = std::min(static_cast<int>(clamped * static_cast<float>(segments)), segments - 1);
    const VisVector_cl from = GetNodeWorldPosition(segment);
    const VisVector_cl to = GetNodeWorldPosition((segment + 1) % GetPathNodeCount());
    // Each segment takes 1 / segments of the parameter, so a segment 5 long on a path of 4 gives a
    // tangent of length 20. Where neighbouring segments differ in length, the tangent jumps at the
    // node.
    tangent = (to - from) * static_cast<float>(segments);
    tangent.w = 0.0f;
    return EvalPoint(clamped, position);
}

// Needs at least one node, which callers ensure by checking the segment count first.
VisVector_cl VisPath_cl::GetSegmentControlPoint(int segment, int offset) const
{
    const int nodes = GetPathNodeCount();
    int index = segment + offset;
    if (mClosed)
        index = ((index % nodes) + nodes) % nodes;
    else
        index = std::clamp(index, 0, nodes - 1);
    return GetNodeWorldPosition(index);
}

// Finds the segment by distance along the straight lines between nodes, then blends a cubic curve
// inside it from its two end nodes and a slope at each.
bool VisPath_cl::EvalPointSmooth(float t, VisVector_cl& position, VisVector_cl* tangent) const
{
    const int segments = GetSegmentCount();
    if (segments == 0)
        return false;
    const int nodes = GetPathNodeCount();
    auto segmentLength = [&](int i) {
        return static_cast<double>(
            mNodes[static_cast<size_t>(i)].GetDistanceTo(mNodes[static_cast<size_t>((i + 1) % nodes)]));
    };
    double total = 0.0;
    for (int i = 0; i < segments; ++i)
        total += segmentLength(i);
    // A path of no length has nowhere to spread the parameter: its first node.
    if (!(total > 0.0))
        return EvalPoint(0.0f, position, tangent);
    const float clamped = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
    const double wanted = clamped * total;
    int segment = segments - 1;
    double covered = 0.0;
    for (int i = 0; i < segments; ++i)
    {
        // Segments of no length are passed over, since they cannot be divided into. With lengths
        // 2, 0 and 6, t = 0.5 wants 4 of 8: the first covers 2, the second is skipped, and the
        // third is taken with u = (4 - 2) / 6, a third of the way.
        const double length = segmentLength(i);
        if (length > 0.0 && (covered + length >= wanted || i == segments - 1))
        {
            segment = i;
            break;
        }
        covered += length;
    }
    const double length = segmentLength(segment);
    const float u = length > 0.0 ? static_cast<float>(std::clamp((wanted - covered) / length, 0.0, 1.0)) : 0.0f;
    const VisVector_cl p0 = GetSegmentControlPoint(segment, -1);
    const VisVector_cl p1 = GetSegmentControlPoint(segment, 0);
    const VisVector_cl p2 = GetSegmentControlPoint(segment, 1);
    const VisVector_cl p3 = GetSegmentControlPoint(segment, 2);
    // Node slopes per unit of length, so unevenly spaced nodes on a straight line stay on it
    // at an even pace; with equal spacing this is the usual Catmull-Rom curve.
    const float before = (p1 - p0).GetLength();
    const float here = static_cast<float>(length);
    const float after = (p3 - p2).GetLength();
    // For nodes at 0, 1 and 4 on a line, the slope at 1 is 4 * 3 / (1 + 3) = 3, exactly the length
    // of the segment ahead. At the start of an open path p0 equals p1, so before is 0 and the
    // slope is simply p2 - p1.
    const VisVector_cl m1 = before + here > 0.0f ? (p2 - p0) * (here / (before + here)) : VisVector_cl(0, 0, 0);
    const VisVector_cl m2 = here + after > 0.0f ? (p3 - p1) * (here / (here + after)) : VisVector_cl(0, 0, 0);
    const float u2 = u * u, u3 = u2 * u;
    // The weights give p1 alone at u = 0 and p2 alone at u = 1, so neighbouring segments meet at
    // their shared node.
    position = p1 * (2.0f * u3 - 3.0f * u2 + 1.0f) + m1 * (u3 - 2.0f * u2 + u) + p2 * (3.0f * u2 - 2.0f * u3) +
               m2 * (u3 - u2);
    position.w = 1.0f;
    if (tangent)
    {
        // The derivative below is per unit of u; u runs total / length times as fast as t, so this
        // factor converts it.
        const float perParameter = length > 0.0 ? static_cast<float>(total / length) : 0.0f;
        *tangent = (p1 * (6.0f * u2 - 6.0f * u) + m1 * (3.0f * u2 - 4.0f * u + 1.0f) + p2 * (6.0f * u - 6.0f * u2) +
                    m2 * (3.0f * u2 - 2.0f * u)) *
                   perParameter;
        tangent->w = 0.0f;
    }
    return true;
}

bool VisPath_cl::SetNodeKey(int index, const char* key)
{
    if (index < 0 || index >= GetPathNodeCount())
        return false;
    // The key list grows only when a key is first set, so it may be shorter than the node list;
    // GetNodeKey answers an empty text for the rest.
    if (mNodeKeys.size() < mNodes.size())
        mNodeKeys.resize(mNodes.size());
    mNodeKeys[static_cast<size_t>(index)] = key ? key : "";
    return true;
}

const char* VisPath_cl::GetNodeKey(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= mNodeKeys.size())
        return "";
    return mNodeKeys[static_cast<size_t>(index)].AsChar();
}
