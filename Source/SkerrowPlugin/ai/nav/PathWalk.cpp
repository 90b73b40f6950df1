#include "ai/nav/PathWalk.h"

#include <algorithm>

namespace
{
constexpr float SKIP_LAST_WITHIN = 0.01f;
}

int PathWalk_Nodes(int n, float from, float to, int direction, const std::function<bool()>& hasRoom,
                   const std::function<void(int)>& visit)
{
    if (n <= 0)
        return -1;
    int c = direction < 0 ? std::max(static_cast<int>(from), 0) : static_cast<int>(from + 1.0f);
    if (direction > 0 && (c >= n || c < 0))
        c = 0;
    int e = static_cast<int>(to);
    if (direction > 0)
    {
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
    return !((lastVisited == k && f < SKIP_LAST_WITHIN) || (lastVisited == k2 && f > 1.0f - SKIP_LAST_WITHIN));
}
