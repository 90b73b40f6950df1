/*
 * Works out walks over numbered nodes, where a position such as 3.4 lies four tenths of the way
 * from node 3 to node 4. PathWalk_RouteEnds picks the positions, PathWalk_Direction holds them to
 * the path and settles the sign, PathWalk_Nodes visits the nodes between, and PathWalk_End takes
 * the last node visited to describe the final stretch.
 */
#include "ai/nav/PathWalk.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float SKIP_LAST_WITHIN = 0.01f;
constexpr float FORWARD_SHARE = 5.0f / 11.0f;
}

int PathWalk_Nodes(int n, float from, float to, int direction, const std::function<bool()>& hasRoom,
                   const std::function<void(int)>& visit)
{
    if (n <= 0)
        return -1;
    // From 2.3 a forward walk starts at node 3 and a backward one at node 2.
    int c = direction < 0 ? std::max(static_cast<int>(from), 0) : static_cast<int>(from + 1.0f);
    if (direction > 0 && (c >= n || c < 0))
        c = 0;
    int e = static_cast<int>(to);
    if (direction > 0)
    {
        // The stop node is not visited, so a forward walk to 5.6 stops at 6 and still passes 5.
        ++e;
        if (e >= n)
            e = 0;
    }
    int lastVisited = -1;
    while (c != e && hasRoom())
    {
        if (c == n)
            c = 0;
        else if (c == -1)
            c = n - 1;
        // Wrapping can land on the stop node. With 8 nodes and a forward walk to 7.5 the stop is
        // 0; after node 7, c is 8, becomes 0 and must end here, or the walk would go round again.
        if (c == e)
            break;
        visit(c);
        lastVisited = c;
        c += direction;
    }
    return lastVisited;
}

bool PathWalk_End(int n, float to, int lastVisited, cPathWalkEnd& end)
{
    int k = static_cast<int>(to);
    float f = std::clamp(to - static_cast<float>(k), 0.0f, 1.0f);
    int k2 = k + 1;
    if (k < 0)
    {
        k = k2 = 0;
        f = 0.0f;
    }
    else if (k2 >= n)
    {
        k = k2 = std::max(n - 1, 0);
        f = 0.0f;
    }
    end = cPathWalkEnd{k, k2, f};
    // A forward walk ends on k and a backward one on k2, so both ends are compared.
    return !((lastVisited == k && f < SKIP_LAST_WITHIN) || (lastVisited == k2 && f > 1.0f - SKIP_LAST_WITHIN));
}

int PathWalk_Direction(int n, bool loop, float& from, float& to, int direction)
{
    const float last = static_cast<float>(n - 1);
    from = std::isfinite(from) ? std::clamp(from, 0.0f, last) : 0.0f;
    to = std::isfinite(to) ? std::clamp(to, 0.0f, last) : 0.0f;
    if (direction == 0)
    {
        float diff = to - from;
        // With 10 nodes, 9 to 1 gives -8, then 2, so forward is shorter; 1 to 8 gives 7, more than
        // half, so the walk goes backward.
        if (diff < 0.0f)
            diff += static_cast<float>(n);
        if (!loop)
            direction = from < to ? 1 : -1;
        else
            direction = diff > static_cast<float>(n) * 0.5f ? -1 : 1;
    }
    return direction > 0 ? 1 : -1;
}

void PathWalk_RouteEnds(int n, bool loop, bool forward, bool fromPathEnd, float position, float& from, float& to)
{
    const float near = std::max(static_cast<float>(n) / 4.0f, 0.5f);
    const float last = static_cast<float>(n - 1);
    if (forward)
    {
        from = fromPathEnd ? 0.0f : position;
        to = last;
        // With 12 nodes near is 3: from position 10 the last node, 11, is too close, so a looped
        // path aims for node 0.
        if (std::fabs(to - from) < near && loop)
            to = 0.0f;
        return;
    }
    from = fromPathEnd ? last : position;
    to = std::fabs(from) < near && loop ? last : 0.0f;
}

bool PathWalk_HeadsForward(int n, float to) { return to > static_cast<float>(n) * FORWARD_SHARE; }
