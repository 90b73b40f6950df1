#pragma once
#include "ai/cAiArea.h"

// One node of a chain of path nodes placed by hand; the nodes that share an object key
// form one path whose corridor is the nodes' radius wide.
class cAiPathAreaNode : public cAiArea
{
    V_DECLARE_DYNCREATE(cAiPathAreaNode)
    V_DECLARE_VARTABLE(cAiPathAreaNode)

public:
    cAiPathAreaNode() = default;

    // The area's record, then the loop flag and the radius.
    void Serialize(VArchive& archive) override;
    // The route along the path toward its last (forward) or first point, from the unit's
    // nearest place or from the path's end. The path planner is not there yet: false.
    [[nodiscard]] bool PlanPathRoute(cAiUnit& unit, bool forward, cRoutePointList& list, bool fromPathEnd);

    float mRadius = 1.0f;
    int mLoop = 0;
};
