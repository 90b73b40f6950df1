#pragma once
#include "ai/nav/cAiArea.h"

// A rectangle around the area's position, turned with the entity.
class cAiRectArea : public cAiArea
{
    V_DECLARE_DYNCREATE(cAiRectArea)
    V_DECLARE_VARTABLE(cAiRectArea)

public:
    cAiRectArea() = default;

    // The area's record, then the sizes as floats in table order.
    void Serialize(VArchive& archive) override;

    // mLength and mWidth are half-extents along the local x and y axes.
    bool IsInside(const VisVector_cl& point) const override;
    bool IsInsideWithMargin(const VisVector_cl& point, float margin) const override;
    // A point spread evenly over the rectangle, at the area's height.
    [[nodiscard]] bool GetRandomPoint(VisVector_cl& point) const override;
    // As the single point, count times, from the given stream.
    bool GetRandomPoints(int count, bool enabled, std::vector<VisVector_cl>& points,
                         cMersenneTwister& random) const override;
    // The point itself inside, else the nearest point of the outline (local height kept).
    [[nodiscard]] bool GetNearestPointInside(const VisVector_cl& point, VisVector_cl& nearest) const override;
    [[nodiscard]] bool PlanRouteToRandomPoint(cAiUnit& unit, const VisVector_cl& unitPosition, cRoutePointList& list) override;
    // The corner on the far side from the threat.
    [[nodiscard]] bool PlanRouteAwayFrom(cAiUnit& unit, const VisVector_cl& unitPosition,
                                               const VisVector_cl& threatPosition, cRoutePointList& list) override;
    // The goal inside, else the border toward it pulled in by up to a tenth of the size; the
    // unit's own place when it already stands there.
    [[nodiscard]] bool PlanRouteToPoint(cAiUnit& unit, const VisVector_cl& from, const VisVector_cl& goal,
                                       cRoutePointList& list, float spread) override;

    float mLength = 1.0f;
    float mWidth = 1.0f;

    // ---- Editor outline.
public:
    // With the global outline flag: the shape on the ground in the area's colour.
    void DebugRender() override;
    // x and y become the half-length and half-width, a component of exactly 1 keeping its size.
    void ApplyEditorScale(const VisVector_cl& scale) override;
};
