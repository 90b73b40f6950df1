#pragma once
#include "ai/nav/cAiArea.h"

// A round area: every point within the radius of its centre.
class cAiCircleArea : public cAiArea
{
    V_DECLARE_DYNCREATE(cAiCircleArea)
    V_DECLARE_VARTABLE(cAiCircleArea)

public:
    cAiCircleArea() = default;

    // The area's record, then the sizes as floats in table order.
    void Serialize(VArchive& archive) override;

    // Within the radius of the centre in the horizontal plane, the border excluded.
    bool IsInside(const VisVector_cl& point) const override;
    bool IsInsideWithMargin(const VisVector_cl& point, float margin) const override;
    // The point itself within the radius (the border counts), else the border toward it at the
    // centre's height.
    [[nodiscard]] bool GetNearestPointInside(const VisVector_cl& point, VisVector_cl& nearest) const override;
    // A random direction and distance up to the radius, at the centre's height; w untouched.
    [[nodiscard]] bool GetRandomPoint(VisVector_cl& point) const override;
    bool GetRandomPoints(int count, bool enabled, std::vector<VisVector_cl>& points,
                         cMersenneTwister& random) const override;
    // A random direction and distance up to the radius from the centre (points gather toward
    // the centre), at the centre's height or on the ground.
    [[nodiscard]] bool PlanRouteToRandomPoint(cAiUnit& unit, const VisVector_cl& unitPosition, cRoutePointList& list) override;
    // The goal, or the border toward it, jittered; false, the list untouched, for a unit that
    // has already arrived there.
    [[nodiscard]] bool PlanRouteToPoint(cAiUnit& unit, const VisVector_cl& from, const VisVector_cl& goal,
                                       cRoutePointList& list, float spread) override;
    // The far border as seen from the threat through the unit.
    [[nodiscard]] bool PlanRouteAwayFrom(cAiUnit& unit, const VisVector_cl& unitPosition,
                                               const VisVector_cl& threatPosition, cRoutePointList& list) override;

    float mRadius = 1.0f;

private:
    // The point at u of the full turn and v of the radius from the centre, w 1.
    VisVector_cl RandomOffset(float u, float v) const;

    // ---- Editor outline.
public:
    // With the global outline flag: the shape on the ground in the area's colour.
    void DebugRender() override;
    float GetRadius() const override { return mRadius; }
    // The scale's length becomes the radius.
    void ApplyEditorScale(const VisVector_cl& scale) override;
};
