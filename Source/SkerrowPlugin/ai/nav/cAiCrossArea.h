#pragma once
#include "ai/nav/cAiArea.h"

// Two crossing bars around the area's position, turned with the entity.
class cAiCrossArea : public cAiArea
{
    V_DECLARE_DYNCREATE(cAiCrossArea)
    V_DECLARE_VARTABLE(cAiCrossArea)

public:
    cAiCrossArea() = default;

    // The area's record, then the sizes as floats in table order.
    void Serialize(VArchive& archive) override;

    // Bar 1 is mLength x mWidth, bar 2 mLength2 x mWidth2 (half-extents, local x and y).
    bool IsInside(const VisVector_cl& point) const override;
    bool IsInsideWithMargin(const VisVector_cl& point, float margin) const override;
    // Bit 1: inside bar 1, bit 2: inside bar 2 (3 in the central square).
    int GetBarMask(const VisVector_cl& point) const;
    [[nodiscard]] bool GetRandomPoint(VisVector_cl& point) const override;
    [[nodiscard]] bool GetNearestPointInside(const VisVector_cl& point, VisVector_cl& nearest) const override;
    // A random point of the central square's quarter nearest the middle of the two points.
    VisVector_cl GetCrossingPoint(const VisVector_cl& a, const VisVector_cl& b) const;
    // The editor's scale: x the length, y three widths; bar 2 is bar 1 turned by 90 degrees.
    void ApplyEditorScale(const VisVector_cl& scale) override;
    // Routes cross the central square when the walker and the target lie in different arms.
    [[nodiscard]] bool PlanRouteToRandomPoint(cAiUnit& unit, const VisVector_cl& unitPosition, cRoutePointList& list) override;
    // To the arm end farthest from the threat.
    [[nodiscard]] bool PlanRouteAwayFrom(cAiUnit& unit, const VisVector_cl& unitPosition,
                                               const VisVector_cl& threatPosition, cRoutePointList& list) override;
    // To the arm end nearest the goal; never refused.
    [[nodiscard]] bool PlanRouteToPoint(cAiUnit& unit, const VisVector_cl& from, const VisVector_cl& goal,
                                       cRoutePointList& list, float spread) override;

    float mLength = 1.0f;
    float mWidth = 1.0f;
    float mLength2 = 1.0f;
    float mWidth2 = 1.0f;

private:
    // The four arm ends for one draw.
    void GetArmEnds(VisVector_cl (&ends)[4]) const;
    // Empties the list, adds the via point when needed, then the target.
    void PlanTo(const VisVector_cl& from, VisVector_cl target, cRoutePointList& list) const;

    // ---- Editor outline.
public:
    // With the global outline flag: the shape on the ground in the area's colour.
    void DebugRender() override;
};
