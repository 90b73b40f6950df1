#pragma once
#include <functional>

// Route walks along node paths (a corridor's samples or a chain of path nodes): the nodes a
// walk passes from one path position to another, and the segment it ends on.

// The segment a walk ends on: between node mFrom and node mTo at mFraction.
struct cPathWalkEnd
{
    int mFrom = 0;
    int mTo = 0;
    float mFraction = 0.0f;
};

// Visits the nodes after position `from` up to the node before `to` in `direction` (+1 or -1),
// around the n nodes, while hasRoom() answers true. Returns the last node visited, -1 for none.
int PathWalk_Nodes(int n, float from, float to, int direction, const std::function<bool()>& hasRoom,
                   const std::function<void(int)>& visit);
// The segment position `to` lies on (held to the path's ends); false when the walk's last
// node already stands at that end (within a hundredth of a segment).
[[nodiscard]] bool PathWalk_End(int n, float to, int lastVisited, cPathWalkEnd& end);
// Holds both positions to the n nodes (one that is not a number becomes 0) and answers the
// walk's direction, +1 or -1: the one asked, else for 0 the plain way, or on a looped path
// the shorter way round.
[[nodiscard]] int PathWalk_Direction(int n, bool loop, float& from, float& to, int direction);
// The positions of a walk toward the last node (forward) or the first, from the position or
// from the other end; on a looped path already near that node the walk goes round once more.
void PathWalk_RouteEnds(int n, bool loop, bool forward, bool fromPathEnd, float position, float& from, float& to);
// Whether a walk to position `to` on n nodes heads for the last node: it ends past five
// elevenths of the count.
[[nodiscard]] bool PathWalk_HeadsForward(int n, float to);
