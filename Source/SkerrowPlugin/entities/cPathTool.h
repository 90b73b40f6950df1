#pragma once
#include <vector>

#include "Vision/VString.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"
#include "entities/cRefTargetEntity.h"

// The road tool: lines an engine path with track or road segment models from a fixed
// model set. The scene owns the tool; the level keeps the segments it placed.
class cPathTool : public cRefTargetEntity
{
    V_DECLARE_DYNCREATE(cPathTool)
    V_DECLARE_VARTABLE(cPathTool)

public:
    // Model sets, the index the editor's enumeration stores.
    static constexpr int MODEL_SET_NONE = 0;
    static constexpr int MODEL_SET_RAILROAD = 1;
    static constexpr int MODEL_SET_ROAD = 2;
    static constexpr int MODEL_SET_COUNT = 3;

    // One placed segment: its placement and its entry in the model set.
    struct cSegment
    {
        VisMatrix3x3_cl mRotation;
        VisVector_cl mPosition;
        int mModelIndex = 0;
    };

    cPathTool() = default;

    // The reference target's record, then the path key, model set, tolerance and the placed
    // segments. Outside the editor a loaded tool rebuilds once.
    void Serialize(VArchive& archive) override;

    // Entries of a model set; 0 for a set outside the table.
    static int GetModelSetSize(int modelSet);
    // The model file of an entry; null for none or an index outside the set.
    static const char* GetModelFile(int modelSet, int index);

    const std::vector<cSegment>& GetSegments() const { return mSegments; }

    VString mPathKey;
    int mModelSet = MODEL_SET_NONE;
    float mError = 1.0f;           // how far a segment's end may miss the path
    int mRecalculate = 0;

private:
    std::vector<cSegment> mSegments;
};
