#pragma once
#include "ai/cAiArea.h"

#include "Vision/VisMatrix4x4_cl.h"

// A corridor along an engine path that the area names by its object key.
class cSplinePathArea : public cAiArea
{
    V_DECLARE_DYNCREATE(cSplinePathArea)
    V_DECLARE_VARTABLE(cSplinePathArea)

public:
    // The route along the path toward its last (forward) or first point, from the unit's
    // nearest place or from the path's end. The path planner is not there yet: false.
    [[nodiscard]] bool PlanPathRoute(cAiUnit& unit, bool forward, cRoutePointList& list, bool fromPathEnd);
    cSplinePathArea() = default;

    // The area's record, then the path key, the loop flag and the width. Loading also
    // takes the area's local placement as the frame the path is sampled in.
    void Serialize(VArchive& archive) override;

    const VisMatrix4x4_cl& GetLocalTransform() const { return mLocalTransform; }

    VString mPathKey;
    int mLoop = 0;
    float mWidth = 1.0f;           // the editor places areas with its own default

private:
    VisMatrix4x4_cl mLocalTransform;
};
