#pragma once
#include "ai/nav/cAiArea.h"

// The band between two rectangles around the area's position; the inner one is the outer
// one shrunk by the ring width.
class cQuadRingArea : public cAiArea
{
    V_DECLARE_DYNCREATE(cQuadRingArea)
    V_DECLARE_VARTABLE(cQuadRingArea)

public:
    cQuadRingArea() = default;

    static constexpr int WAYPOINT_COUNT = 8;

    // The area's record, then the sizes as floats in table order; the waypoints are rebuilt
    // after loading and after saving.
    void Serialize(VArchive& archive) override;

    bool IsInside(const VisVector_cl& point) const override;
    bool IsInsideWithMargin(const VisVector_cl& point, float margin) const override;
    [[nodiscard]] bool GetNearestPointInside(const VisVector_cl& point, VisVector_cl& nearest) const override;
    // Always waypoint 0.
    [[nodiscard]] bool GetRandomPoint(VisVector_cl& point) const override;
    // Both rectangles and the waypoints.
    void DebugRender() override;
    // x, y and z become length, width and ring width, a component of exactly 1 keeping its size.
    void ApplyEditorScale(const VisVector_cl& scale) override;
    // The loop of eight waypoints in the middle of the band, in world coordinates.
    void BuildWaypoints();
    const VisVector_cl& GetWaypoint(int index) const { return mWaypoints[index & 7]; }
    // Nearest in the ground plane (a tie keeps the lower index); any finite point has one.
    int FindNearestWaypoint(const VisVector_cl& point) const;
    // Farthest in the ground plane; 0 when every waypoint stands on the point.
    int FindFarthestWaypoint(const VisVector_cl& point) const;
    // Along the shorter way round (backward on a tie), jittered, ending part of the way back
    // along the last leg; at most five points.
    bool PlanRouteAround(int start, int end, cRoutePointList& list) const;
    [[nodiscard]] bool PlanRouteToRandomPoint(cAiUnit& unit, const VisVector_cl& unitPosition, cRoutePointList& list) override;
    [[nodiscard]] bool PlanRouteAwayFrom(cAiUnit& unit, const VisVector_cl& unitPosition,
                                               const VisVector_cl& threatPosition, cRoutePointList& list) override;
    [[nodiscard]] bool PlanRouteToPoint(cAiUnit& unit, const VisVector_cl& from, const VisVector_cl& goal,
                                       cRoutePointList& list, float spread) override;

    // Zero until the editor's defaults or a level give the sizes.
    float mRingWidth = 0.0f;
    float mLength = 0.0f;
    float mWidth = 0.0f;

private:
    VisVector_cl mWaypoints[WAYPOINT_COUNT];
};
