#pragma once
#include <vector>

#include "Vision/VRefCounter.h"
#include "Vision/VString.h"
#include "Vision/VisObject3D_cl.h"

// An engine path: a named list of nodes placed with the path object, open or closed
// (the last node runs back to the first). Rails, flight paths and camera paths use it.
// Counted: whoever keeps it holds a reference; it starts with none.
class VisPath_cl : public VisObject3D_cl, public VRefCounter
{
    V_DECLARE_DYNAMIC(VisPath_cl)

public:
    VisPath_cl() = default;
    ~VisPath_cl() override;

    // Node positions relative to the path's own placement. False (nothing changes) for
    // fewer than two nodes or a node that is not finite.
    [[nodiscard]] bool SetNodes(const std::vector<VisVector_cl>& localNodes, bool closed);
    int GetPathNodeCount() const { return static_cast<int>(mNodes.size()); }
    bool IsClosed() const { return mClosed; }
    // The node where the path stands now; the origin outside the list.
    VisVector_cl GetNodeWorldPosition(int index) const;

    // Length along the nodes: GetLen answers -1 until CalcLen has measured it.
    float CalcLen();
    float GetLen() const { return mLength; }

    // The point at parameter t (clamped to 0..1), the parameter spread evenly over the
    // segments, and the direction of travel there (length 1; zero on a segment of no
    // length). False for a path without nodes.
    [[nodiscard]] bool EvalPoint(float t, VisVector_cl& position, VisVector_cl* direction = nullptr) const;
    // As EvalPoint, with the tangent as the change of position per unit of parameter: along
    // the segment, as long as the segment times the segment count.
    [[nodiscard]] bool EvalPointAndTangent(float t, VisVector_cl& position, VisVector_cl& tangent) const;

    // The smooth form: a curve through every node (Catmull-Rom; the ends of an open path
    // repeat their node), its parameter spread along the length so equal steps of t cover
    // about equal distances. The tangent is the change of position per unit of parameter.
    // False for a path without segments.
    [[nodiscard]] bool EvalPointSmooth(float t, VisVector_cl& position, VisVector_cl* tangent = nullptr) const;
    // Each node's key text; empty when none was given. False for an index outside the nodes.
    [[nodiscard]] bool SetNodeKey(int index, const char* key);
    const char* GetNodeKey(int index) const;

private:
    int GetSegmentCount() const;
    // The node before, at, after and two after a segment's start, wrapped on a closed path.
    VisVector_cl GetSegmentControlPoint(int segment, int offset) const;

    std::vector<VisVector_cl> mNodes;
    bool mClosed = false;
    float mLength = -1.0f;
    std::vector<VString> mNodeKeys;
};
