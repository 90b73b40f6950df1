#pragma once
#include "Vision/VisBaseEntity_cl.h"

// One node of a cover graph that a designer builds under a static entity in the editor;
// the cover data export writes the nodes out. It takes no part in the game.
class cCoverHelper : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(cCoverHelper)
    V_DECLARE_VARTABLE(cCoverHelper)

public:
    cCoverHelper() = default;

    // The engine entity's record only; a loaded helper carries no model until the editor
    // gives it its arrow again.
    void Serialize(VArchive& archive) override;

    int mIndex = -1;               // number among the helpers of the same parent
    int mExportNumber = -1;        // written by the cover data export
    int mEntry = 0;
    int mShoot = 0;
    int mFlee = 0;
    int mAllowCivilians = 0;
    float mArmor = 0.0f;
    int mNeighbour1 = -1;
    int mNeighbour2 = -1;
    int mNeighbour3 = -1;
    int mNeighbour4 = -1;
    int mNeighbour5 = -1;
    int mNeighbour6 = -1;
};
