#pragma once
#include "ai/nav/cAiArea.h"

// An area with no sizes of its own, created by class name where a unit stands; it has no
// editor shape. It is a spot: every route it plans leads to its position.
class cStandingArea : public cAiArea
{
    V_DECLARE_DYNCREATE(cStandingArea)
    V_DECLARE_VARTABLE(cStandingArea)

public:
    static constexpr float INSIDE_RADIUS = 2.0f;
    static constexpr float MARGIN_RADIUS = 1.0f;

    cStandingArea() = default;

    // The area's record only.
    void Serialize(VArchive& archive) override;

    // Within 2 of the spot in the ground plane.
    bool IsInside(const VisVector_cl& point) const override;
    // Within the margin plus 1 (not 2) of the spot.
    bool IsInsideWithMargin(const VisVector_cl& point, float margin) const override;
    // The spot, on the ground when the area follows the terrain, whatever the point.
    [[nodiscard]] bool GetNearestPointInside(const VisVector_cl& point, VisVector_cl& nearest) const override;
    // Each plans the one-point route to the spot; the other arguments play no part.
    [[nodiscard]] bool PlanRouteAwayFrom(cAiUnit& unit, const VisVector_cl& unitPosition,
                                               const VisVector_cl& threatPosition, cRoutePointList& list) override;
    [[nodiscard]] bool PlanRouteToRandomPoint(cAiUnit& unit, const VisVector_cl& unitPosition, cRoutePointList& list) override;
    [[nodiscard]] bool PlanRouteToPoint(cAiUnit& unit, const VisVector_cl& from, const VisVector_cl& goal,
                                       cRoutePointList& list, float spread) override;

private:
    VisVector_cl GetSpot() const;
    void PlanToSpot(cRoutePointList& list) const;

    // ---- Editor outline.
public:
    // With the global outline flag: the shape on the ground in the area's colour.
    void DebugRender() override;
};
