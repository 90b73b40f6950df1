#pragma once
#include "ai/nav/cAiArea.h"

// The band between two circles around the area's position.
class cCircleRingArea : public cAiArea
{
    V_DECLARE_DYNCREATE(cCircleRingArea)
    V_DECLARE_VARTABLE(cCircleRingArea)

public:
    cCircleRingArea() = default;

    // The area's record, then the sizes as floats in table order.
    void Serialize(VArchive& archive) override;

    bool IsInside(const VisVector_cl& point) const override;
    bool IsInsideWithMargin(const VisVector_cl& point, float margin) const override;
    [[nodiscard]] bool GetRandomPoint(VisVector_cl& point) const override;
    // The inner radius long, from the centre toward the point, or from the point through it.
    VisVector_cl GetDirectionTo(const VisVector_cl& point) const;
    VisVector_cl GetDirectionFrom(const VisVector_cl& point) const;
    // An arc in the band from the start direction, turning the short way by the angle in
    // steps of 12 degrees; at most 16 points.
    bool PlanArcRoute(const VisVector_cl& start, float angleDegrees, cRoutePointList& list) const;
    // Routes go round the centre, never across it.
    [[nodiscard]] bool PlanRouteToRandomPoint(cAiUnit& unit, const VisVector_cl& unitPosition, cRoutePointList& list) override;
    [[nodiscard]] bool PlanRouteAwayFrom(cAiUnit& unit, const VisVector_cl& unitPosition,
                                               const VisVector_cl& threatPosition, cRoutePointList& list) override;
    [[nodiscard]] bool PlanRouteToPoint(cAiUnit& unit, const VisVector_cl& from, const VisVector_cl& goal,
                                       cRoutePointList& list, float spread) override;

    float mRadiusOuter = 2.0f;
    float mRadiusInner = 1.0f;

    // ---- Editor outline.
public:
    // With the global outline flag: the shape on the ground in the area's colour.
    void DebugRender() override;
    // x and y become the outer and inner radius, a component of exactly 1 keeping its size.
    void ApplyEditorScale(const VisVector_cl& scale) override;
};
