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
    // The editor frame: the arrow model, the helper's number and its drawing.
    void EditorThinkFunction() override;

    // A helper under a static entity takes one more than the largest number of its sibling
    // helpers, once; elsewhere it has none (-1).
    void AssignIndex();
    // The helper of the same static parent with that number (this one included); null for none.
    cCoverHelper* FindSibling(int index) const;
    // The number, a ring and the links to the named neighbours; a link is drawn from both
    // ends when both name each other.
    void DrawDebug() const;
    // A line to the sibling with that number; nothing when there is none.
    void DrawLinkTo(int neighbourIndex) const;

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

private:
    bool mNoNumberReported = false;   // the editor frame repeats; its message is said once
};
